#!/usr/bin/env bash
# The guide's pictures show what the plug-in does now: scripts/make-pictures, run with this
# build's renderer and preset generator into a scratch folder, gives the numbers committed beside them in docs/images/
# (to a part in 1e9; the analysis' own logarithms come from the C library).
#   pictures.sh SOURCE_DIR RENDERER PRESET_GENERATOR
set -euo pipefail
source_dir=$1 render=$2 presets=$3
work=$(mktemp -d /tmp/larkvane-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT
LARKVANE_RENDER=$render LARKVANE_FACTORY_PRESETS=$presets LARKVANE_PICTURES=$work "$source_dir/scripts/make-pictures" >/dev/null 2>&1 ||
  { echo "pictures: scripts/make-pictures failed"; exit 1; }
python3 - "$source_dir/docs/images" "$work" <<'PY'
import glob, os, sys
committed, fresh = sys.argv[1], sys.argv[2]
passed = failed = 0
def same(a, b):
    try:
        x, y = float(a), float(b)
    except ValueError:
        return a == b
    return abs(x - y) <= 1e-9 * max(1.0, abs(x), abs(y))
for path in sorted(glob.glob(os.path.join(committed, "*.csv"))):
    name = os.path.basename(path)
    mine = os.path.join(fresh, name)
    old = open(path).read().splitlines()
    new = open(mine).read().splitlines() if os.path.exists(mine) else []
    bad = [i for i, (a, b) in enumerate(zip(old, new))
           if len(a.split(",")) != len(b.split(","))
           or not all(same(x, y) for x, y in zip(a.split(","), b.split(",")))]
    if len(old) != len(new) or bad:
        failed += 1
        line = bad[0] if bad else min(len(old), len(new))
        print(f"FAIL: docs/images/{name} differs from a fresh analysis at line {line + 1}:")
        print("  committed: " + (old[line] if line < len(old) else "(none)"))
        print("  now:       " + (new[line] if line < len(new) else "(none)"))
    else:
        passed += 1
print(f"{passed} passed, {failed} failed")
if failed:
    print("redraw them with scripts/make-pictures and check the figures of docs/sound.md")
sys.exit(1 if failed or not passed else 0)
PY
