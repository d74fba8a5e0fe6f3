#!/usr/bin/env python3
"""scripts/hosts/wav.py, which says whether a host's render is the renderer's, on small files
that show each way it could say so wrongly.   usage: wav_test.py PATH/TO/wav.py"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

WAV = None


def write(path, samples, kind="f", rate=44100):
    """A stereo WAV of interleaved samples: kind f (float), i (32-bit int), h (16-bit int)."""
    tag, bits = (3, 32) if kind == "f" else (1, 32) if kind == "i" else (1, 16)
    body = struct.pack(f"<{len(samples)}{kind}", *samples)
    fmt = struct.pack("<HHIIHH", tag, 2, rate, rate * 2 * bits // 8, 2 * bits // 8, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(body)) + body)


def run(*args):
    done = subprocess.run([sys.executable, WAV, *args], capture_output=True, text=True)
    return done.returncode, done.stdout.strip()


def noise(frames, seed):
    generator = random.Random(seed)
    return [struct.unpack("<f", struct.pack("<f", generator.uniform(-0.5, 0.5)))[0]
            for _ in range(2 * frames)]


class WavTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def file(self, name, samples, kind="f", rate=44100):
        path = os.path.join(self.folder.name, name)
        write(path, samples, kind, rate)
        return path

    def test_same_counts_every_bit(self):
        ref = [0.25, -0.5, 0.0, 1.0, float("nan"), 0.125]
        cases = [  # (what, out samples, answer)
            ("the same samples", ref, "identical 3"),
            ("a signed zero", [0.25, -0.5, -0.0, 1.0, float("nan"), 0.125],
             "differ 1 of 6 samples, first at frame 1 (L)"),
            ("the last bit of the right side", [0.25, -0.5000001, 0.0, 1.0, float("nan"), 0.125],
             "differ 1 of 6 samples, first at frame 0 (R)"),
            ("a frame short", ref[:4], "differ in length: 3 and 2 frames"),
        ]
        ref_path = self.file("ref.wav", ref)
        for what, out, answer in cases:
            with self.subTest(what):
                self.assertEqual(run("same", ref_path, self.file("out.wav", out)), (0, answer))

    def test_same_converts_as_the_tool_did(self):
        ref = [1.0, -1.0, -1e-12, 2.5, 0.5 / 32768, 1.5 / 32768]
        ref_path = self.file("ref.wav", ref)
        # sox: y * 2^31 cut toward zero and clipped; pcm16: nearest, ties to even, clipped
        cases = [("sox", [2147483647, -2147483648, 0, 2147483647, 32768, 98304], "i"),
                 ("pcm16", [32767, -32768, 0, 32767, 0, 2], "h")]
        for mode, out, kind in cases:
            with self.subTest(mode):
                out_path = self.file(f"{mode}.wav", out, kind)
                self.assertEqual(run("same", ref_path, out_path, mode), (0, "identical 3"))
                out[5] += 1
                self.assertEqual(run("same", ref_path, self.file(f"{mode}.wav", out, kind), mode),
                                 (0, "differ 1 of 6 samples, first at frame 2 (R)"))

    def test_same_refuses_files_it_cannot_compare(self):
        ref_path = self.file("ref.wav", [0.0, 0.0])
        cases = [("16-bit samples without pcm16", self.file("h.wav", [0, 0], "h"), ()),
                 ("an unknown mode", ref_path, ("float64",))]
        for what, out_path, mode in cases:
            with self.subTest(what):
                self.assertNotEqual(run("same", ref_path, out_path, *mode)[0], 0)
        text = os.path.join(self.folder.name, "text.wav")
        with open(text, "w") as f:
            f.write("not a WAV file\n")
        self.assertNotEqual(run("same", ref_path, text)[0], 0)

    def test_find_gives_the_frame_a_render_starts_at(self):
        long = noise(3000, 1)
        long_path = self.file("long.wav", long)
        cases = [("at the start", long[:600], "0"),
                 ("inside", long[2 * 1234:2 * 1234 + 600], "1234"),
                 ("from other noise", noise(300, 2), "none"),
                 # left and right swapped: the samples are there, one sample off the frames
                 ("one sample off", long[2 * 100 + 1:2 * 100 + 601], "none")]
        for what, short, answer in cases:
            with self.subTest(what):
                self.assertEqual(run("find", long_path, self.file("short.wav", short)),
                                 (0, answer))
        other_rate = self.file("rate.wav", long[:600], rate=48000)
        self.assertNotEqual(run("find", long_path, other_rate)[0], 0)

    def test_level_tells_silence(self):
        self.assertEqual(run("level", self.file("zero.wav", [0.0] * 8)), (0, "-inf"))
        self.assertEqual(run("level", self.file("half.wav", [0.5, -0.5] * 4)), (0, "-6.02"))


if __name__ == "__main__":
    WAV = sys.argv.pop(1)
    unittest.main()
