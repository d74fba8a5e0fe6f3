#!/usr/bin/env bash
# The sound page's figures about its pictures are the numbers beside them in docs/images/ (which
# guide.PicturesShowWhatItMeasures holds to a fresh analysis by scripts/make-pictures): each
# phrase below, with the number the CSV gives put in as the page prints it, is on the page.
#   picture-figures.sh SOURCE_DIR
set -euo pipefail
exec python3 - "$1" <<'PY'
import csv, os, re, sys

source = sys.argv[1]
images = os.path.join(source, "docs", "images")
page = " ".join(open(os.path.join(source, "docs", "sound.md"), encoding="utf-8").read().split())


def rows(picture):
    with open(os.path.join(images, picture + ".csv"), newline="") as f:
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


# (phrase with {} for the figure, the figure, its decimals, whether a + is printed)
R, T = "response", "transfer"
figures = [
    ("rises from {} dB at 20 Hz", measured("default", 1, R, 20, "gain_db"), 0, False),
    ("({} dB at 20 kHz)", measured("default", 1, R, 20000, "gain_db"), 0, False),
    ("Quiet input comes out about {} dB louder", measured("default", 1, T, -60, "gain_db"), 0, False),
    ("({} dBFS out at \u22124 dBFS in", measured("default", 1, T, -4, "output_dbfs"), 0, False),
    (", {} at \u22123)", measured("default", 1, T, -3, "output_dbfs"), 0, False),
    ("the {}-pole high cut", derived("clean", 2, "high_cut_poles"), 0, False),
    ("({} dBFS out at 0 dBFS in)", measured("clean", 2, T, 0, "output_dbfs"), 1, False),
    ("is {} % at 0 dBFS", measured("clean", 2, T, 0, "thd_percent"), 1, False),
    ("reaches {} % only at +12 dBFS", measured("clean", 2, T, 12, "thd_percent"), 0, False),
    ("flat at {} dBFS across the whole range", measured("heavy", 2, T, -60, "output_dbfs"), 1, True),
    ("flat at {} dBFS across the whole range", measured("heavy", 2, T, 12, "output_dbfs"), 1, True),
    ("with a {} dB threshold", derived("heavy", 2, "threshold_db"), 1, False),
    ("wide open ({} poles)", derived("heavy", 2, "high_cut_poles"), 0, False),
    ("the {}-pole low cut", derived("heavy", 2, "low_cut_poles"), 0, False),
    ("{} dB at 1.34 kHz at 22.05 kHz", measured("default-22050", 1, R, 1340, "gain_db"), 1, True),
]
passed = failed = 0
for phrase, value, decimals, sign in figures:
    said = phrase.format(printed(value, decimals, sign)) if "{}" in phrase else phrase
    if said in page:
        passed += 1
    else:
        failed += 1
        print(f"FAIL: docs/sound.md does not say '{said}' (the pictures' numbers give {value})")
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
