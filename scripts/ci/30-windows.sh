#!/usr/bin/env bash
# Cross-builds larkvane.dll and larkvane.clap with MinGW-w64 and checks that they export exactly
# VSTPluginMain and main (one function under both names), and clap_entry, and need no MinGW
# runtime DLL beside them.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
. scripts/ci/common.bash
build=build-mingw
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "error: $objdump missing (scripts/install-deps)" >&2; exit 1; }

build_preset mingw

# check_exports FILE "NAME NAME ": exactly these names, all at one address.
check_exports() {
  local file=$1 want=$2 table names addresses imports
  table=$("$objdump" -p "$file")
  names=$(printf '%s\n' "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
  addresses=$(printf '%s\n' "$table" | sed -n '/^Export Address Table --/,/^$/p' |
    sed -n 's/.*\] \([0-9a-f]*\) Export RVA$/\1/p' | sort -u | wc -l)
  imports=$(printf '%s\n' "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
  check "$file: exported names" "$names" "$want"
  check "$file: distinct export addresses" "$addresses" "1"
  case $imports in
    *libstdc++*|*libgcc*|*libwinpthread*) check "$file: runtime DLLs needed" "$imports" "none of MinGW's" ;;
    *) check "$file: runtime DLLs needed" "none of MinGW's" "none of MinGW's" ;;
  esac
  echo "$file imports: $imports"
}
check_exports "$build/larkvane.dll" "VSTPluginMain main "
check_exports "$build/larkvane.clap" "clap_entry "
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
