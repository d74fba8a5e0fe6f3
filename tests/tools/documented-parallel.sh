#!/usr/bin/env bash
# Prints the GNU parallel command the page shows (its code lines, a trailing backslash joining
# the next), with its --sshlogin list replaced by LOGINS, so the tests run it as typed.
#   documented-parallel.sh PAGE LOGINS
set -euo pipefail
page=$1 logins=$2
documented=$(sed -n '/^    parallel /,/[^\\]$/p' "$page" | sed 's/^ *//; s/\\$//' | tr '\n' ' ')
[[ $documented == parallel\ --sshlogin\ * ]] ||
  { echo "documented-parallel: no GNU parallel command in $page" >&2; exit 1; }
sed -E "s#--sshlogin [^ ]+#--will-cite --sshlogin $logins#" <<<"$documented"
