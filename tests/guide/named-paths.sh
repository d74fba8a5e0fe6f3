#!/usr/bin/env bash
# The README and the guide's pages in docs/ against the tree. Every file and folder of the
# repository they name in backquotes or code lines exists (names are from the top of the
# repository; build outputs under build/ are checked only in a build that makes all of them),
# and every relative link exists relative to the page, down to the heading a #anchor names.
#   named-paths.sh SOURCE_DIR [BINARY_DIR]
set -euo pipefail
source_dir=$1 binary_dir=${2:-}
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") exec python3 - "$source_dir" "$binary_dir" <<'PY'
import glob, os, re, sys
from page_links import link_problems

source, build = sys.argv[1], sys.argv[2]
pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
# The folders the examples make for the user.
user_folders = ("rendered/", "takes/")
passed = failed = 0


def report(ok, page, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print(f"{os.path.relpath(page, source)} names {what}, which is not there")


def repository_names(text):
    words = []
    for quoted in re.findall(r"`([^`]+)`", text):
        words += quoted.split(" ")
    for line in text.splitlines():
        if line.startswith("    "):
            words += line.split(" ")
    for word in words:
        word = re.sub(r"[,;:.)]+$", "", word)
        if re.match(r"^[a-z][a-z0-9_]*/|^[A-Za-z]+\.(md|json)$", word) and not re.search(r"[<*{$]", word):
            yield word


for page in pages:
    text = open(page, encoding="utf-8").read()
    for name in sorted(set(repository_names(text))):
        if name.startswith(user_folders):
            continue
        if name.startswith("build/"):
            if not build:
                continue
            path = os.path.join(build, name[len("build/"):])
        else:
            path = os.path.join(source, name)
        report(os.path.exists(path), page, f"{name} ({path})")
    for target, ok, what in link_problems(page):
        report(ok, page, what)
print(f"{passed} passed, {failed} failed")
sys.exit(0 if passed and not failed else 1)
PY
