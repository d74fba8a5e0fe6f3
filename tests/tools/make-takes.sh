#!/usr/bin/env bash
# Eight takes in ./takes, each different (the demo riff and renders of it), and each one's
# render at Compres 0.7 in ./single: what the batch tests render again and compare with.
# larkvane-render must be on PATH.
set -euo pipefail
mkdir -p takes single
larkvane-render --quiet --demo -o takes/take0.wav
for i in 1 2 3 4 5 6 7; do
  larkvane-render --quiet --set "sub=0.$i" --tail "0.$i" takes/take0.wav -o "takes/take$i.wav"
done
for f in takes/*.wav; do
  larkvane-render --quiet --set compres=0.7 "$f" -o "single/$(basename "$f")"
done
