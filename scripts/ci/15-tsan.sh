#!/usr/bin/env bash
# ThreadSanitizer on the tests where the audio thread processes while the user-interface thread
# writes parameters, restores chunks and reads texts, or opens, idles and closes the editor,
# and the editor's curve worker measuring while the editor asks for newer settings.
# Only the module and those tests are built.
set -euo pipefail
cd "${ROOT:-.}"
. scripts/ci/common.bash
build_preset tsan
ctest --preset tsan
