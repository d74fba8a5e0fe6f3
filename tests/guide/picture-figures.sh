#!/usr/bin/env bash
# The sound page's figures about its pictures are the numbers beside them in docs/images/ (which
# guide.PicturesShowWhatItMeasures holds to a fresh analysis by scripts/make-pictures): each
# phrase below, with the number the CSV gives put in as the page prints it, is on the page. The
# one figure it gives of a rate no picture is drawn at, it measures with RENDERER --analyze.
#   picture-figures.sh SOURCE_DIR RENDERER
set -euo pipefail
work=$(mktemp -d /tmp/larkvane-picture-figures.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$2" --analyze "$work/default-24000.png" --rate 24000 -q
exec python3 - "$1" "$work" <<'PY'
import csv, os, re, sys

source, measured_here = sys.argv[1], sys.argv[2]
images = os.path.join(source, "docs", "images")
page = " ".join(open(os.path.join(source, "docs", "sound.md"), encoding="utf-8").read().split())


def rows(picture):
    folder = measured_here if picture == "default-24000" else images
    with open(os.path.join(folder, picture + ".csv"), newline="") as f:
        return list(csv.DictReader(f))


def measured(picture, setting, curve, x, column):
    # The row of that curve nearest to x (frequency for the response, input level otherwise).
    key = "frequency_hz" if curve == "response" else "input_dbfs"
    candidates = [r for r in rows(picture) if r["setting"] == str(setting) and r["curve"] == curve]
    return float(min(candidates, key=lambda r: abs(float(r[key]) - x))[column])


def derived(picture, setting, name):
    with open(os.path.join(images, picture + ".settings.csv"), newline="") as f:
        for r in csv.DictReader(f):
            if r["setting"] == str(setting) and r["name"] == name:
                return float(r["value"])
    raise KeyError(name)


def printed(value, decimals, sign=False):
    text = f"{abs(value):.{decimals}f}"
    if text.strip("0.") and value < 0:
        return "\u2212" + text
    return ("+" if sign and text.strip("0.") else "") + text


def curve(picture, setting, name, key, lo, hi, column):
    # (x, value) of a curve's rows with x from lo to hi.
    return [(float(r[key]), float(r[column])) for r in rows(picture)
            if r["setting"] == str(setting) and r["curve"] == name and lo <= float(r[key]) <= hi]


def highest(points):
    return max(v for _, v in points)


def lowest(points):
    return min(v for _, v in points)


def where(points, pick):
    return pick(points, key=lambda p: p[1])[0] / 1000


R, T, S = "response", "transfer", "sweep"
F, L = "frequency_hz", "input_dbfs"
hump = curve("default", 1, R, F, 150, 400, "gain_db")
dip = curve("default", 1, R, F, 600, 1500, "gain_db")
presence = curve("default", 1, R, F, 3000, 6000, "gain_db")
held = curve("default", 1, T, L, -14, -5, "output_dbfs")
saturated = curve("default", 1, T, L, -2, 12, "output_dbfs")
harmonics = curve("default", 1, T, L, -2, 12, "thd_percent")
pulled = curve("default", 1, S, L, -2, 0, "output_dbfs")
between = curve("default", 1, S, L, 1, 2, "output_dbfs")
joined = curve("default", 1, S, L, 3, 3, "output_dbfs") + curve("default", 1, T, L, 3, 3, "output_dbfs")
clean_top = curve("clean", 2, R, F, 1000, 3000, "gain_db")
clean_flat = curve("clean", 2, R, F, 20, 600, "gain_db")
clean_curve = curve("clean", 2, R, F, 20, 20000, "gain_db")
# Where the high cut crosses -90 dB, between the tones either side.
clean_gone = [f0 + (f1 - f0) * (-90 - g0) / (g1 - g0)
              for (f0, g0), (f1, g1) in zip(clean_curve, clean_curve[1:]) if g0 >= -90 > g1]
notes = dict(curve("default", 1, T, L, -2, 2, "output_dbfs"))
lower = [notes[x] - y for x, y in curve("default", 1, S, L, -2, 2, "output_dbfs")]
heavy_gain = curve("heavy", 2, R, F, 20, 20000, "gain_db")

# (phrase with {} for each figure, and each figure as (value, decimals, whether a + is printed))
figures = [
    ("rises from {} dB at 20 Hz", [(measured("default", 1, R, 20, "gain_db"), 0, False)]),
    ("to a broad {} dB hump around {} Hz", [(highest(hump), 0, True), (round(where(hump, max) * 20) * 50, 0, False)]),
    ("dips to about {} dB near", [(lowest(dip), 0, True)]),
    ("climbs to {} dB around 4\u20135 kHz", [(highest(presence), 0, True)]),
    ("({} dB at 20 kHz)", [(measured("default", 1, R, 20000, "gain_db"), 0, False)]),
    ("Quiet input comes out about {} dB louder", [(measured("default", 1, T, -60, "gain_db"), 0, False)]),
    ("holds the output between {} and {} dBFS", [(highest(held), 1, False), (lowest(held), 0, False)]),
    ("({} dBFS out at \u22124 dBFS in", [(measured("default", 1, T, -4, "output_dbfs"), 0, False)]),
    (", {} at \u22123)", [(measured("default", 1, T, -3, "output_dbfs"), 0, False)]),
    ("holds it at {} to {} dBFS with {} to {} % harmonics",
     [(lowest(saturated), 0, False), (highest(saturated), 1, True), (lowest(harmonics), 0, False),
      (highest(harmonics), 0, False)]),
    ("stays pulled down ({} to {} dBFS) up to 0 dBFS, comes out at {} dBFS at +1 and +2 dBFS",
     [(lowest(pulled), 0, False), (highest(pulled), 0, False), (highest(between), 0, False)]),
    ("joins the notes only at +3 dBFS", []),
    ("comes out either near full level or {} to {} dB lower", [(min(lower), 0, False), (max(lower), 0, False)]),
    ("flat at about {} dB (the Output level) up to about 600 Hz", [(sum(g for _, g in clean_flat) / len(clean_flat), 0, False)]),
    ("rises to {} dB near {} kHz", [(highest(clean_top), 1, True), (where(clean_top, max), 1, False)]),
    ("below \u221290 dB from about {} kHz", [(clean_gone[0] / 1000 if clean_gone else 0, 1, False)]),
    ("the {}-pole high cut", [(derived("clean", 2, "high_cut_poles"), 0, False)]),
    ("({} dBFS out at 0 dBFS in)", [(measured("clean", 2, T, 0, "output_dbfs"), 1, False)]),
    ("is {} % at 0 dBFS", [(measured("clean", 2, T, 0, "thd_percent"), 1, False)]),
    ("reaches {} % only at +12 dBFS", [(measured("clean", 2, T, 12, "thd_percent"), 0, False)]),
    ("flat at {} dBFS across the whole range", [(measured("heavy", 2, T, -60, "output_dbfs"), 1, True)]),
    ("flat at {} dBFS across the whole range", [(measured("heavy", 2, T, 12, "output_dbfs"), 1, True)]),
    ("shows {} to {} dB of gain", [(lowest(heavy_gain), 0, False), (highest(heavy_gain), 0, False)]),
    ("with a {} dB threshold", [(derived("heavy", 2, "threshold_db"), 1, False)]),
    ("wide open ({} poles)", [(derived("heavy", 2, "high_cut_poles"), 0, False)]),
    ("the {}-pole low cut", [(derived("heavy", 2, "low_cut_poles"), 0, False)]),
    ("{} dB at 1.34 kHz at 22.05 kHz", [(measured("default-22050", 1, R, 1340, "gain_db"), 1, True)]),
    ("{} dB at 1.5 kHz at 24 kHz", [(measured("default-24000", 1, R, 1500, "gain_db"), 0, True)]),
]
passed = failed = 0
for phrase, values in figures:
    said = phrase.format(*(printed(v, d, sign) for v, d, sign in values))
    if said in page:
        passed += 1
    else:
        failed += 1
        print(f"FAIL: docs/sound.md does not say '{said}' (the pictures' numbers: {[v for v, _, _ in values]})")
# The tone that rises joins the notes at +3 dBFS: the sweep and the notes agree there.
if abs(joined[0][1] - joined[1][1]) < 0.5:
    passed += 1
else:
    failed += 1
    print(f"FAIL: at +3 dBFS the rising tone ({joined[0][1]}) has not joined the notes ({joined[1][1]})")
# A figure the page bounds rather than gives.
low = max(float(r["thd_percent"]) for r in rows("clean")
          if r["setting"] == "2" and r["curve"] == T and float(r["input_dbfs"]) <= -20)
if "stays below 0.02 % up to \u221220 dBFS" in page and low < 0.02:
    passed += 1
else:
    failed += 1
    print(f"FAIL: the clean setting's distortion up to -20 dBFS reaches {low} %, the page says below 0.02 %")
# The heavy setting's stage count, as the page spells it.
words = {14: "Fourteen"}
stages = int(derived("heavy", 2, "stages"))
if f"{words.get(stages, stages)} stages with a" in page:
    passed += 1
else:
    failed += 1
    print(f"FAIL: the heavy setting runs {stages} stages, which docs/sound.md does not say")
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
