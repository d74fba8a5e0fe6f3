#!/usr/bin/env bash
# The layout's rules: dependencies point one way (dsp, then core, then the bindings, then the
# tools), and every C++ file of ours is laid out as .clang-format says.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
passed=0 failed=0

# What each folder's includes may name, by the include's first folder.
declare -A allowed=(
  [dsp]="dsp"
  [core]="dsp core"
  [vst]="dsp core vst"
  [vst3]="dsp core vst3"
  [lv2]="dsp core lv2"
  [ladspa]="dsp core ladspa"
  [clap]="dsp core clap"
  [tools]="dsp core vst lv2 ladspa clap tools"
)
folders="dsp core vst vst3 lv2 ladspa clap tools tests bench fuzz"
for area in dsp core vst vst3 lv2 ladspa clap tools; do
  wrong=$(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9]+/' -- "$area" |
    while IFS= read -r line; do
      top=$(printf '%s\n' "$line" | sed -E 's/.*#[[:space:]]*include[[:space:]]*"([a-z0-9]+)\/.*/\1/')
      case " $folders " in *" $top "*) ;; *) continue ;; esac
      case " ${allowed[$area]} " in *" $top "*) ;; *) printf '%s\n' "$line" ;; esac
    done)
  if [ -z "$wrong" ]; then
    echo "ok: $area/ includes only ${allowed[$area]}"; passed=$((passed + 1))
  else
    echo "FAIL: $area/ reaches past ${allowed[$area]}:"; printf '  %s\n' "$wrong"; failed=$((failed + 1))
  fi
done

command -v clang-format >/dev/null || { echo "error: clang-format missing (scripts/install-deps)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ "${#bad[@]}" -eq 0 ]; then
  echo "ok: ${#files[@]} C++ files as .clang-format lays them out"; passed=$((passed + 1))
else
  for f in "${bad[@]}"; do echo "FAIL: not formatted: $f (clang-format -i $f)"; done
  failed=$((failed + 1))
fi
echo "layout: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
