#!/usr/bin/env bash
# Cross-builds larkvane.dll, the VST3 bundle's larkvane.vst3 and larkvane.clap with MinGW-w64 and
# checks their exports: exactly VSTPluginMain and main, one function under both names; exactly
# GetPluginFactory, ModuleEntry and ModuleExit; exactly clap_entry. None needs a MinGW runtime
# DLL beside it.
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
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
