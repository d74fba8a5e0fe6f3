#!/usr/bin/env bash
# ThreadSanitizer on the test where the audio thread processes while the user-interface thread
# writes parameters, restores chunks and reads texts. Only the module and that test are built.
set -euo pipefail
cd "${ROOT:-.}"
build=build-tsan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARKVANE_SANITIZE=thread \
  -DLARKVANE_BENCH=OFF -DLARKVANE_TOOLS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target larkvane larkvane_concurrency_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$build" -R '^ConcurrentHost\.' --output-on-failure --no-tests=error
