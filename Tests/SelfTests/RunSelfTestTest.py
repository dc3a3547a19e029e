#!/usr/bin/env python3
"""The wrapper's counts: an exact count of passed checks, with speed checks kept out of every count."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# A stand-in for the game: writes the result lines it is given (one argument each) and exits with
# 1 when one of them is a FAIL, as the game does.
FAKE_GAME = r'''
import os, sys
saved = next(a.split("=", 1)[1] for a in sys.argv if a.startswith("-SavedDir="))
lines = [a for a in sys.argv[1:] if not a.startswith("-SavedDir=")]
os.makedirs(os.path.join(saved, "Test"), exist_ok=True)
with open(os.path.join(saved, "Test", "results.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
sys.exit(1 if any(l.startswith("FAIL") for l in lines) else 0)
'''

TIMED = "drawing is cheap"


def results(passed, timed=None):
    """Summary first, then `passed` plain PASS lines and the timed line ("PASS", "FAIL" or None)."""
    lines = ["PASS check %d" % i for i in range(passed)]
    if timed:
        lines.append("%s %s : 9.0 ms" % (timed, TIMED))
    ok = passed + (timed == "PASS")
    return ["%d passed, %d failed" % (ok, int(timed == "FAIL"))] + lines


class WrapperCounts(unittest.TestCase):
    def run_wrapper(self, lines, *judge):
        with tempfile.TemporaryDirectory() as root:
            game = os.path.join(root, "game.py")
            with open(game, "w") as f:
                f.write(FAKE_GAME)
            done = subprocess.run([sys.executable, os.path.join(HERE, "RunSelfTest.py"), "--game", sys.executable,
                                   "--saved", os.path.join(root, "Saved"), "--result", "Test/results.txt", *judge,
                                   "--", game, *lines], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_an_exact_count_fails_one_check_short_where_a_minimum_one_below_did_not(self):
        self.assertEqual(self.run_wrapper(results(39), "--passed", "39")[0], 0)
        code, out = self.run_wrapper(results(38), "--passed", "39")
        self.assertEqual(code, 1, out)
        self.assertIn("SELF-TEST FAILED: 38 passed, not 39", out)
        self.assertEqual(self.run_wrapper(results(38), "--min-passed", "38")[0], 0)
        code, out = self.run_wrapper(results(40), "--passed", "39")
        self.assertIn("SELF-TEST FAILED: 40 passed, not 39", out)

    def test_a_timed_check_counts_neither_way(self):
        judge = ("--passed", "18", "--timed-check", TIMED)
        for timed in ("PASS", "FAIL", None):
            code, out = self.run_wrapper(results(18, timed), *judge)
            self.assertEqual(code, 0, (timed, out))
        code, out = self.run_wrapper(results(17, "PASS"), *judge)
        self.assertEqual(code, 1, out)
        self.assertIn("17 passed, not 18", out)
        code, out = self.run_wrapper(results(17, "FAIL"), *judge)
        self.assertIn("17 passed, not 18", out)
        self.assertIn("SELF-TEST NOTE (speed, not judged): FAIL " + TIMED, out)

    def test_pass_lines_leave_the_timed_check_out(self):
        judge = ("--min-pass-lines", "18", "--timed-check", TIMED)
        self.assertEqual(self.run_wrapper(results(18, "FAIL")[1:], *judge)[0], 0)
        code, out = self.run_wrapper(results(17, "PASS")[1:], *judge)
        self.assertIn("17 PASS lines, fewer than 18", out)


if __name__ == "__main__":
    unittest.main()
