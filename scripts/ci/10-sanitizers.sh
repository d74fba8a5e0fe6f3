#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, built with GCC and again
# with clang: their checks differ a little, and clang leaves the runtime out of the module. Then
# each build's modules in hosts the project did not write (Ardour's scanners, lv2apply), with
# the sanitizers' runtime preloaded: the modules go without UBSan's vptr check, which no host's
# own objects pass (cmake/Sanitizers.cmake).
set -euo pipefail
cd "${ROOT:-.}"
. scripts/ci/common.bash
for preset in asan asan-clang; do
  build_preset "$preset"
  ctest --preset "$preset" -j "${JOBS:-2}"
  scripts/hosts/sanitized-hosts.sh "build-$preset"
done
