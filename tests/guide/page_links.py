# The relative links of a Markdown page: each must name a file that exists relative to the page,
# and a #anchor a heading of the page it names (GitHub's heading ids).
import os
import re


def anchors(path, cache={}):
    # Lower case, punctuation dropped, spaces to hyphens, repeats numbered.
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


def link_problems(page):
    """(target, ok, why) for every relative link of the page."""
    text = open(page, encoding="utf-8").read()
    for target in sorted(set(re.findall(r"\]\(([^)\s]+)\)", text))):
        if re.match(r"^[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(page), file)) if file else page
        if not os.path.exists(path):
            yield target, False, f"the link {target} ({path})"
        elif anchor and path.endswith(".md"):
            yield target, anchor in anchors(path), f"the link {target} (no such heading)"
        else:
            yield target, True, target
