#!/usr/bin/env bash
# ThreadSanitizer on the test where the audio thread processes while the user-interface thread
# writes parameters, restores chunks and reads texts. Only the module and that test are built.
set -euo pipefail
cd "${ROOT:-.}"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "${JOBS:-2}"
ctest --preset tsan
