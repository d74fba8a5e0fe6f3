#!/usr/bin/env bash
# The README's GNU parallel command on this machine alone (--sshlogin :): every output must be
# the file's single render, bit for bit.
#   parallel-render.sh RENDERER MODULE
set -euo pipefail
render=$1 module=$2
command -v parallel >/dev/null || { echo "parallel-render: GNU parallel missing (scripts/install-deps)" >&2; exit 1; }
work=$(mktemp -d /tmp/larkvane-parallel.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work # parallel keeps its notes in ~/.parallel
mkdir -p "$work/takes" "$work/single" "$work/bin"
# The renderer by name, as on a remote machine, with its module beside it.
ln -s "$render" "$work/bin/larkvane-render"
ln -s "$module" "$work/bin/larkvane.so"
export PATH=$work/bin:$PATH
cd "$work"
# Eight takes: the demo riff and renders of it, each one different.
larkvane-render --quiet -o takes/take0.wav
for i in 1 2 3 4 5 6 7; do
  larkvane-render --quiet --set "sub=0.$i" --tail "0.$i" takes/take0.wav -o "takes/take$i.wav"
done
for f in takes/*.wav; do
  larkvane-render --quiet --set compres=0.7 "$f" -o "single/$(basename "$f")"
done
parallel --will-cite --sshlogin 4/: --transferfile {} --return {.}-larkvane.wav --cleanup \
  larkvane-render --quiet --set compres=0.7 {} ::: takes/*.wav
count=0
for f in single/*.wav; do
  name=$(basename "$f" .wav)
  cmp "$f" "takes/$name-larkvane.wav" || { echo "parallel-render: $name differs" >&2; exit 1; }
  count=$((count + 1))
done
[ "$count" -eq 8 ] || { echo "parallel-render: $count renders, want 8" >&2; exit 1; }
echo "parallel-render: 8 renders through GNU parallel equal the single renders"
