#!/usr/bin/env bash
# The ffmpeg and sox command lines of the README and the guide's pages, run as typed in a folder
# holding guitar.wav, with LV2_PATH and LADSPA_PATH set as the guide's line for using the build
# without installing:
# each must finish and write its output. (scripts/host-check holds their samples to the
# renderer's.)
#   tool-commands.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
source_dir=$1 binary_dir=$2
for tool in ffmpeg sox; do
  command -v $tool >/dev/null || { echo "tool-commands: $tool missing (scripts/install-deps)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/larkvane-guide.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LV2_PATH=$binary_dir/lib/lv2:/usr/lib/lv2 LADSPA_PATH=$binary_dir/lib/ladspa
cd "$work"
sox -n -r 44100 -c 2 -b 16 guitar.wav synth 0.5 pluck A2
passed=0 failed=0
while IFS= read -r command; do
  rm -f amp.wav
  case $command in ffmpeg\ *) command="ffmpeg -nostdin -loglevel error ${command#ffmpeg }" ;; esac
  if bash -c "$command" >log 2>&1 && [ -s amp.wav ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $command"; cat log; failed=$((failed + 1))
  fi
done < <(grep -hE '^    (ffmpeg|sox) ' "$source_dir/README.md" "$source_dir"/docs/*.md |
  grep -v larkvane-render | sed 's/^    //')
echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
