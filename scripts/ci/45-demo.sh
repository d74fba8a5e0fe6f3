#!/usr/bin/env bash
# The quick start as the README gives it: scripts/demo from another folder renders the demo
# there, and `cmake --install build --prefix ~` right after it installs the plug-ins, the
# renderer, its manual page, the guide and the presets; LARKVANE_VST_FOLDER picks another
# plug-in folder.
# build/ is configured back to the release preset afterwards, as scripts/test left it.
set -euo pipefail
cd "${ROOT:-.}"
root=$PWD
home=$(mktemp -d /tmp/larkvane-demo.XXXXXX)
trap 'cmake --preset release >/dev/null 2>&1 || true; rm -rf "$home"' EXIT
mkdir "$home/somewhere"
(cd "$home/somewhere" && JOBS=${JOBS:-2} "$root/scripts/demo" >"$home/demo.log" 2>&1) ||
  { echo "FAIL: scripts/demo:"; tail -20 "$home/demo.log"; exit 1; }
passed=0 failed=0
check() { # what condition...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"; passed=$((passed + 1))
  else
    echo "FAIL: $what"; failed=$((failed + 1))
  fi
}
check "scripts/demo wrote larkvane-demo.wav where it was run" test -s "$home/somewhere/larkvane-demo.wav"
check "scripts/demo says where the demo is" \
  grep -q "The demo is in $home/somewhere/larkvane-demo.wav" "$home/demo.log"
check "cmake --install build --prefix ~ right after it" \
  env HOME="$home" bash -c 'cmake --install build --prefix ~ >"$HOME/install.log" 2>&1'
for f in .vst/larkvane.so .lv2/larkvane.lv2/manifest.ttl .ladspa/larkvane.so .clap/larkvane.clap \
  ".vst3/larkvane.vst3/Contents/$(uname -m)-linux/larkvane.so" bin/larkvane-render \
  share/man/man1/larkvane-render.1 share/larkvane/presets/larkvane-factory.fxb \
  bin/larkvane share/man/man1/larkvane.1 share/applications/larkvane.desktop \
  share/icons/hicolor/256x256/apps/larkvane.png \
  share/doc/larkvane/README.md share/doc/larkvane/CONTRIBUTING.md share/doc/larkvane/docs/README.md \
  share/doc/larkvane/docs/rendering.md share/doc/larkvane/docs/images/default.png; do
  check "installed ~/$f" test -s "$home/$f"
done
# The user's pages name only what the quick start builds, but for the benchmarks and tests, which
# they say how to build.
for f in $(grep -ohE 'build/[A-Za-z0-9_./-]+' README.md docs/rendering.md docs/daw.md \
  docs/formats.md docs/sound.md | sed 's/[.,;:)]*$//' | sort -u); do
  case $f in build/bench/* | build/tests/*) continue ;; esac
  check "scripts/demo built $f, which the guide names" test -e "$f"
done
# The README's word for it: Debian's ~/.profile puts an existing ~/bin on PATH at login.
check "a login's ~/.profile puts ~/bin on PATH" env -i HOME="$home/login" PATH=/usr/bin:/bin bash -c \
  'mkdir -p "$HOME/bin" && cp /etc/skel/.profile "$HOME/.profile" && . "$HOME/.profile" &&
   [[ :$PATH: == *:$HOME/bin:* ]]'
# As a user types them once ~/bin is on PATH (Debian's ~/.profile puts it there): man finds the
# page through PATH, and --help ends with the installed guide page.
check "man larkvane-render" env -u MANPATH HOME="$home" PATH="$home/bin:$PATH" \
  bash -c 'man -P cat larkvane-render 2>/dev/null | grep -q "Larkvane plug-in"'
check "larkvane-render --help ends with the installed guide page" env HOME="$home" \
  PATH="$home/bin:$PATH" bash -c \
  '[ "$(larkvane-render --help | tail -n 1)" = "Full guide: $HOME/share/doc/larkvane/docs/rendering.md" ]'
# -DLARKVANE_VST_FOLDER=NAME at configure time picks the plug-in folder under the prefix.
cmake -DLARKVANE_VST_FOLDER=lib/vst-own build >/dev/null
check "-DLARKVANE_VST_FOLDER=lib/vst-own: the install puts larkvane.so there" env HOME="$home" \
  bash -c 'cmake --install build --prefix "$HOME/own" >/dev/null && test -s "$HOME/own/lib/vst-own/larkvane.so"'
cmake -DLARKVANE_VST_FOLDER= build >/dev/null
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
