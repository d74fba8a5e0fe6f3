#!/usr/bin/env bash
# No x87 instruction in any object file of ours that goes into a module, in the Linux build and
# the Windows DLL build: the host's x87 control word then cannot change a bit of the output.
# No fused multiply-add either: it rounds once where the engine's steps round twice.
# Also lists, for the record, the functions of the C runtime linked into each module that do
# hold x87 code.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
. scripts/ci/common.bash

build_preset release
build_preset mingw

# "function: mnemonic" for every x87 instruction in objdump -d output.
x87_in() {
  "$1" -d --no-show-raw-insn "$2" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); next }
    {
      n = split($0, parts, "\t"); if (n < 2) next
      ins = parts[n]; sub(/^ +/, "", ins); split(ins, w, " "); m = w[1]
      if (m ~ /^f(ld|st|ild|ist|isttp|bld|bstp|add|sub|mul|div|i?com|u?comi?|chs|abs|sqrt|sin|cos|sincos|ptan|patan|prem|rndint|scale|xtract|yl2x|2xm1|xch|n?init|ldcw|n?stcw|n?stsw|ldenv|n?stenv|free|incstp|decstp|tst|xam|cmov|nop|n?save|rstor|n?clex|iadd|isub|imul|idiv|icom)[a-z0-9]*$/ && m !~ /^fxsave|^fxrstor/)
        print fn ": " m
    }'
}

# "function: mnemonic" for every fused multiply-add (FMA3 and FMA4 alike).
fma_in() {
  "$1" -d --no-show-raw-insn "$2" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); next }
    {
      n = split($0, parts, "\t"); if (n < 2) next
      ins = parts[n]; sub(/^ +/, "", ins); split(ins, w, " ")
      if (w[1] ~ /^vfn?m(add|sub)/) print fn ": " w[1]
    }'
}

check_build() {
  local name=$1 objdump=$2 build=$3
  shift 3
  local objects folders=()
  for f in dsp core vst vst3 lv2 ladspa; do
    [ ! -d "$build/$f" ] || folders+=("$build/$f")
  done
  objects=$(find "${folders[@]}" \( -name '*.o' -o -name '*.obj' \) -path '*CMakeFiles*' | sort)
  local count found=""
  count=$(printf '%s\n' "$objects" | grep -c .)
  local fused=""
  for o in $objects; do
    hits=$(x87_in "$objdump" "$o" | sort -u)
    [ -z "$hits" ] || found+="$o: $hits"$'\n'
    hits=$(fma_in "$objdump" "$o" | sort -u)
    [ -z "$hits" ] || fused+="$o: $hits"$'\n'
  done
  if [ "$count" -gt 0 ] && [ -z "$found" ]; then
    echo "ok: $name: no x87 instruction in our $count object files"; passed=$((passed + 1))
  else
    echo "FAIL: $name: $count object files; x87 code in:"; printf '%s' "$found"
    failed=$((failed + 1))
  fi
  if [ "$count" -gt 0 ] && [ -z "$fused" ]; then
    echo "ok: $name: no fused multiply-add in our $count object files"; passed=$((passed + 1))
  else
    echo "FAIL: $name: $count object files; fused multiply-add in:"; printf '%s' "$fused"
    failed=$((failed + 1))
  fi
  for module in "$@"; do
    [ -e "$module" ] || continue
    echo "runtime functions in $module holding x87 code (instructions):"
    x87_in "$objdump" "$module" |
      awk -F': ' '{ n[$1]++ } END { for (f in n) printf "  %s (%d)\n", f, n[f]; if (!length(n)) print "  none" }' |
      sort
  done
}

check_build "Linux" objdump build build/larkvane.so build/lib/ladspa/larkvane.so \
  $(find build -path '*larkvane.lv2*' -name '*.so' 2>/dev/null) \
  $(find build/larkvane.vst3 -name '*.so' 2>/dev/null)
check_build "Windows" x86_64-w64-mingw32-objdump build-mingw build-mingw/larkvane.dll \
  $(find build-mingw/larkvane.vst3 -name '*.vst3' -type f 2>/dev/null)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
