#!/usr/bin/env bash
# valgrind memcheck on ten thousand instances created and closed through the module's entry, and
# on editors opened and closed 300 times in mixed order (VST 2.4 and LV2, several instances, one
# process, a private Xvfb): any leak, invalid access or use of an uninitialised value fails the
# stage.
set -euo pipefail
cd "${ROOT:-.}"
build=build-robust
. scripts/ci/common.bash
build_preset memcheck
status=0
: >"$build/memcheck.log"
for run in "$build/tests/robustness/larkvane_lifecycle_test" \
  "$build/tests/x11/larkvane_editor_host_tests --gtest_filter=*MixedOrder*"; do
  # shellcheck disable=SC2086 # the test and its filter
  valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
    $run 2>&1 | tee -a "$build/memcheck.log" || status=$?
done
passed=$(grep -c '^\[       OK \]' "$build/memcheck.log" || true)
failed=$(grep -c '^\[  FAILED  \] [A-Za-z]*\.' "$build/memcheck.log" || true)
echo "memcheck: $passed passed, $failed failed, valgrind exit status $status"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
