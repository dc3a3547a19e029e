#!/usr/bin/env python3
"""Judges a sound file a capture tool recorded.

A recording passes when it is a 16-bit PCM WAV file (what the engine writes) holding at least the
given seconds, and when it sounds: cut into half-second windows, at least a quarter of them have an
RMS of at least -50 dBFS over all channels. A recording of silence, or of a mix that sounded only
for a moment, fails; quiet passages between louder ones do not. Plain Python, nothing installed.

Usage: CheckSound.py --seconds S FILE...
"""
import argparse
import array
import math
import sys
import wave

WINDOW_SECONDS = 0.5
MIN_RMS = 10.0 ** (-50.0 / 20.0)   # share of full scale
MIN_SOUNDING_SHARE = 0.25


def window_levels(path):
    """(seconds, RMS of each window as a share of full scale); raises OSError, EOFError, wave.Error."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise wave.Error("%d-bit samples, not 16-bit PCM" % (8 * w.getsampwidth()))
        channels, rate, frames = w.getnchannels(), w.getframerate(), w.getnframes()
        step = max(1, int(rate * WINDOW_SECONDS))
        levels = []
        while True:
            data = w.readframes(step)
            if not data:
                break
            samples = array.array("h")
            samples.frombytes(data[:len(data) - len(data) % 2])
            if sys.byteorder == "big":
                samples.byteswap()
            if samples:
                levels.append(math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0)
    return frames / float(rate), levels


def check(path, seconds, name=None):
    """The problems of one recording (empty when it passes); name stands for the path in them."""
    name = name or path
    try:
        have, levels = window_levels(path)
    except (OSError, EOFError, wave.Error) as e:
        return ["%s is not a readable WAV file (%s)" % (name, e)]
    problems = []
    if have < float(seconds):
        problems.append("%s holds %.2f s of sound, less than %s" % (name, have, seconds))
    sounding = sum(1 for level in levels if level >= MIN_RMS)
    if levels and sounding < MIN_SOUNDING_SHARE * len(levels):
        loudest = max(levels)
        problems.append("%s is silent: %d of its %d half-second windows reach -50 dBFS (loudest %s)"
                        % (name, sounding, len(levels),
                           "%.1f dBFS" % (20.0 * math.log10(loudest)) if loudest > 0.0 else "digital silence"))
    elif not levels:
        problems.append("%s holds no samples" % name)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=0.0)
    parser.add_argument("files", nargs="+")
    opts = parser.parse_args()
    problems = [p for f in opts.files for p in check(f, opts.seconds)]
    for p in problems:
        print("SOUND FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
