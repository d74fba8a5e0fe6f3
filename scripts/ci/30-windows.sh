#!/usr/bin/env bash
# Cross-builds larkvane.dll with MinGW-w64 and checks that it exports exactly VSTPluginMain and
# main, one function under both names, and needs no MinGW runtime DLL beside it.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
. scripts/ci/common.bash
build=build-mingw
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "error: $objdump missing (scripts/install-deps)" >&2; exit 1; }

build_preset mingw

dll=$build/larkvane.dll
table=$("$objdump" -p "$dll")
names=$(printf '%s\n' "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
addresses=$(printf '%s\n' "$table" | sed -n '/^Export Address Table --/,/^$/p' |
  sed -n 's/.*\] \([0-9a-f]*\) Export RVA$/\1/p' | sort -u | wc -l)
imports=$(printf '%s\n' "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')

check "exported names" "$names" "VSTPluginMain main "
check "distinct export addresses" "$addresses" "1"
case $imports in
  *libstdc++*|*libgcc*|*libwinpthread*) check "runtime DLLs needed" "$imports" "none of MinGW's" ;;
  *) check "runtime DLLs needed" "none of MinGW's" "none of MinGW's" ;;
esac
echo "imports: $imports"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
