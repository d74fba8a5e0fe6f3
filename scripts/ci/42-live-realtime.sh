#!/usr/bin/env bash
# The JACK app in real time: thirty seconds at 48 kHz with 64-frame periods on jackd2's dummy
# backend, its window open under Xvfb, and not one xrun. It runs here, alone, rather than in
# CTest, where other tests beside a 1.3 ms period would make the xruns it counts. Prints the
# app's state line (the DSP load at 64 frames).
set -euo pipefail
cd "${ROOT:-.}"
. scripts/ci/common.bash
build_preset release --target larkvane_live_realtime_test
build/tests/live/larkvane_live_realtime_test
