#!/usr/bin/env bash
# scripts/check-includes on a small tree with its own code map: each case adds one file to a tree
# that passes, and the check must pass or name the include that breaks the map.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_tree() { # folder
  mkdir -p "$1"/{dsp/math,dsp/twolane,core,vst,lv2,ladspa,vst3,clap,tools/host,tests/unit}
  cat >"$1/CONTRIBUTING.md" <<'MAP'
## Code map

| folder | what lives there | may use |
|---|---|---|
| `dsp/` | engine | `dsp/math/`, the standard library |
| `dsp/twolane/` | two lanes | `dsp/`, `dsp/math/` |
| `dsp/math/` | maths | the standard library only |
| `core/` | core | `dsp/`, `dsp/twolane/` (the choice) |
| `vst/` | VST | `core/`, `dsp/` |
| `lv2/` | LV2 | `core/`, `dsp/` |
| `ladspa/` | LADSPA | `core/`, `dsp/` |
| `vst3/` | VST 3 | `core/`, `dsp/` |
| `clap/` | CLAP | `core/`, `dsp/` |
| `tools/host/` | loader | `vst/AEffect.h` (the layout) |
| `tests/` | tests | anything |

## Next
MAP
  printf '#pragma once\n' >"$1/dsp/math/Sine.h"
  printf '#pragma once\n#include "math/Sine.h"\n#include <vector>\n' >"$1/dsp/Block.h"
  printf '#pragma once\n#include "../Block.h"\n#include "dsp/math/Sine.h"\n' >"$1/dsp/twolane/Pick.h"
  printf '#include "dsp/twolane/Pick.h"\n#  include "Core.h"\n' >"$1/core/Core.cpp"
  printf '#pragma once\n' >"$1/core/Core.h"
  printf '#pragma once\n' >"$1/vst/AEffect.h"
  printf '#pragma once\n' >"$1/vst/Other.h"
  printf '#include "vst/AEffect.h"\n' >"$1/tools/host/Load.cpp"
  printf '#include "core/Core.h"\n#include "../../vst/Other.h"\n' >"$1/tests/unit/T.cpp"
}

# name | file to add | its text | what the output must hold ("ok" for a pass)
cases=(
  'a sub-folder include from the engine|dsp/Engine.cpp|#include "twolane/Pick.h"|dsp/Engine.cpp:1: dsp/twolane/Pick.h'
  'a relative include upwards|dsp/math/Pow.cpp|#include "../../core/Core.h"|dsp/math/Pow.cpp:1: core/Core.h'
  'an angle include of our own file|dsp/Setup.cpp|#include <core/Core.h>|dsp/Setup.cpp:1: core/Core.h'
  'a file the row does not name|tools/host/Ask.cpp|#include "vst/Other.h"|tools/host/Ask.cpp:1: vst/Other.h'
  'a binding using another|vst3/Entry.cpp|#include "vst/Other.h"|vst3/Entry.cpp:1: vst/Other.h'
  'an include that lands nowhere|clap/Entry.cpp|#include "Missing.h"|clap/Entry.cpp:1: "Missing.h" is no file'
  'a folder with no row|extra/Thing.cpp|#include <vector>|extra/Thing.cpp: its folder has no row'
  'a binding on the core and the engine|clap/Plugin.cpp|#include "core/Core.h"\n#include "../dsp/Block.h"|ok'
  'the system headers and a commented-out include|vst3/Module.cpp|#include <cstdint>\n// #include "vst/Other.h"|ok'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file text want <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  make_tree "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%b\n' "$text" >"$tree/$file"
  git -C "$tree" init -q && git -C "$tree" add -A
  status=0
  output=$(ROOT="$tree" "$root/scripts/check-includes" 2>&1) || status=$?
  if [ "$want" = ok ]; then
    verdict=$([ "$status" -eq 0 ] && echo pass || echo fail)
  else
    verdict=$([ "$status" -ne 0 ] && grep -qF -- "$want" <<<"$output" && echo pass || echo fail)
  fi
  if [ "$verdict" = pass ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: want '$want', got (exit $status):"; printf '  %s\n' "$output"
    failures=$((failures + 1))
  fi
done

# A map that lost the new bindings' rows fails before it checks anything.
rm -rf "$tree" && make_tree "$tree"
sed -i '/`clap\/`/d' "$tree/CONTRIBUTING.md"
git -C "$tree" init -q && git -C "$tree" add -A
if output=$(ROOT="$tree" "$root/scripts/check-includes" 2>&1) || ! grep -q 'no row for clap/' <<<"$output"; then
  echo "FAIL: a map without the clap/ row passed: $output"; failures=$((failures + 1))
else
  echo "ok: a map without a binding's row"
fi
[ "$failures" -eq 0 ]
