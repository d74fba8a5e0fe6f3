#!/usr/bin/env bash
# The README and the guide's pages in docs/ against the tree. Every file and folder of the
# repository they name in backquotes or code lines exists (names are from the top of the
# repository; build outputs under build/ are checked only in a build that makes all of them),
# and every relative link exists relative to the page, down to the heading a #anchor names.
#   named-paths.sh SOURCE_DIR [BINARY_DIR]
set -euo pipefail
source_dir=$1 binary_dir=${2:-}
exec python3 - "$source_dir" "$binary_dir" <<'PY'
import glob, os, re, sys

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


def anchors(path, cache={}):
    # GitHub's heading ids: lower case, punctuation dropped, spaces to hyphens, repeats numbered.
    if path not in cache:
        seen, ids, fenced = {}, set(), False
        for line in open(path, encoding="utf-8"):
            if line.startswith("```"):
                fenced = not fenced
            m = None if fenced else re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not m:
                continue
            slug = re.sub(r"[^\w\- ]", "", m.group(1).replace("`", "").lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            ids.add(slug if n == 0 else f"{slug}-{n}")
        cache[path] = ids
    return cache[path]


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
    for target in sorted(set(re.findall(r"\]\(([^)\s]+)\)", text))):
        if re.match(r"^[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(page), file)) if file else page
        if not os.path.exists(path):
            report(False, page, f"the link {target} ({path})")
        elif anchor and path.endswith(".md"):
            report(anchor in anchors(path), page, f"the link {target} (no such heading)")
        else:
            report(True, page, target)
print(f"{passed} passed, {failed} failed")
sys.exit(0 if passed and not failed else 1)
PY
