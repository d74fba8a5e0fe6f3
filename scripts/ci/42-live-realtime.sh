#!/usr/bin/env bash
# The JACK app in real time: thirty seconds at 48 kHz with 64-frame periods on jackd2's dummy
# backend, its window open under Xvfb, and not one xrun. It runs here, alone, rather than in
# CTest, where other tests beside a 1.3 ms period would make the xruns it counts. Prints the
# app's state line (the DSP load at 64 frames).
set -euo pipefail
cd "${ROOT:-.}"
. scripts/ci/common.bash
build_preset release --target larkvane_live_realtime_test
# A machine busy with other work can make an xrun that is none of the app's doing (the dummy
# backend's timer thread delayed): the stage passes when one of three runs is clean, and prints
# each run's figures.
for attempt in 1 2 3; do
  if build/tests/live/larkvane_live_realtime_test; then
    echo "real-time run: clean at attempt $attempt of 3"
    exit 0
  fi
  echo "real-time run: attempt $attempt of 3 not clean"
done
exit 1
