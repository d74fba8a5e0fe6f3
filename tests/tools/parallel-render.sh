#!/usr/bin/env bash
# The rendering page's GNU parallel command, as typed but on this machine alone (its --sshlogin
# list replaced by 4/:): every output must be the file's single render, bit for bit.
#   parallel-render.sh RENDERER MODULE PAGE
set -euo pipefail
render=$1 module=$2 page=$3
command=$("$(dirname "$0")/documented-parallel.sh" "$page" 4/:)
command -v parallel >/dev/null || { echo "parallel-render: GNU parallel missing (scripts/install-deps)" >&2; exit 1; }
work=$(mktemp -d /tmp/larkvane-parallel.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work # parallel keeps its notes in ~/.parallel
mkdir -p "$work/bin"
# The renderer by name, as on a remote machine, with its module beside it.
ln -s "$render" "$work/bin/larkvane-render"
ln -s "$module" "$work/bin/larkvane.so"
export PATH=$work/bin:$PATH
cd "$work"
"$(dirname "$0")/make-takes.sh"
eval "$command"
count=0
for f in single/*.wav; do
  name=$(basename "$f" .wav)
  cmp "$f" "takes/$name-larkvane.wav" || { echo "parallel-render: $name differs" >&2; exit 1; }
  count=$((count + 1))
done
[ "$count" -eq 8 ] || { echo "parallel-render: $count renders, want 8" >&2; exit 1; }
echo "parallel-render: 8 renders through GNU parallel equal the single renders"
