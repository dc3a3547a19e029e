#!/usr/bin/env python3
"""Judges the pictures a capture tool wrote.

A picture passes when it is a PNG of the run's size with at least 16 colours on a 5-pixel grid;
with --changes, each named pair must also differ in at least 1 % of the grid's pixels (a picture
and its neighbour where the tool means them to show change). A --flat picture is one the tool means
to be a single colour (a camera flash or fade): the run's size, every grid pixel within 3 of it.
Two judgements of content: a --lit picture is not black (at least 15 % of the grid has a channel
of 32 or more), and a --holds picture shows a thing of that colour (at least 12 of its pixels, all
of them counted, within 32 of it in every channel: a small figure, not a stray pixel; "RRGGBB/N"
asks for N pixels, for a large figure whose colour a few pixels elsewhere share).
Plain-Python PNG reading (8-bit RGB or RGBA, not interlaced: what the engine writes), so the check
needs nothing installed.

Usage: CheckPictures.py --size 640x360 [--changes A.png B.png]... [--flat F.png RRGGBB]...
                        [--lit F.png]... [--holds F.png RRGGBB[/N]]... FILE...
"""
import argparse
import struct
import sys
import zlib

GRID = 5
MIN_COLOURS = 16
MIN_CHANGED_SHARE = 0.01
FLAT_TOLERANCE = 3
LIT_LEVEL = 32
MIN_LIT_SHARE = 0.15
HOLD_TOLERANCE = 32
MIN_HELD_PIXELS = 12


def read_png(path):
    """(width, height, rows of bytes per pixel-channel, channels); raises ValueError."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if not header:
        raise ValueError("no header")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or not channels or interlace:
        raise ValueError("unsupported PNG (depth %d, colour type %d, interlace %d)" % (depth, colour, interlace))
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, channels


def grid(picture):
    width, height, rows, channels = picture
    return [rows[y][x * channels:x * channels + 3] for y in range(0, height, GRID) for x in range(0, width, GRID)]


def check_flat(size, flats):
    """The problems of the (path, "RRGGBB") pictures meant to be that one colour at size."""
    problems = []
    for path, hexcolour in flats:
        want = bytes.fromhex(hexcolour)
        try:
            picture = read_png(path)
        except (OSError, ValueError, zlib.error) as error:
            problems.append("%s: %s" % (path, error))
            continue
        if (picture[0], picture[1]) != tuple(size):
            problems.append("%s: %dx%d, not %dx%d" % (path, picture[0], picture[1], size[0], size[1]))
        off = [p for p in grid(picture) if max(abs(a - b) for a, b in zip(p, want)) > FLAT_TOLERANCE]
        if off:
            problems.append("%s: %d grid pixels are not #%s (one is #%s)" % (path, len(off), hexcolour, off[0].hex()))
    return problems


def check_content(size, lit, holds):
    """The problems of the pictures meant to be lit (paths) and to hold a colour ((path, "RRGGBB"))."""
    problems, cache = [], {}
    for path in sorted(set(list(lit) + [p for p, _ in holds])):
        try:
            picture = read_png(path)
        except (OSError, ValueError, zlib.error) as error:
            problems.append("%s: %s" % (path, error))
            continue
        if (picture[0], picture[1]) != tuple(size):
            problems.append("%s: %dx%d, not %dx%d" % (path, picture[0], picture[1], size[0], size[1]))
        cache[path] = picture
    for path in lit:
        if path not in cache:
            continue
        pixels = grid(cache[path])
        share = sum(1 for p in pixels if max(p) >= LIT_LEVEL) / max(len(pixels), 1)
        if share < MIN_LIT_SHARE:
            problems.append("%s: nearly black, %.0f %% of the grid lit (%d or more), less than %.0f %%"
                            % (path, 100 * share, LIT_LEVEL, 100 * MIN_LIT_SHARE))
    for path, hexcolour in holds:
        if path not in cache:
            continue
        width, _, rows, channels = cache[path]
        hexcolour, _, wanted = hexcolour.partition("/")
        least = int(wanted) if wanted else MIN_HELD_PIXELS
        r, g, b = bytes.fromhex(hexcolour)
        t = HOLD_TOLERANCE
        held = sum(1 for row in rows for x in range(0, width * channels, channels)
                   if abs(row[x] - r) <= t and abs(row[x + 1] - g) <= t and abs(row[x + 2] - b) <= t)
        if held < least:
            problems.append("%s: %d pixels near #%s, fewer than %d" % (path, held, hexcolour, least))
    return problems


def check(size, files, changes):
    """The problems of the pictures (paths) and their changed pairs at size (width, height)."""
    problems, cache = [], {}

    def load(path):
        if path not in cache:
            try:
                cache[path] = read_png(path)
            except (OSError, ValueError, zlib.error) as error:
                cache[path] = None
                problems.append("%s: %s" % (path, error))
        return cache[path]

    for path in sorted(set(list(files) + [p for pair in changes for p in pair])):
        picture = load(path)
        if not picture:
            continue
        if (picture[0], picture[1]) != tuple(size):
            problems.append("%s: %dx%d, not %dx%d" % (path, picture[0], picture[1], size[0], size[1]))
        colours = len(set(grid(picture)))
        if colours < MIN_COLOURS:
            problems.append("%s: %d colours on the %d-pixel grid, fewer than %d" % (path, colours, GRID, MIN_COLOURS))
    for a, b in changes:
        pa, pb = load(a), load(b)
        if not pa or not pb or (pa[0], pa[1]) != (pb[0], pb[1]):
            continue
        ga, gb = grid(pa), grid(pb)
        changed = sum(1 for x, y in zip(ga, gb) if x != y) / max(len(ga), 1)
        if changed < MIN_CHANGED_SHARE:
            problems.append("%s and %s differ in %.2f %% of the grid, less than 1 %%" % (a, b, 100 * changed))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", required=True, help="WIDTHxHEIGHT every picture must have")
    parser.add_argument("--changes", nargs=2, action="append", default=[], metavar=("A", "B"))
    parser.add_argument("--flat", nargs=2, action="append", default=[], metavar=("F", "RRGGBB"))
    parser.add_argument("--lit", action="append", default=[], metavar="F")
    parser.add_argument("--holds", nargs=2, action="append", default=[], metavar=("F", "RRGGBB"))
    parser.add_argument("files", nargs="*")
    opts = parser.parse_args()
    size = [int(v) for v in opts.size.lower().split("x")]
    problems = check(size, opts.files, opts.changes) + check_flat(size, opts.flat) + check_content(size, opts.lit, opts.holds)
    for problem in problems:
        print("PICTURE CHECK FAILED: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
