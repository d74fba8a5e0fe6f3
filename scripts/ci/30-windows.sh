#!/usr/bin/env bash
# Cross-builds larkvane.dll, the VST3 bundle's larkvane.vst3 and larkvane.clap with MinGW-w64 and
# checks their exports: exactly VSTPluginMain and main, one function under both names; exactly
# GetPluginFactory, ModuleEntry and ModuleExit; exactly clap_entry. None needs a MinGW runtime
# DLL beside it. Then, under wine, the editor's golden images drawn by the Windows build (the
# same pixels as on Linux), and the VST 2.4, VST3 and CLAP editors in Windows hosts of our own,
# on a private Xvfb: a child of the host's window, named, at its size, 300 opens and closes.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
. scripts/ci/common.bash
build=build-mingw
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "error: $objdump missing (scripts/install-deps)" >&2; exit 1; }

build_preset mingw

# check_exports DLL NAMES FUNCTIONS: the exported names, sorted, and how many functions they are.
check_exports() {
  local dll=$1 table names addresses imports
  table=$("$objdump" -p "$dll")
  names=$(printf '%s\n' "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
  addresses=$(printf '%s\n' "$table" | sed -n '/^Export Address Table --/,/^$/p' |
    sed -n 's/.*\] \([0-9a-f]*\) Export RVA$/\1/p' | sort -u | wc -l)
  imports=$(printf '%s\n' "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')

  check "$dll: exported names" "$names" "$2"
  check "$dll: distinct export addresses" "$addresses" "$3"
  case $imports in
    *libstdc++*|*libgcc*|*libwinpthread*) check "$dll: runtime DLLs needed" "$imports" "none of MinGW's" ;;
    *) check "$dll: runtime DLLs needed" "none of MinGW's" "none of MinGW's" ;;
  esac
  echo "$dll imports: $imports"
}
check_exports "$build/larkvane.dll" "VSTPluginMain main " 1
check_exports "$build/larkvane.vst3/Contents/x86_64-win/larkvane.vst3" \
  "GetPluginFactory ModuleEntry ModuleExit " 3
check_exports "$build/larkvane.clap" "clap_entry " 1

for tool in wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "error: $tool missing (scripts/install-deps)" >&2; exit 1; }
done
wine_out=$(mktemp -d "${TMPDIR:-/tmp}/larkvane-wine-editor.XXXXXX")
export WINEPREFIX=$wine_out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck source=../hosts/xvfb.bash
. scripts/hosts/xvfb.bash
cleanup_wine() {
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  xvfb_stop
  rm -rf "$wine_out"
}
trap cleanup_wine EXIT
# The editor's golden images, drawn by the Windows build: the Linux build's pixels.
status=0
pixels_check=$(timeout 300 wine "$build/larkvane-editor-pixels-check.exe" tests/editor/golden 2>&1) ||
  status=$?
printf '%s\n' "$pixels_check" | sed 's/^/  /'
check "editor images of the Windows build under wine" "$status" 0
if xvfb_start 1280x800x24 "$wine_out/xvfb.log"; then
  status=0
  editor_check=$(timeout 300 wine "$build/larkvane-editor-check.exe" "$build/larkvane.dll" 2>&1) ||
    status=$?
  printf '%s\n' "$editor_check" | sed 's/^/  /'
  check "larkvane.dll: editor under wine" "$status" 0
  status=0
  format_check=$(timeout 300 wine "$build/larkvane-format-editor-check.exe" \
    "$build/larkvane.vst3/Contents/x86_64-win/larkvane.vst3" "$build/larkvane.clap" 2>&1) ||
    status=$?
  printf '%s\n' "$format_check" | sed 's/^/  /'
  check "larkvane.vst3 and larkvane.clap: editors under wine" "$status" 0
else
  check "larkvane.dll: editor under wine" "no Xvfb" "an Xvfb"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
