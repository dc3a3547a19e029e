#!/usr/bin/env python3
"""The sound rule on small recordings made here: silence, a click, a hum under the floor and a short
file fail; a tone, or a tone with quiet gaps, passes. Then the run wrapper judging a recording."""

import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import CheckSound  # noqa: E402

RATE = 8000


def write_wav(path, level_at, seconds, channels=2, width=2):
    """A 440 Hz tone whose peak is level_at(t) of full scale (0 for silence) at time t."""
    frames = bytearray()
    for i in range(int(seconds * RATE)):
        t = i / RATE
        value = level_at(t) * math.sin(2.0 * math.pi * 440.0 * t)
        if width == 2:
            frames += struct.pack("<h", int(round(value * 32767))) * channels
        else:
            frames += bytes([128 + int(round(value * 127))]) * channels
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def db(value):
    return 10.0 ** (value / 20.0)


class SoundRule(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def judge(self, level_at, seconds=4.0, need=3.0, **form):
        path = os.path.join(self.dir.name, "rec.wav")
        write_wav(path, level_at, seconds, **form)
        return CheckSound.check(path, need, "rec.wav")

    def test_cases(self):
        # (what, peak level over time, seconds recorded, words a failure must hold or None to pass)
        cases = [
            ("a steady tone", lambda t: db(-20), 4.0, None),
            ("a mono tone", lambda t: db(-20), 4.0, None),
            ("a tone at half the time, quiet between", lambda t: db(-12) if int(t) % 2 == 0 else 0.0, 4.0, None),
            ("a quiet tone just over the floor", lambda t: db(-46), 4.0, None),
            ("digital silence", lambda t: 0.0, 4.0, "silent"),
            ("a hum under the floor", lambda t: db(-56), 4.0, "silent"),
            ("a click in the first window, then silence", lambda t: db(-6) if t < 0.5 else 0.0, 4.0, "silent"),
            ("a tone too short", lambda t: db(-20), 2.0, "less than"),
        ]
        for what, level_at, seconds, failure in cases:
            with self.subTest(what):
                problems = self.judge(level_at, seconds, channels=1 if "mono" in what else 2)
                if failure is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(failure, problems[0])
                    self.assertIn("rec.wav", problems[0])

    def test_silence_names_itself(self):
        problems = self.judge(lambda t: 0.0)
        self.assertIn("0 of its 8 half-second windows", problems[0])
        self.assertIn("digital silence", problems[0])

    def test_unreadable_files_fail(self):
        self.assertIn("not 16-bit PCM", self.judge(lambda t: db(-6), width=1)[0])
        path = os.path.join(self.dir.name, "text.wav")
        with open(path, "w") as f:
            f.write("not a sound\n")
        self.assertIn("not a readable WAV file", CheckSound.check(path, 1.0)[0])
        self.assertIn("not a readable WAV file", CheckSound.check(os.path.join(self.dir.name, "none.wav"), 1.0)[0])


# A stand-in for the game: writes its result line and a recording into the Saved folder it is given.
FAKE_GAME = r'''
import math, os, struct, sys, wave
saved = next(a.split("=", 1)[1] for a in sys.argv if a.startswith("-SavedDir="))
level = float(sys.argv[1])
os.makedirs(os.path.join(saved, "Reel"), exist_ok=True)
open(os.path.join(saved, "Reel", "done.txt"), "w").write("done\n")
with wave.open(os.path.join(saved, "Reel", "audio.wav"), "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(level * 32767 * math.sin(i / 3.0))) * 2 for i in range(16000)))
'''


class WrapperJudgesSound(unittest.TestCase):
    def run_wrapper(self, level):
        with tempfile.TemporaryDirectory() as root:
            game = os.path.join(root, "game.py")
            with open(game, "w") as f:
                f.write(FAKE_GAME)
            done = subprocess.run([sys.executable, os.path.join(HERE, "RunSelfTest.py"), "--game", sys.executable,
                                   "--saved", os.path.join(root, "Saved"), "--result", "Reel/done.txt",
                                   "--expect-wav", "Reel/audio.wav", "1.5", "--", game, str(level)],
                                  capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_a_silent_recording_fails_the_run_and_a_sounding_one_passes(self):
        code, out = self.run_wrapper(0.0)
        self.assertEqual(code, 1, out)
        self.assertIn("SELF-TEST FAILED: Reel/audio.wav is silent", out)
        code, out = self.run_wrapper(0.3)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
