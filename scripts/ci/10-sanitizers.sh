#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, built with GCC and again
# with clang: their checks differ a little, and clang leaves the runtime out of the module.
set -euo pipefail
cd "${ROOT:-.}"
. scripts/ci/common.bash
for preset in asan asan-clang; do
  build_preset "$preset"
  ctest --preset "$preset" -j "${JOBS:-2}"
done
