#!/usr/bin/env bash
# valgrind memcheck on ten thousand instances created and closed through the module's entry, and
# on editors opened and closed 300 times in mixed order (each format's, several instances in one
# process, a private Xvfb): any leak, invalid access or use of an uninitialised value fails the
# stage.
set -euo pipefail
cd "${ROOT:-.}"
build=build-robust
. scripts/ci/common.bash
build_preset memcheck
# One valgrind a test program or editor test, JOBS of them side by side: each editor test takes
# minutes under valgrind, most of it its editors' curves.
runs=("$build/tests/robustness/larkvane_lifecycle_test")
editor_tests=$build/tests/x11/larkvane_editor_host_tests
while read -r name; do
  runs+=("$editor_tests --gtest_filter=$name")
done < <("$editor_tests" --gtest_list_tests --gtest_filter='*MixedOrder*' |
  awk '/^[A-Za-z0-9_]+\.$/ { suite = $1 } /^  / { print suite $1 }')
logs=$(mktemp -d "${TMPDIR:-/tmp}/larkvane-memcheck.XXXXXX")
trap 'rm -rf "$logs"' EXIT
memcheck() { # log, test program and filter
  local log=$1 status=0
  shift
  valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes "$@" >"$log" 2>&1 ||
    status=$?
  echo "$status" >"$log.status"
}
n=0
for run in "${runs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-2}" ]; do
    wait -n || true
  done
  n=$((n + 1))
  # shellcheck disable=SC2086 # the test and its filter
  memcheck "$logs/$n.log" $run &
done
wait
status=0
: >"$build/memcheck.log"
for i in $(seq 1 "$n"); do
  tee -a "$build/memcheck.log" <"$logs/$i.log"
  [ "$(cat "$logs/$i.log.status")" = 0 ] || status=$(cat "$logs/$i.log.status")
done
passed=$(grep -c '^\[       OK \]' "$build/memcheck.log" || true)
failed=$(grep -c '^\[  FAILED  \] [A-Za-z]*\.' "$build/memcheck.log" || true)
echo "memcheck: $passed passed, $failed failed, valgrind exit status $status"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
