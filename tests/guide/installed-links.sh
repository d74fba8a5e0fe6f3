#!/usr/bin/env bash
# The guide as `cmake --install` lays it out: installed (its component alone) into a scratch
# prefix, it holds the README, CONTRIBUTING.md and every page and picture of docs/, and every
# relative link of every installed page resolves there, down to the heading a #anchor names.
#   installed-links.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
source_dir=$1 binary_dir=$2
prefix=$(mktemp -d /tmp/larkvane-installed-guide.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$binary_dir" --prefix "$prefix" --component guide >"$prefix/install.log" 2>&1 ||
  { echo "installed-links: cmake --install failed:"; cat "$prefix/install.log"; exit 1; }
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") exec python3 - "$source_dir" "$prefix/share/doc/larkvane" <<'PY'
import glob, os, sys
from page_links import link_problems

source, guide = sys.argv[1], sys.argv[2]
passed = failed = 0


def report(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL: " + what)


wanted = ["README.md", "CONTRIBUTING.md"] + [
    os.path.relpath(p, source) for p in glob.glob(os.path.join(source, "docs", "**", "*.*"), recursive=True)
    if p.endswith((".md", ".png"))]
for name in sorted(wanted):
    report(os.path.isfile(os.path.join(guide, name)), f"{name} is not installed in {guide}")
pages = sorted(glob.glob(os.path.join(guide, "**", "*.md"), recursive=True))
for page in pages:
    for target, ok, what in link_problems(page):
        report(ok, f"installed {os.path.relpath(page, guide)} names {what}, which is not there")
print(f"{passed} passed, {failed} failed in {len(pages)} installed pages")
sys.exit(0 if passed and not failed else 1)
PY
