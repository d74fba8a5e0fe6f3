#!/usr/bin/env bash
# The README's and the guide's code lines that say what they print ("# prints 0"), run as typed
# from a folder whose build/ is this build: each must print just that.
#   printed-outputs.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
source_dir=$1 binary_dir=$2
work=$(mktemp -d /tmp/larkvane-printed.XXXXXX)
trap 'rm -rf "$work"' EXIT
ln -s "$binary_dir" "$work/build"
passed=0 failed=0
while IFS= read -r line; do
  command=${line%%  # prints *} want=${line##*  # prints }
  got=$(cd "$work" && bash -c "$command" 2>&1) || true
  if [ "$got" = "$want" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $command"; echo "  prints: $got"; echo "  the page says: $want"; failed=$((failed + 1))
  fi
done < <(grep -hE '^    .*  # prints ' "$source_dir/README.md" "$source_dir"/docs/*.md | sed 's/^ *//')
echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
