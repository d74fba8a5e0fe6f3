#!/usr/bin/env bash
# Every file and folder of the repository that the README names exists, and so does every build
# output it names under build/ (checked in a build with the tools, benchmarks and manual page).
#   named-paths.sh SOURCE_DIR [BINARY_DIR]
set -euo pipefail
source_dir=$1 binary_dir=${2:-}
readme=$source_dir/README.md
# Backquoted names, link targets and the words of code lines (indented by four).
names() {
  grep -oE '`[^`]+`' "$readme" | tr -d '`' | tr ' ' '\n'
  grep -oE '\]\([^)#]+\)' "$readme" | sed -E 's/^\]\(//; s/\)$//'
  grep -E '^    ' "$readme" | tr ' ' '\n'
}
# A name whose first part is a plain word is one of the repository's, except build/ (the build
# folder) and the folders the examples make for the user.
user_folders='(rendered)'
missing=0 checked=0
while read -r name; do
  case $name in *'<'* | *'*'* | *'{'* | *'$'*) continue ;; esac
  if [[ $name =~ ^build/ ]]; then
    [ -n "$binary_dir" ] || continue
    path=$binary_dir/${name#build/}
  elif [[ $name =~ ^$user_folders/ ]]; then
    continue
  else
    path=$source_dir/$name
  fi
  checked=$((checked + 1))
  [ -e "$path" ] || { echo "README names $name, which is not there ($path)"; missing=$((missing + 1)); }
done < <(names | sed -E 's/[,;:.)]+$//' | grep -E '^[a-z][a-z0-9_]*/|^[A-Za-z]+\.(md|json)$' | sort -u)
echo "$((checked - missing)) passed, $missing failed"
[ "$checked" -gt 0 ] && [ "$missing" -eq 0 ]
