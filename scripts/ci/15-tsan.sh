#!/usr/bin/env bash
# ThreadSanitizer on the test where the audio thread processes while the user-interface thread
# writes parameters, restores chunks and reads texts. Only the module and that test are built.
set -euo pipefail
cd "${ROOT:-.}"
. scripts/ci/common.bash
build_preset tsan
ctest --preset tsan
