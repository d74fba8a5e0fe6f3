#!/usr/bin/env bash
# Renders a fixed matrix of cases (tests/crossmachine) with the Linux x86-64 build and compares,
# bit for bit, the same cases rendered by
#   no-fma     the same build with glibc's FMA and AVX2 code hidden (GLIBC_TUNABLES),
#   clang      the build with clang (the sanitizer stage's asan-clang build: the sanitizers
#              check the arithmetic, they change none of it),
#   wine-27f   the Windows DLL under wine, driven by the matrix built for Windows, each case on a
#   wine-37f   thread with x87 control word 0x27f (the Windows default) or 0x37f,
#   aarch64    the AArch64 build under qemu-user,
# and the CLAP module of each machine (clap-linux, clap-wine, clap-aarch64), which the matrix
# hosts through clap_entry, against the same VST 2.4 render.
# Then larkvane-render's resampled renders (--oversample, --rate), whose resampler is Debian's
# libsoxr and outside our math rules, compared bit for bit between the GCC build and the clang
# build, with glibc's FMA and AVX2 code hidden, and with libsoxr asked for its SIMD engine (the
# renderer pins the plain one, which every x86-64 processor runs). No cross build of libsoxr
# exists for Windows or AArch64, so those machines are not compared there.
# One ok or FAIL line per build and case, then `N passed, N failed`; exits non-zero on any FAIL.
# LARKVANE_KEEP=1 keeps the renders.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
. scripts/ci/common.bash
started=$(date +%s)

for tool in clang++ wine wineboot wineserver qemu-aarch64-static aarch64-linux-gnu-g++ \
  aarch64-linux-gnu-objdump aarch64-linux-gnu-nm x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "error: $tool missing (scripts/install-deps)" >&2; exit 1; }
done

for preset in release asan-clang mingw aarch64; do
  build_preset "$preset" --target larkvane larkvane_clap larkvane-render-matrix >/dev/null
done
for preset in release asan-clang; do
  build_preset "$preset" --target larkvane-render >/dev/null
done

out=$(mktemp -d "${TMPDIR:-/tmp}/larkvane-cross.XXXXXX")
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  if [ "${LARKVANE_KEEP:-0}" = 1 ]; then echo "renders kept in $out"; else rm -rf "$out"; fi
}
trap cleanup EXIT

matrix=build/larkvane-render-matrix

# The AArch64 module must compute as written (no fused multiply-add) on the plain path.
for module in larkvane.so larkvane.clap; do
  fused=$(aarch64-linux-gnu-objdump -d "build-aarch64/$module" |
    grep -cE '[[:space:]]f(n)?m(add|sub)[[:space:]]' || true)
  check "aarch64: fused multiply-add instructions in $module" "$fused" 0
  twolane=$(aarch64-linux-gnu-nm -C "build-aarch64/$module" | grep -c 'twolane::' || true)
  check "aarch64: two-lane path symbols in $module" "$twolane" 0
done
grep -qw fma /proc/cpuinfo ||
  echo "note: this processor has no FMA, so no-fma renders what the reference renders"

"$matrix" render build/larkvane.so "$out/linux-x86-64"

renders=()
# How a render went: its last line, or FAIL and its log.
finished() {
  local label=$1 status=$2 seconds=$3
  if [ "$status" -eq 0 ]; then
    echo "$label: $(tail -1 "$out/$label.log") ($seconds s in all)"
    renders+=("$label")
  else
    echo "FAIL: $label: the render failed (exit status $status):"; sed 's/^/  /' "$out/$label.log"
    failed=$((failed + 1))
  fi
}
render() {
  local label=$1 t0 status=0
  shift
  t0=$(date +%s)
  "$@" >"$out/$label.log" 2>&1 || status=$?
  finished "$label" "$status" $(($(date +%s) - t0))
}

# The emulated render is the slow one: it runs beside the others.
arm_t0=$(date +%s)
qemu-aarch64-static -L /usr/aarch64-linux-gnu build-aarch64/larkvane-render-matrix \
  render build-aarch64/larkvane.so "$out/aarch64" >"$out/aarch64.log" 2>&1 &
arm_pid=$!
qemu-aarch64-static -L /usr/aarch64-linux-gnu build-aarch64/larkvane-render-matrix \
  render build-aarch64/larkvane.clap "$out/clap-aarch64" >"$out/clap-aarch64.log" 2>&1 &
arm_clap_pid=$!

render no-fma env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$matrix" render build/larkvane.so \
  "$out/no-fma"
render clang build-asan-clang/larkvane-render-matrix render build-asan-clang/larkvane.so "$out/clang"
render clap-linux "$matrix" render build/larkvane.clap "$out/clap-linux"
t0=$(date +%s)
wineboot --init >"$out/wineboot.log" 2>&1 </dev/null && wineserver -w
echo "wine: prefix made in $(($(date +%s) - t0)) s"
# One server for both runs, so the second never meets the first one's server shutting down.
wineserver -p
for word in 27f 37f; do
  render "wine-$word" wine build-mingw/larkvane-render-matrix.exe render build-mingw/larkvane.dll \
    "$out/wine-$word" --x87 "0x$word" </dev/null
done
render clap-wine wine build-mingw/larkvane-render-matrix.exe render build-mingw/larkvane.clap \
  "$out/clap-wine" --x87 0x27f </dev/null
arm_status=0
wait "$arm_pid" || arm_status=$?
finished aarch64 "$arm_status" $(($(date +%s) - arm_t0))
arm_status=0
wait "$arm_clap_pid" || arm_status=$?
finished clap-aarch64 "$arm_status" $(($(date +%s) - arm_t0))

for label in "${renders[@]}"; do
  lines=$("$matrix" compare "$label" "$out/linux-x86-64" "$out/$label" || true)
  printf '%s\n' "$lines"
  passed=$((passed + $(grep -c '^ok:' <<<"$lines" || true)))
  failed=$((failed + $(grep -c '^FAIL:' <<<"$lines" || true)))
done
# The resampled renders: the demo riff through each case, by each build or environment.
resampled_cases=("--oversample 2 --bits float" "--oversample 4 --double --bits double"
  "--rate 48000 --bits float" "--oversample 2 --rate 96000 --double --bits double")
resampled_render() { # label renderer case-number [env...]
  local label=$1 renderer=$2 n=$3
  shift 3
  # shellcheck disable=SC2086 # the case is a list of options
  env "$@" "$renderer" --quiet ${resampled_cases[$n]} "$out/resampled-in.wav" \
    -o "$out/resampled-$label-$n.wav" </dev/null
}
t0=$(date +%s)
build/larkvane-render --quiet -o "$out/resampled-in.wav" </dev/null
for n in "${!resampled_cases[@]}"; do
  resampled_render gcc build/larkvane-render "$n"
  resampled_render clang build-asan-clang/larkvane-render "$n"
  resampled_render no-fma build/larkvane-render "$n" GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA
  resampled_render simd-asked build/larkvane-render "$n" SOXR_USE_SIMD=1
  for label in clang no-fma simd-asked; do
    if cmp -s "$out/resampled-gcc-$n.wav" "$out/resampled-$label-$n.wav"; then
      echo "ok: resampled $label: ${resampled_cases[$n]}"; passed=$((passed + 1))
    else
      echo "FAIL: resampled $label: ${resampled_cases[$n]}: differs from the GCC build's render"
      failed=$((failed + 1))
    fi
  done
done
echo "resampled renders: $(($(date +%s) - t0)) s"
echo "cross-machine stage took $(($(date +%s) - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
