#!/usr/bin/env python3
"""Runs the game once for a self-test family and judges its result file.

The Saved folder is made fresh, seeded with a player's profile, slot, breakout record and settings,
and those must be byte for byte the same afterwards: a self-test keeps to its own files. The run
passes when the game exits 0 and the result file says so (its summary line, or its verdict lines).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import CheckPictures  # noqa: E402
import CheckSound  # noqa: E402

PLAYER_FILES = {
    "SaveGames/MorvekProfile.sav": b"player profile: must stay as it is\n",
    "SaveGames/MorvekSlot1.sav": b"player slot 1: must stay as it is\n",
    "SaveGames/MorvekBreakout.sav": b"player breakout record: must stay as it is\n",
    "Config/GameUserSettings.ini": b"[MorvekAudio]\nVoiceOption=1\n",
}
SUMMARY = re.compile(r"(\d+) passed, (\d+) failed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--saved", required=True, help="the run's own Saved folder, made fresh")
    parser.add_argument("--result", required=True, help="result file, relative to the Saved folder")
    parser.add_argument("--min-passed", type=int, help="the summary line must show 0 failed and at least this many passed")
    parser.add_argument("--passed", type=int, help="the summary line must show 0 failed and exactly this many passed")
    parser.add_argument("--min-pass-lines", type=int, help="at least this many PASS lines and no FAIL line")
    parser.add_argument("--timed-check", action="append", default=[],
                        help="a check that measures speed: its line is shown and counted neither as passed nor as failed")
    parser.add_argument("--expect-file", action="append", default=[], help="a file (relative to Saved) that must be written")
    parser.add_argument("--expect-lines", nargs=2, action="append", default=[], metavar=("FILE", "N"),
                        help="a file (relative to Saved) that must have exactly N lines")
    parser.add_argument("--expect-match", nargs=3, action="append", default=[], metavar=("FILE", "REGEX", "N"),
                        help="a file (relative to Saved) that must have exactly N lines matching REGEX")
    parser.add_argument("--expect-wav", nargs=2, action="append", default=[], metavar=("FILE", "SECONDS"),
                        help="a WAV file (relative to Saved) that must hold at least SECONDS and sound (CheckSound.py)")
    parser.add_argument("--picture", action="append", default=[],
                        help="a picture (relative to Saved) that must pass the picture rule (CheckPictures.py)")
    parser.add_argument("--picture-changes", nargs=2, action="append", default=[], metavar=("A", "B"),
                        help="two pictures (relative to Saved) that must differ in at least 1 %% of the grid")
    parser.add_argument("--picture-flat", nargs=2, action="append", default=[], metavar=("FILE", "RRGGBB"),
                        help="a picture (relative to Saved) meant to be one colour, such as a camera flash")
    parser.add_argument("--picture-lit", action="append", default=[],
                        help="a picture (relative to Saved) that must not be nearly black")
    parser.add_argument("--picture-holds", nargs=2, action="append", default=[], metavar=("FILE", "RRGGBB"),
                        help="a picture (relative to Saved) that must show a thing of that colour (a figure, the moon)")
    parser.add_argument("--seed", nargs=2, action="append", default=[], metavar=("FILE", "SOURCE"),
                        help="a file (relative to Saved) copied from SOURCE before the run")
    parser.add_argument("args", nargs=argparse.REMAINDER, help="the game's arguments, after --")
    opts = parser.parse_args()
    args = opts.args[1:] if opts.args[:1] == ["--"] else opts.args

    shutil.rmtree(opts.saved, ignore_errors=True)
    for rel, data in PLAYER_FILES.items():
        path = os.path.join(opts.saved, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    for rel, source in opts.seed:
        path = os.path.join(opts.saved, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(source, path)

    command = [opts.game] + args + ["-SavedDir=" + opts.saved]
    print("running:", " ".join(command), flush=True)
    status = subprocess.call(command)
    problems = []

    for rel, data in PLAYER_FILES.items():
        path = os.path.join(opts.saved, rel)
        if not os.path.isfile(path) or open(path, "rb").read() != data:
            problems.append("the player's %s was changed" % rel)

    result = os.path.join(opts.saved, opts.result)
    lines = []
    if os.path.isfile(result):
        with open(result, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        print("---- %s ----" % opts.result)
        print("\n".join(lines))
        print("----")
    else:
        problems.append("no result file %s" % opts.result)

    # Tests never judge on time: a speed check's line is reported and taken out of the counts, so
    # the counts asked for are the same whichever way it went.
    timed = [l for l in lines if l.startswith(("PASS", "FAIL")) and any(c in l for c in opts.timed_check)]
    timed_fails = [l for l in timed if l.startswith("FAIL")]
    timed_passes = len(timed) - len(timed_fails)
    for l in timed_fails:
        print("SELF-TEST NOTE (speed, not judged):", l)
    all_fails = [l for l in lines if l.startswith("FAIL")]
    # The game's status 1 follows its FAIL lines; when they are all speed checks it is not judged.
    if status != 0 and not (status == 1 and timed_fails and len(all_fails) == len(timed_fails)):
        problems.insert(0, "the game exited with %d" % status)
    if lines and (opts.min_passed is not None or opts.passed is not None):
        summary = next((m for m in (SUMMARY.search(l) for l in lines) if m), None)
        if not summary:
            problems.append("no summary line")
        else:
            passed, failed = int(summary.group(1)) - timed_passes, int(summary.group(2)) - len(timed_fails)
            if failed != 0:
                problems.append("%d failed" % failed)
            if opts.min_passed is not None and passed < opts.min_passed:
                problems.append("%d passed, fewer than %d" % (passed, opts.min_passed))
            if opts.passed is not None and passed != opts.passed:
                problems.append("%d passed, not %d" % (passed, opts.passed))
    if lines and opts.min_pass_lines is not None:
        passes = sum(1 for l in lines if l.startswith("PASS")) - timed_passes
        fails = sum(1 for l in lines if l.startswith("FAIL")) - len(timed_fails)
        if fails:
            problems.append("%d FAIL lines" % fails)
        if passes < opts.min_pass_lines:
            problems.append("%d PASS lines, fewer than %d" % (passes, opts.min_pass_lines))
    for rel in opts.expect_file:
        path = os.path.join(opts.saved, rel)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            problems.append("%s was not written" % rel)
    for rel, count in opts.expect_lines:
        path = os.path.join(opts.saved, rel)
        have = len(open(path, encoding="utf-8", errors="replace").read().splitlines()) if os.path.isfile(path) else -1
        if have != int(count):
            problems.append("%s has %d lines, not %s" % (rel, have, count))

    for rel, pattern, count in opts.expect_match:
        path = os.path.join(opts.saved, rel)
        text = open(path, encoding="utf-8", errors="replace").read().splitlines() if os.path.isfile(path) else []
        have = sum(1 for l in text if re.search(pattern, l))
        if have != int(count):
            problems.append("%s has %d lines matching %s, not %s" % (rel, have, pattern, count))

    for rel, seconds in opts.expect_wav:
        problems += CheckSound.check(os.path.join(opts.saved, rel), seconds, rel)

    if opts.picture or opts.picture_changes or opts.picture_flat or opts.picture_lit or opts.picture_holds:
        # The first size on the command line is the one the game takes.
        size = [None, None]
        for arg in args:
            for i, key in enumerate(("-ResX=", "-ResY=")):
                if arg.startswith(key) and size[i] is None:
                    size[i] = int(arg[len(key):])
        size = [size[0] or 640, size[1] or 360]
        in_saved = lambda rel: os.path.join(opts.saved, rel)
        problems += CheckPictures.check(size, [in_saved(r) for r in opts.picture],
                                        [(in_saved(a), in_saved(b)) for a, b in opts.picture_changes])
        problems += CheckPictures.check_flat(size, [(in_saved(f), c) for f, c in opts.picture_flat])
        problems += CheckPictures.check_content(size, [in_saved(f) for f in opts.picture_lit],
                                                [(in_saved(f), c) for f, c in opts.picture_holds])

    for p in problems:
        print("SELF-TEST FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
