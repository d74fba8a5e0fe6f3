#!/usr/bin/env bash
# Larkvane in real hosts (Ardour, Qtractor, MusE, Audacity; lv2apply, ffmpeg, sox), loaded from
# where the install puts it for a user: scans, state through a session file, and renders against
# the renderer's output; the editors shown in each host, whose screenshots stay in
# build/host-screenshots. A few minutes, plus installing the hosts the first time.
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
installed() { # prefix files...
  local prefix=$1 f
  shift
  for f in "$@"; do
    [ -f "$prefix/$f" ] || { echo "FAIL: cmake --install --prefix $prefix did not install $f" >&2; exit 1; }
  done
}
bundle_files=(larkvane.so manifest.ttl larkvane.ttl presets.ttl)
vst3_module=larkvane.vst3/Contents/$(uname -m)-linux/larkvane.so
tool_files=(bin/larkvane-render share/man/man1/larkvane-render.1
  share/larkvane/presets/{default,clean-and-dark,heavy-and-bright}.fxp
  share/larkvane/presets/larkvane-factory.fxb)
installed "$home" .vst/larkvane.so "${bundle_files[@]/#/.lv2/larkvane.lv2/}" .ladspa/larkvane.so \
  .clap/larkvane.clap ".vst3/$vst3_module" "${tool_files[@]}"
# Any other prefix gets the system-wide layout.
HOME=$home cmake --install "$build" --prefix "$home/usr" >/dev/null
installed "$home/usr" lib/vst/larkvane.so "${bundle_files[@]/#/lib/lv2/larkvane.lv2/}" \
  lib/ladspa/larkvane.so lib/clap/larkvane.clap "lib/vst3/$vst3_module" "${tool_files[@]}"
# The installed renderer finds the module installed with it (~/.vst for a user, ../lib/vst
# beside it otherwise), says so, and reads the installed factory bank.
finds_module() { # prefix module
  local first
  first=$(HOME=$home env -u VST_PATH "$1/bin/larkvane-render" --list \
    --preset "$1/share/larkvane/presets/larkvane-factory.fxb" --program 3 | sed -n 1p)
  [ "$first" = "module $2" ] ||
    { echo "FAIL: $1/bin/larkvane-render --list: \"$first\", want \"module $2\"" >&2; exit 1; }
}
finds_module "$home" "$home/.vst/larkvane.so"
finds_module "$home/usr" "$home/usr/lib/vst/larkvane.so"
# The hosts load the modules from where a user's install puts them.
ROOT=$PWD LARKVANE_RENDER=$PWD/$build/larkvane-render LARKVANE_LV2_BUNDLE=$home/.lv2/larkvane.lv2 \
  LARKVANE_LADSPA=$home/.ladspa/larkvane.so LARKVANE_VST3=$home/.vst3/larkvane.vst3 \
  LARKVANE_CLAP=$home/.clap/larkvane.clap LARKVANE_IDENTITY=$PWD/$build/larkvane-identity.env \
  LARKVANE_MODULE_ANSWERS=$PWD/$build/tests/formats/larkvane_module_answers \
  LARKVANE_SCREENSHOTS=$PWD/$build/host-screenshots \
  LARKVANE_KNOB_POSITION=$PWD/$build/tests/x11/larkvane_knob_position \
  scripts/host-check "$home/.vst/larkvane.so"
