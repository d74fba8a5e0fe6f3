#!/usr/bin/env bash
# clang-tidy's bug-prone and performance checks (.clang-tidy; tests/ and fuzz/ add their own) on
# every source of ours, each compiled as the build compiles it: the Release build's
# compile_commands.json, and the fuzz build's for the fuzz targets, which only clang builds.
# Configures only; builds nothing.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
for tool in clang-tidy run-clang-tidy; do
  command -v "$tool" >/dev/null || { echo "error: $tool missing (scripts/install-deps)" >&2; exit 1; }
done
root=$PWD
passed=0 failed=0
tidy() { # preset, its build folder, what, file pattern
  cmake --preset "$1" >/dev/null
  local folder=$2
  shift
  if run-clang-tidy -quiet -j "${JOBS:-2}" -p "$folder" "$3" >"$folder/clang-tidy.log" 2>&1; then
    echo "ok: $2: no finding"; passed=$((passed + 1))
  else
    echo "FAIL: $2:"; grep -E '(warning|error): ' "$folder/clang-tidy.log" | sort -u | sed 's/^/  /'
    failed=$((failed + 1))
  fi
}
tidy release build "the engine, core, editor, bindings, tools, tests and benchmarks" \
  "^$root/(dsp|core|editor|vst|lv2|ladspa|vst3|clap|tools|tests|bench)/"
tidy fuzz build-fuzz "the fuzz targets" "^$root/fuzz/"
echo "clang-tidy: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
