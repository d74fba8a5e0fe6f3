#!/usr/bin/env bash
# The layout's rules: dependencies point one way, as the code map in CONTRIBUTING.md says, and
# every C++ file of ours is laid out as .clang-format says.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
passed=0 failed=0

# Every include against the code map in CONTRIBUTING.md, as the compiler resolves it.
if scripts/check-includes; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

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
