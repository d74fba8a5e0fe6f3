#!/usr/bin/env bash
# Larkvane in real hosts (Ardour, Qtractor, MusE), loaded from where the install puts it for a
# user: scans, state through a session file, and an Ardour render against the renderer's output.
# A few minutes, most of it installing the hosts.
set -euo pipefail
cd "${ROOT:-.}"
build=${LARKVANE_BUILD:-build}
if [ ! -f "$build/larkvane.so" ]; then
  if [ "$build" = build ]; then
    cmake --preset release >/dev/null
  else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j "${JOBS:-2}"
fi
home=$(mktemp -d /tmp/larkvane-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
HOME=$home cmake --install "$build" --prefix "$home" >/dev/null
[ -f "$home/.vst/larkvane.so" ] || { echo "FAIL: cmake --install --prefix ~ did not fill ~/.vst" >&2; exit 1; }
ROOT=$PWD LARKVANE_RENDER=$PWD/$build/larkvane-render scripts/host-check "$home/.vst/larkvane.so"
