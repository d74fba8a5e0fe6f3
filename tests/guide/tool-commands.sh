#!/usr/bin/env bash
# The ffmpeg and sox command lines of the README and the guide's pages, run as typed, with
# LV2_PATH and LADSPA_PATH set as the guide's line for using the build without installing, in a
# folder whose guitar.wav is a stereo take and in one where it is a mono take (a line whose
# comment says "a mono take" or "a stereo take" in that one only). Each must write a stereo
# amp.wav as long as the take. ffmpeg's lines give the renderer's samples for their settings,
# bit for bit, on the stereo take and, with the pan the formats page puts first, on the mono
# one; without it they do not, since ffmpeg's own upmix is 3 dB down, as the page says. On the
# formats page each line stands under its tool's heading. (scripts/host-check holds sox's
# samples to the renderer's too, through its integer conversions.)
#   tool-commands.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
source_dir=$1 binary_dir=$2
for tool in ffmpeg sox soxi; do
  command -v $tool >/dev/null || { echo "tool-commands: $tool missing (scripts/install-deps)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/larkvane-guide.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LV2_PATH=$binary_dir/lib/lv2:/usr/lib/lv2 LADSPA_PATH=$binary_dir/lib/ladspa
exec python3 - "$source_dir" "$binary_dir/larkvane-render" "$work" <<'PY'
import glob, os, re, struct, subprocess, sys

source, render, work = sys.argv[1:]
pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
passed = failed = 0


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL: " + what)


def tool_lines():
    # (page, heading, command, comment) of every ffmpeg or sox code line not running the renderer.
    for page in pages:
        heading = ""
        for line in open(page, encoding="utf-8"):
            if line.startswith("#"):
                heading = line.strip("# \n")
            if not re.match(r"^    (ffmpeg|sox) .*larkvane", line) or "larkvane-render" in line:
                continue
            command, _, comment = line.strip().partition("  # ")
            yield os.path.basename(page), heading, command.strip(), comment.strip()


def run(command, folder):
    return subprocess.run(["bash", "-c", command], cwd=folder, capture_output=True, text=True)


def data_chunk(path):
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        if data[at:at + 4] == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return b""


def peak_db(path):
    # Through ffmpeg's own float conversion, whatever the file holds.
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "f32le", "-"],
                         capture_output=True, check=True).stdout
    values = struct.unpack("<%df" % (len(raw) // 4), raw)
    import math
    return 20 * math.log10(max(abs(v) for v in values))


def renderer_settings(command):
    # The controls of an ffmpeg lv2 or ladspa filter as --set takes them: by symbol, or by index.
    m = re.search(r"(?:lv2|ladspa)=[^\"]*?:c=([^:\"]+)", command)
    return ",".join(re.sub(r"^c(\d+)=", r"\1=", pair) for pair in m.group(1).split("|")) if m else None


def soxi(option, path):
    return subprocess.run(["soxi", option, path], capture_output=True, text=True).stdout.strip()


lines = list(tool_lines())
check(any(l[2].startswith("ffmpeg ") for l in lines) and any(l[2].startswith("sox ") for l in lines),
      "no ffmpeg or no sox line found in the guide")
for page, heading, command, comment in lines:
    if page == "formats.md":
        tool = command.split(" ")[0]
        check(tool in heading.lower().split(), f"{page}: '{command}' stands under the heading '{heading}'")

takes = {"stereo": "synth 0.5 pluck A2 pluck E3", "mono": "synth 0.5 pluck A2"}
for kind, synth in takes.items():
    folder = os.path.join(work, kind)
    os.mkdir(folder)
    channels = 2 if kind == "stereo" else 1
    subprocess.run(f"sox -n -r 44100 -c {channels} -b 16 guitar.wav {synth}", shell=True, cwd=folder, check=True)
    frames = soxi("-s", os.path.join(folder, "guitar.wav"))
    ran = 0
    for page, heading, command, comment in lines:
        meant = re.search(r"\ba (mono|stereo) take\b", comment)
        if meant and meant.group(1) != kind:
            continue
        ran += 1
        amp = os.path.join(folder, "amp.wav")
        if os.path.exists(amp):
            os.remove(amp)
        typed = command
        if command.startswith("ffmpeg "):
            typed = "ffmpeg -nostdin -loglevel error " + command[len("ffmpeg "):]
        result = run(typed, folder)
        what = f"{page}, {kind} take: {command}"
        if result.returncode != 0 or not os.path.exists(amp):
            check(False, f"{what}\n{result.stderr}")
            continue
        check(soxi("-c", amp) == "2" and soxi("-s", amp) == frames,
              f"{what}: {soxi('-c', amp)} channels of {soxi('-s', amp)} frames, want 2 of {frames}")
        settings = renderer_settings(command) if command.startswith("ffmpeg ") else None
        if settings is None:
            continue
        reference = os.path.join(folder, "reference.wav")
        subprocess.run([render, "-q", "--set", settings, "--bits", "float", "guitar.wav", "-o", reference],
                       cwd=folder, check=True)
        same = data_chunk(amp) == data_chunk(reference)
        want_same = kind == "stereo" or "pan=stereo" in command
        check(same == want_same,
              f"{what}: {'the same' if same else 'not the same'} samples as larkvane-render --set {settings}")
    check(ran > 0, f"no line ran on the {kind} take")
    if kind == "mono":
        # What ffmpeg does to a mono take before a stereo filter: the page's -3 dB.
        up = os.path.join(folder, "upmixed.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", "guitar.wav", "-af",
                        "aformat=channel_layouts=stereo", "-c:a", "pcm_f32le", up], cwd=folder, check=True)
        drop = peak_db(up) - peak_db(os.path.join(folder, "guitar.wav"))
        check(round(drop, 1) == -3.0, f"ffmpeg's upmix of a mono take is {drop:.2f} dB, the page says -3 dB")

print(f"{passed} passed, {failed} failed")
sys.exit(0 if passed and not failed else 1)
PY
