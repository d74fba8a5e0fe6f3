# What the stages share (sourced, not a stage itself): a preset's configure and build, and one
# ok or FAIL line per check, counted in passed and failed.

# build_preset PRESET [cmake --build options...]
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "${JOBS:-2}" "${@:2}"
}

passed=0 failed=0
check() { # what got want
  if [ "$2" = "$3" ]; then
    echo "ok: $1: $2"; passed=$((passed + 1))
  else
    echo "FAIL: $1: got '$2', want '$3'"; failed=$((failed + 1))
  fi
}
