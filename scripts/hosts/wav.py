#!/usr/bin/env python3
"""Sample comparisons of stereo WAV files, for scripts/host-check.

  wav.py same REF OUT [sox|pcm16]   "identical FRAMES" when every sample of OUT has the bits of
                                    REF's, else "differ COUNT of TOTAL samples, first at frame
                                    F (L|R)". REF is 32-bit float. With "sox", OUT is 32-bit
                                    integer and REF is first converted as sox converts a
                                    plug-in's output; with "pcm16", OUT is 16-bit and REF is
                                    rounded to 16 bits (nearest, ties to even, clipped).
  wav.py db A B                     "DB SHIFT FRAMES": the difference of B from A in dB of A's
                                    signal, B moved by the offset (within 4096 frames) that fits
                                    best.
  wav.py find LONG SHORT            the frame of LONG at which SHORT's first 256 frames begin,
                                    bit for bit, or "none": how far into a longer render of the
                                    same history a host's render starts.
  wav.py level FILE                 the RMS level of both channels together, in dB.
"""
import math
import struct
import sys
from array import array


def read(path):
    """((format tag, bits), interleaved stereo samples, rate) of a WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt " and len(chunk) >= 16:
            tag, channels, rate = struct.unpack_from("<HHI", chunk)
            bits = struct.unpack_from("<H", chunk, 14)[0]
            if tag == 0xFFFE and len(chunk) >= 26:
                tag = struct.unpack_from("<H", chunk, 24)[0]
            fmt = (tag, channels, bits, rate)
        elif cid == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt is None or body is None or fmt[:3] not in ((3, 2, 32), (1, 2, 32), (1, 2, 16)):
        sys.exit(f"{path}: want stereo 32-bit float, 32-bit or 16-bit integer samples, got {fmt}")
    samples = array("f" if fmt[0] == 3 else "i" if fmt[2] == 32 else "h")
    samples.frombytes(body[:len(body) // samples.itemsize * samples.itemsize])
    return (fmt[0], fmt[2]), samples, fmt[3]


def read_float(path):
    kind, samples, rate = read(path)
    if kind != (3, 32):
        sys.exit(f"{path}: want 32-bit float samples")
    return samples, rate


def sox_sample(y):
    # sox's step from a LADSPA plug-in's float back to its samples: y * 2^31 cut toward zero,
    # clipped at full scale.
    d = y * 2147483648.0
    if d < -2147483648.0:
        return -2147483648
    if d >= 2147483648.0:
        return 2147483647
    return int(d)


def pcm16(y):
    return max(-32768, min(32767, round(y * 32768.0)))  # round() ties to even


def same(ref_path, out_path, mode=""):
    ref, _ = read_float(ref_path)
    out_kind, out, _ = read(out_path)
    want = {"sox": (1, 32), "pcm16": (1, 16), "": (3, 32)}.get(mode)
    if want is None:
        sys.exit(f"unknown mode {mode}")
    if out_kind != want:
        sys.exit(f"{out_path}: samples are {out_kind}, want {want}")
    if mode == "sox":
        ref = array("i", (sox_sample(v) for v in ref))
    elif mode == "pcm16":
        ref = array("h", (pcm16(v) for v in ref))
    else:  # bits, so that NaNs and signed zeros count too
        ref, out = array("I", ref.tobytes()), array("I", out.tobytes())
    if len(out) != len(ref):
        return f"differ in length: {len(ref) // 2} and {len(out) // 2} frames"
    diff = [i for i in range(len(ref)) if ref[i] != out[i]]
    if not diff:
        return f"identical {len(ref) // 2}"
    i = diff[0]
    return f"differ {len(diff)} of {len(ref)} samples, first at frame {i // 2} ({'LR'[i % 2]})"


def db(a_path, b_path):
    a, rate_a = read_float(a_path)
    b, rate_b = read_float(b_path)
    if rate_a != rate_b:
        sys.exit(f"rates differ: {rate_a} and {rate_b}")

    def onset(x):
        return next((i // 2 for i, v in enumerate(x) if abs(v) > 1e-3), 0)

    def error(shift, start, length):
        total = 0.0
        for i in range(2 * start, 2 * (start + length)):
            j = i + 2 * shift
            if 0 <= j < len(b) and i < len(a):
                total += (a[i] - b[j]) ** 2
        return total

    guess = onset(b) - onset(a)
    if abs(guess) > 4096:
        guess = 0
    start = max(0, -guess) + 64
    shift = min(range(guess - 8, guess + 9), key=lambda s: error(s, start, 4096))
    signal = noise = 0.0
    count = 0
    for i in range(len(a)):
        j = i + 2 * shift
        if 0 <= j < len(b):
            signal += a[i] * a[i]
            noise += (a[i] - b[j]) ** 2
            count += 1
    if count < 0.9 * min(len(a), len(b)) or signal == 0.0:
        sys.exit(f"too little overlap or silence ({count // 2} frames, signal {signal})")
    figure = -math.inf if noise == 0.0 else 10.0 * math.log10(noise / signal)
    return f"{figure:.1f} {shift} {count // 2}"


def find(long_path, short_path):
    long, rate_l = read_float(long_path)
    short, rate_s = read_float(short_path)
    if rate_l != rate_s:
        sys.exit(f"rates differ: {rate_l} and {rate_s}")
    needle = short[:512].tobytes()
    if len(needle) < 512 * 4:
        sys.exit(f"{short_path}: shorter than 256 frames")
    haystack = long.tobytes()
    at = haystack.find(needle)
    # a match must start on a frame: 8 bytes a stereo float frame
    while at >= 0 and at % 8:
        at = haystack.find(needle, at + 1)
    return "none" if at < 0 else str(at // 8)


def level(path):
    samples, _ = read_float(path)
    power = sum(v * v for v in samples) / max(1, len(samples))
    return "-inf" if power == 0.0 else f"{10.0 * math.log10(power):.2f}"


def main(argv):
    commands = {"same": (same, 2, 3), "db": (db, 2, 2), "find": (find, 2, 2), "level": (level, 1, 1)}
    if len(argv) < 2 or argv[1] not in commands:
        sys.exit(__doc__)
    function, least, most = commands[argv[1]]
    if not least <= len(argv) - 2 <= most:
        sys.exit(__doc__)
    print(function(*argv[2:]))


if __name__ == "__main__":
    main(sys.argv)
