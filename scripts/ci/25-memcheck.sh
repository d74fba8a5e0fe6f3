#!/usr/bin/env bash
# valgrind memcheck on ten thousand instances created and closed through the module's entry:
# any leak, invalid access or use of an uninitialised value fails the stage.
set -euo pipefail
cd "${ROOT:-.}"
build=build-robust
. scripts/ci/common.bash
build_preset memcheck
status=0
valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
  "$build/tests/robustness/larkvane_lifecycle_test" 2>&1 | tee "$build/memcheck.log" || status=$?
passed=$(grep -c '^\[       OK \]' "$build/memcheck.log" || true)
failed=$(grep -c '^\[  FAILED  \] [A-Za-z]*\.' "$build/memcheck.log" || true)
echo "memcheck: $passed passed, $failed failed, valgrind exit status $status"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
