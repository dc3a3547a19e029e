#!/usr/bin/env python3
"""Reference renders of the dream level's ground bands, and a checker for the game's own.

An independent model of the bands painter, written from its rules rather than from the game's
code: it reads Data/dream_ground_bands.json and the sheet pictures it names from a content folder,
paints a 480 x 270 window centred on a camera with every rounding step of the rules, and writes
8-bit RGBA PNGs (the bytes the game's loader turns into blue-green-red-alpha).

  ground_bands.py bake --content DIR [--content DIR ...] --out FOLDER
      writes ref_<name>_all.png for the five reference cameras into FOLDER. The self-test compares
      the game with the reviewed ones in SourceAssets/Dream/GroundBandsRef, painted again only on
      purpose (the build's MorvekBakeGroundBandsRef target) after a change was looked at.
  ground_bands.py verify --content DIR [...] FOLDER
      compares every cpp_X_Y.png and cpp_X_Y_bK.png in FOLDER with the model; exit 1 on any
      difference or when there is nothing to compare.
  ground_bands.py rules --bands FILE --out FOLDER
      a content root for the game's unit tests: FILE (a bands file that uses every end kind, link,
      cap, fade, piece and fill rule) as Data/gb_rules.json, patterned sheet pictures under
      Data/gb_rules/, and the model's renders of RULES_CASES as ref/cam_X_Y_L.png (L: -1 all
      bands, else that band alone), listed in cases.txt.

The first content folder holding Data/dream_ground_bands.json is used. Standard library only.
"""
import argparse
import json
import math
import os
import re
import struct
import sys
import zlib

WIDTH, HEIGHT = 480, 270

# The reference cameras (name, camera x, camera y), in dream pixels.
REF_FRAMES = [
    ("camp", 316, 303),
    ("waterfall", 708, 343),
    ("walljump", 2160, 425),
    ("rock", 3172, 329),
    ("camp_level", 316, 343),
]

BAYER = ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))
THRESHOLDS = (0.16875, 0.36875, 0.56875, 0.76875)

NONE, OUTER, INNER, JOIN, CINNER, COUTER, FADE, CUT = range(8)
END_NAMES = {"outer": OUTER, "inner": INNER, "join": JOIN, "cinner": CINNER, "couter": COUTER, "fade": FADE, "cut": CUT}


# ---------------------------------------------------------------------------------------------
# PNG in and out (8-bit, non-interlaced; what the content tools write).

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, pixels) with pixels packed as B | G << 8 | R << 16 | A << 24, or None."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, palette, trns = 8, [], None, None
    width = height = depth = ctype = interlace = 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or interlace != 0 or channels is None or width < 1 or height < 1:
        return None
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up_left = prev[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, prev[i], up_left)) & 255
        rows.append(line)
        prev = line
    pixels = []
    for line in rows:
        for x in range(width):
            p = line[x * channels:(x + 1) * channels]
            if ctype == 6:
                r, g, b, a = p
            elif ctype == 2:
                r, g, b, a = p[0], p[1], p[2], 255
            elif ctype == 0:
                r = g = b = p[0]
                a = 255
            elif ctype == 4:
                r = g = b = p[0]
                a = p[1]
            else:
                i = p[0]
                r, g, b = palette[3 * i:3 * i + 3]
                a = trns[i] if trns is not None and i < len(trns) else 255
            pixels.append(b | (g << 8) | (r << 16) | (a << 24))
    return width, height, pixels


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for v in pixels[y * width:(y + 1) * width]:
            raw += bytes(((v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------------------------
# The bands file.

class Picture:
    def __init__(self, width, height, pixels):
        self.w, self.h, self.px = width, height, pixels


def field(obj, key):
    """Case-insensitive member lookup; None when absent."""
    if not isinstance(obj, dict):
        return None
    if key in obj:
        return obj[key]
    low = key.lower()
    for k, v in obj.items():
        if k.lower() == low:
            return v
    return None


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def num(obj, key, default):
    v = field(obj, key)
    return float(v) if is_number(v) else float(default)


def rounded(obj, key, default):
    v = field(obj, key)
    return int(math.floor(float(v) + 0.5)) if is_number(v) else int(default)


def text(obj, key):
    v = field(obj, key)
    return v if isinstance(v, str) else ""


def end_kind(obj, key):
    return END_NAMES.get(text(obj, key).lower(), NONE)


def flip_blocks(pic):
    px = list(pic.px)
    for block in range(pic.h // 80):
        for r in range(80):
            src = (80 * block + 79 - r) * pic.w
            dst = (80 * block + r) * pic.w
            px[dst:dst + pic.w] = pic.px[src:src + pic.w]
    return Picture(pic.w, pic.h, px)


def fade_strips(pic, a, b):
    out = [0] * (4 * a * b)
    for r in range(min(b, pic.h)):
        for c in range(min(a, pic.w)):
            v = pic.px[r * pic.w + c]
            if (v >> 24) == 0:
                continue
            level = BAYER[r % 4][c % 4] / 16.0
            for k in range(4):
                if level < THRESHOLDS[k]:
                    out[r * 4 * a + k * a + c] = v
    return Picture(4 * a, b, out)


class Bands:
    def __init__(self):
        self.loaded = False
        self.sheets, self.bands, self.walls, self.order, self.rects = [], [], [], [], []


def load_bands(data_dir, file_name="dream_ground_bands.json"):
    d = Bands()
    try:
        with open(os.path.join(data_dir, file_name), encoding="utf-8") as f:
            root = json.load(f)
    except (OSError, ValueError):
        return d
    sheets = field(root, "sheets")
    if not isinstance(sheets, dict):
        return d
    for name, value in sheets.items():
        if not isinstance(value, dict):
            return d
        pics = []
        for key in ("floor", "wall", "pieces"):
            file_name = text(value, key)
            loaded = read_png(os.path.join(data_dir, file_name)) if file_name else None
            if loaded is None:
                return d
            pics.append(Picture(*loaded))
        ceiling = flip_blocks(pics[0])
        d.sheets.append({
            "name": name.lower(), "floor": pics[0], "wall": pics[1], "pieces": pics[2], "ceiling": ceiling,
            "floor_fade": fade_strips(pics[0], 192, 240), "ceiling_fade": fade_strips(ceiling, 192, 240),
            "wall_fade": fade_strips(pics[1], 160, 576), "dark": 0xFF000000,
        })
    failed = [False]

    def sheet_of(name):
        low = name.lower() if isinstance(name, str) else None
        for i, s in enumerate(d.sheets):
            if s["name"] == low:
                return i
        failed[0] = True
        return 0

    def link(obj, key):
        v = field(obj, key)
        if not isinstance(v, dict):
            return {"present": False, "under": False, "i": -1}
        return {"present": True, "under": field(v, "under") is True, "i": rounded(v, "i", -1)}

    for w in field(root, "walls") or []:
        x = num(w, "x", 0)
        d.walls.append({
            "face": num(w, "face", 1), "x": x, "wx": num(w, "wx", 0), "y0": num(w, "y0", 0), "y1": num(w, "y1", 0),
            "thick": num(w, "thick", 0), "lx_rest": num(w, "lx_rest", x), "endT": end_kind(w, "endT"),
            "endB": end_kind(w, "endB"), "mat": sheet_of(field(w, "mat")),
            "hT": link(w, "hT"), "hB": link(w, "hB"), "cT": link(w, "cT"), "cB": link(w, "cB"),
        })
    wall_count = len(d.walls)

    def surfaces(band_obj, key):
        out = []
        for s in field(band_obj, key) or []:
            floor = {
                "x0": num(s, "x0", 0), "x1": num(s, "x1", 0), "y": num(s, "y", 0), "floorY": num(s, "floorY", 0),
                "depth": num(s, "depth", 0), "md": num(s, "md", 160), "mat": sheet_of(field(s, "mat")),
                "endL": end_kind(s, "endL"), "endR": end_kind(s, "endR"),
                "vL": rounded(s, "vL", -1), "vR": rounded(s, "vR", -1),
                "blendL": field(s, "blendL") is True, "blendR": field(s, "blendR") is True,
            }
            for side in ("L", "R"):
                if not 0 <= floor["v" + side] < wall_count:
                    floor["v" + side] = -1
                    if floor["end" + side] in (OUTER, INNER):
                        floor["end" + side] = NONE
            out.append(floor)
        return out

    for b in field(root, "bands") or []:
        band = {
            "f": num(b, "f", 1), "top": num(b, "top", 0), "up": max(num(b, "up", 1), 0.001),
            "down": max(num(b, "down", 1), 0.001), "P": max(rounded(b, "P", 128), 1), "cw": rounded(b, "cw", 0),
            "bump": rounded(b, "bump", 0), "rows": rounded(b, "rows", 0), "inset": rounded(b, "inset", 0),
            "ext": rounded(b, "ext", 0), "ovB": rounded(b, "ovB", 0),
        }
        band["floors"] = surfaces(b, "floors")
        band["ceilings"] = surfaces(b, "ceilings")

        def valid(lk):
            count = len(band["ceilings"] if lk["under"] else band["floors"])
            return lk["present"] and 0 <= lk["i"] < count

        band["walls"] = []
        for entry in field(b, "walls") or []:
            if not is_number(entry):
                continue
            wi = int(entry)   # truncated toward zero
            if not 0 <= wi < wall_count:
                continue
            band["walls"].append(wi)
            w = d.walls[wi]
            if w["endT"] == OUTER and not valid(w["hT"]):
                w["endT"] = FADE
            if w["endT"] == CINNER and not valid(w["cT"]):
                w["endT"] = FADE
            if w["endB"] == INNER and not valid(w["hB"]):
                w["endB"] = CUT
            if w["endB"] == COUTER and not valid(w["cB"]):
                w["endB"] = CUT
        band["pieces"] = []
        for p in field(b, "pieces") or []:
            floor = rounded(p, "floor", -1)
            bb = field(p, "bb")
            if not 0 <= floor < len(band["floors"]) or not isinstance(bb, list) or len(bb) < 4:
                continue
            band["pieces"].append({
                "v": rounded(p, "v", 0), "x": num(p, "x", 0), "wx": num(p, "wx", 0), "mat": sheet_of(field(p, "mat")),
                "floor": floor, "bb": [int(v) if is_number(v) else 0 for v in bb[:4]],
            })
        d.bands.append(band)

    fill = field(root, "fill")
    if isinstance(fill, dict):
        dark = field(fill, "dark")
        if isinstance(dark, dict):
            for s in d.sheets:
                value = field(dark, s["name"])
                if isinstance(value, str) and len(value) >= 7:
                    rgb = int(value[1:7], 16)
                    s["dark"] = 0xFF000000 | rgb   # RRGGBB lands as blue low, red high
        for name in field(fill, "order") or []:
            d.order.append(sheet_of(name))
        for r in field(fill, "rects") or []:
            if isinstance(r, list) and len(r) >= 5:
                x, y, w, h = (int(v) if is_number(v) else 0 for v in r[:4])
                d.rects.append((x, y, w, h, sheet_of(r[4])))
    d.loaded = not failed[0] and len(d.sheets) > 0 and len(d.bands) > 0
    return d


# ---------------------------------------------------------------------------------------------
# The painter.

class Canvas:
    def __init__(self, left, top, width, height):
        self.left, self.top, self.w, self.h = left, top, width, height
        self.px = [0] * (width * height)

    def blend_rect(self, pic, sx, sy, w, h, dx, dy):
        sx, sy, w, h, dx, dy = int(sx), int(sy), int(w), int(h), int(dx), int(dy)
        # Clip the rectangle to the source picture and to the canvas.
        i0 = max(0, -sx, self.left - dx)
        i1 = min(w, pic.w - sx, self.left + self.w - dx)
        j0 = max(0, -sy, self.top - dy)
        j1 = min(h, pic.h - sy, self.top + self.h - dy)
        if i0 >= i1 or j0 >= j1:
            return
        src, dst = pic.px, self.px
        for j in range(j0, j1):
            s_row = (sy + j) * pic.w + sx
            d_row = (dy + j - self.top) * self.w + dx - self.left
            for i in range(i0, i1):
                s = src[s_row + i]
                a = s >> 24
                if a == 0:
                    continue
                if a == 255:
                    dst[d_row + i] = s
                    continue
                d = dst[d_row + i]
                k = 256 - a - (1 if a >= 128 else 0)
                out = 0
                for shift in (0, 8, 16):
                    t = ((s >> shift) & 255) * a + 128
                    c = ((t + (t >> 8)) >> 8) + ((((d >> shift) & 255) * k) >> 8)
                    out |= min(255, c) << shift
                out |= min(255, a + (((d >> 24) * k) >> 8)) << 24
                dst[d_row + i] = out

    def fill_rect(self, x, y, w, h, colour):
        x0, x1 = max(x, self.left), min(x + w, self.left + self.w)
        y0, y1 = max(y, self.top), min(y + h, self.top + self.h)
        for yy in range(y0, y1):
            row = (yy - self.top) * self.w - self.left
            for xx in range(x0, x1):
                self.px[row + xx] = colour


def tile_across(cv, pic, base, sy, anchor, period, a, b, dy, height):
    for k in range(math.floor((a - anchor) / period), math.floor((b - anchor - 0.001) / period) + 1):
        s = anchor + k * period
        x0 = max(s, a)
        n = math.floor(min(s + period, b) - x0 + 0.5)
        if n > 0:
            cv.blend_rect(pic, base + math.floor(x0 - s + 0.5), sy, n, height, x0, dy)


def tile_down(cv, pic, sx, base, anchor, period, a, b, dx, width):
    for k in range(math.floor((a - anchor) / period), math.floor((b - anchor - 0.001) / period) + 1):
        s = anchor + k * period
        y0 = max(s, a)
        n = math.floor(min(s + period, b) - y0 + 0.5)
        if n > 0:
            cv.blend_rect(pic, sx, base + math.floor(y0 - s + 0.5), width, n, dx, y0)


def quarters(a, b, fade_in):
    q = [math.floor(i * (b - a) / 4 + 0.5) + a for i in range(5)]
    for i in range(4):
        if q[i + 1] > q[i]:
            yield q[i], q[i + 1], (i if fade_in else 3 - i)


def anchors(band, cam_x, cam_y):
    """The band's horizontal and vertical anchors U and F."""
    D = band["f"] - 1.0
    return math.floor(0.5 - D * cam_x), math.floor(0.5 - D * cam_y)


def wall_at(w, band, cam_x):
    """A listed wall's x: its parallax shift eases toward "up" (open side) or "down" pixels."""
    sh = (w["wx"] - cam_x) * (band["f"] - 1.0) * w["face"]
    s = band["up"] if sh >= 0 else band["down"]
    return math.floor(math.tanh(sh / s) * s * w["face"] + w["x"] + 0.5)


def surface_at(s, band, cam_y, ceiling):
    """A floor's (ceiling's) drawn line y'."""
    g = (s["floorY"] - cam_y) * (band["f"] - 1.0)
    if ceiling:
        lim = band["up"] if g > 0 else band["down"]
    else:
        lim = band["down"] if g >= 0 else band["up"]
    return math.floor(math.tanh(g / lim) * lim + s["y"] + 0.5)


def draw(d, cam_x, cam_y, left, top, width, height, layer=-1):
    """The window's pixels (B | G << 8 | R << 16 | A << 24), row-major."""
    if width < 1 or height < 1:
        return []
    cv = Canvas(left, top, width, height)
    if not d.loaded:
        return cv.px
    L, T, R, B = left - 2, top - 2, left + width + 2, top + height + 2
    wall_x = [w["lx_rest"] for w in d.walls]
    last = len(d.bands) - 1
    for j, band in enumerate(d.bands):
        if layer >= 0 and j != layer:
            continue
        D = band["f"] - 1.0
        U, F = anchors(band, cam_x, cam_y)
        P, cw, rows = band["P"], band["cw"], band["rows"]

        def snap_x(v):
            return math.floor(v - U + 0.5) + U

        def snap_y(v):
            return math.floor(v - F + 0.5) + F

        for wi in band["walls"]:
            wall_x[wi] = wall_at(d.walls[wi], band, cam_x)

        def surface_table(surfaces, ceiling):
            return [{"y": surface_at(s, band, cam_y, ceiling), "left": 0, "right": 0, "lo": 0.0, "hi": 0.0}
                    for s in surfaces]

        floor_table = surface_table(band["floors"], False)
        ceiling_table = surface_table(band["ceilings"], True)

        if j == last:
            for sheet in d.order:
                for (x, y, w, h, rs) in d.rects:
                    if rs == sheet:
                        cv.fill_rect(x, y, w, h, d.sheets[sheet]["dark"])

        def end_x(s, side):
            kind, v = s["end" + side], s["v" + side]
            out = -1 if side == "L" else 1
            if kind == OUTER:
                return snap_x(wall_x[v])
            if kind == INNER:
                return snap_x(wall_x[v] + out * band["ext"])
            x = s["x0"] if side == "L" else s["x1"]
            if kind == JOIN:
                return snap_x(x + (x - cam_x) * D) + (6 * out if s["blend" + side] else 0)
            if v >= 0:
                return snap_x(wall_x[v])
            if side == "L":
                return snap_x(max(x + band["inset"] + (x - cam_x) * D, x))
            return snap_x(min(x - band["inset"] + (x - cam_x) * D, x))

        def draw_surfaces(surfaces, table, ceiling):
            for s, e in zip(surfaces, table):
                if s["x0"] - 140 > R or s["x1"] + 140 < L:
                    continue
                yp = e["y"]
                if ceiling:
                    depth = yp - s["y"] + s["depth"] - 2
                    lim = 1e9 if s["md"] >= 160 else yp - s["y"] + s["md"] / 2
                else:
                    depth = s["y"] + s["depth"] - 2 - yp
                    lim = 1e9 if s["md"] >= 160 else s["md"] / 2 + s["y"] - yp
                h = min(rows + 12, math.floor(min(lim, depth)) + 12)
                if h < 16:
                    continue
                if ceiling:
                    top_y, row = yp + 12 - h, 80 * j + 80 - h
                else:
                    top_y, row = yp - 12, 80 * j
                if top_y > B or top_y + h < T:
                    continue
                lft, rgt = end_x(s, "L"), end_x(s, "R")
                if rgt - lft < 4:
                    continue
                e["left"], e["right"] = lft, rgt
                if not ceiling:
                    kl, kr = s["endL"], s["endR"]
                    e["lo"] = (lft + 1.3 * cw if kl == OUTER else wall_x[s["vL"]] + band["bump"] + 3 if kl == INNER
                               else lft + cw - 2 if kl == NONE else -1e9)
                    e["hi"] = (rgt - 1.3 * cw if kr == OUTER else wall_x[s["vR"]] - band["bump"] - 3 if kr == INNER
                               else rgt - cw + 2 if kr == NONE else 1e9)
                if lft > R or rgt < L:
                    continue
                sheet = d.sheets[s["mat"]]
                pic = sheet["ceiling" if ceiling else "floor"]
                fades = sheet["ceiling_fade" if ceiling else "floor_fade"]
                fade_l = s["endL"] == INNER or s["blendL"]
                fade_r = s["endR"] == INNER
                if s["endL"] == NONE:
                    lm = lft + cw - 1
                elif fade_l:
                    lm = min(lft + 12, rgt)
                else:
                    lm = lft
                if s["endR"] == NONE:
                    rm = rgt - cw + 1
                elif fade_r:
                    rm = max(rgt - 12, lm)
                else:
                    rm = rgt
                a, b = max(L - 1, lm), min(R + 1, rm)
                if a < b:
                    tile_across(cv, pic, 0, row, U, P, a, b, top_y, h)
                if fade_l and lm > lft:
                    for qa, qb, copy in quarters(lft, lm, True):
                        tile_across(cv, fades, 192 * copy, row, U, P, qa, qb, top_y, h)
                if fade_r and rm < rgt:
                    for qa, qb, copy in quarters(rm, rgt, False):
                        tile_across(cv, fades, 192 * copy, row, U, P, qa, qb, top_y, h)
                if s["endL"] == NONE and lft + cw > L:
                    cv.blend_rect(pic, 192, row, cw, h, lft, top_y)
                if s["endR"] == NONE and rgt - cw < R:
                    cv.blend_rect(pic, 384, row, cw, h, rgt - cw, top_y)

        draw_surfaces(band["floors"], floor_table, False)

        margin = D * 260 + 32
        for p in band["pieces"]:
            if p["wx"] < L - margin:
                continue
            if p["wx"] > R + margin:
                break
            e = floor_table[p["floor"]]
            if e["right"] == 0:
                continue
            sx, sy, w, h = p["bb"]
            x = snap_x((p["x"] + sx) + (p["x"] + sx - cam_x) * D)
            if not (e["lo"] <= x and x + w <= e["hi"] and x <= R and x + w >= L):
                continue
            y = sy + e["y"] - 31
            if y > B or y + h < T:
                continue
            cv.blend_rect(d.sheets[p["mat"]]["pieces"], 32 * p["v"] + sx, 36 * j + sy, w, h, x, y)

        draw_surfaces(band["ceilings"], ceiling_table, True)

        c2 = math.floor((cw + 1) / 2)

        def linked_y(lk):
            return (ceiling_table if lk["under"] else floor_table)[lk["i"]]["y"]

        for wi in band["walls"]:
            w = d.walls[wi]
            x = wall_x[wi]
            if w["x"] - 100 > R or w["x"] + 100 < L or w["y0"] - 60 > B or w["y1"] + 60 < T:
                continue
            if w["endT"] == OUTER:
                top_y = snap_y(c2 + linked_y(w["hT"]))
            elif w["endT"] == CINNER:
                top_y = snap_y(linked_y(w["cT"]) - band["ovB"])
            else:
                top_y = snap_y(w["y0"])
            if w["endB"] == INNER:
                bottom = snap_y(band["ovB"] + linked_y(w["hB"]))
            elif w["endB"] == COUTER:
                bottom = snap_y(linked_y(w["cB"]) - c2)
            else:
                bottom = math.floor(w["y1"] - 2 - F) + F
            if bottom - top_y < 4 or top_y > B or bottom < T:
                continue
            dd = w["wx"] - x if w["face"] > 0 else x - w["wx"]
            wd = min(math.floor(w["thick"] - 2 - dd + band["top"]) + 12, rows + 12)
            if wd < 16:
                continue
            if w["face"] > 0:
                src_x, dst_x = 160 - wd, x + 12 - wd
            else:
                src_x, dst_x = 0, x - 12
            capped = w["endB"] in (INNER, COUTER)
            cap = min(math.floor((bottom - top_y) / 2), 12) if capped else min(bottom - top_y, 12)
            q = top_y + cap
            r = bottom - cap if capped else bottom
            sheet = d.sheets[w["mat"]]
            a, b = max(T - 1, q), min(B + 1, r)
            if a < b:
                tile_down(cv, sheet["wall"], src_x, 192 * j, F, P, a, b, dst_x, wd)
            if q > top_y:
                for qa, qb, copy in quarters(top_y, q, True):
                    tile_down(cv, sheet["wall_fade"], src_x + 160 * copy, 192 * j, F, P, qa, qb, dst_x, wd)
            if capped and bottom > r:
                for qa, qb, copy in quarters(r, bottom, False):
                    tile_down(cv, sheet["wall_fade"], src_x + 160 * copy, 192 * j, F, P, qa, qb, dst_x, wd)

        for surfaces, table, ceiling in ((band["floors"], floor_table, False), (band["ceilings"], ceiling_table, True)):
            for s, e in zip(surfaces, table):
                if e["right"] == 0:
                    continue
                sheet = d.sheets[s["mat"]]
                pic = sheet["ceiling" if ceiling else "floor"]
                for side in ("R", "L"):
                    if s["end" + side] != OUTER:
                        continue
                    w = d.walls[s["v" + side]]
                    yp = e["y"]
                    if ceiling:
                        t = (min(math.floor(yp + 12 - w["y0"] - 2), 3 * cw + 12) if w["endT"] == FADE
                             else min(3 * cw + 12, 80))
                    else:
                        t = (min(math.floor(w["y1"] - 2 - (yp - 12)), 3 * cw + 12) if w["endB"] == CUT
                             else min(3 * cw + 12, 80))
                    if t < 12:
                        continue
                    top_y = yp + 12 - t if ceiling else yp - 12
                    ex = e["right"] if side == "R" else e["left"]
                    if ex - 3 * cw > R or ex + 3 * cw < L or top_y > B or top_y + t < T:
                        continue
                    row = 80 * j + 80 - t if ceiling else 80 * j
                    if side == "R":
                        cv.blend_rect(pic, 624 - 2 * cw, row, 3 * cw, t, ex - 2 * cw, top_y)
                    else:
                        cv.blend_rect(pic, 816 - cw, row, 3 * cw, t, ex - cw, top_y)

    px = cv.px
    for i, v in enumerate(px):
        a = v >> 24
        if 0 < a < 255:
            out = v & 0xFF000000
            for shift in (0, 8, 16):
                out |= min(255, (((v >> shift) & 255) * 255 + a // 2) // a) << shift
            px[i] = out
    return px


def draw_frame(d, cam_x, cam_y, layer=-1):
    return draw(d, cam_x, cam_y, cam_x - WIDTH // 2, cam_y - HEIGHT // 2, WIDTH, HEIGHT, layer)


# ---------------------------------------------------------------------------------------------
# The rules fixture.

# (camera x, camera y, layer) rendered from the rules file.
RULES_CASES = [(300, 200, -1), (300, 200, 0), (300, 200, 1), (300, 200, 2), (300, 200, 3),
               (250, 160, -1), (380, 260, -1), (150, 300, -1), (520, 120, -1)]


def pattern_picture(width, height, seed):
    """A busy picture: opaque colours with some translucent and some empty pixels, so every blend
    branch and every dither copy shows."""
    px = []
    for y in range(height):
        for x in range(width):
            h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
            h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
            h ^= h >> 16
            kind = h & 15
            a = 0 if kind == 0 else 128 if kind == 1 else 37 + (h >> 24) % 200 if kind < 5 else 255
            px.append((a << 24) | ((h >> 4) & 0xFFFFFF))
    return px


def write_rules(bands_file, out):
    data = os.path.join(out, "Data")
    os.makedirs(os.path.join(data, "gb_rules"), exist_ok=True)
    with open(bands_file, encoding="utf-8") as f:
        text_in = f.read()
    with open(os.path.join(data, "gb_rules.json"), "w", encoding="utf-8") as f:
        f.write(text_in)
    for seed, sheet in ((1, "rock"), (2, "moss")):
        for kind, (w, h) in (("floor", (1000, 320)), ("wall", (160, 768)), ("pieces", (128, 144))):
            path = os.path.join(data, "gb_rules", "%s_%s.png" % (sheet, kind))
            write_png(path, w, h, pattern_picture(w, h, seed * 10 + len(kind)))
    bands = load_bands(data, "gb_rules.json")
    if not bands.loaded:
        print("ground_bands.py: %s does not load" % bands_file, file=sys.stderr)
        return 1
    lines = []
    for cx, cy, layer in RULES_CASES:
        name = "ref/cam_%d_%d_%d.png" % (cx, cy, layer)
        write_png(os.path.join(out, name), WIDTH, HEIGHT, draw_frame(bands, cx, cy, layer))
        lines.append("%d %d %d %s\n" % (cx, cy, layer, name))
    with open(os.path.join(out, "cases.txt"), "w", encoding="utf-8") as f:
        f.writelines(lines)
    return 0


# ---------------------------------------------------------------------------------------------

def find_data(contents):
    for c in contents:
        data = os.path.join(c, "Data")
        if os.path.isfile(os.path.join(data, "dream_ground_bands.json")):
            return data
    return None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="mode", required=True)
    bake = sub.add_parser("bake")
    bake.add_argument("--content", action="append", required=True)
    bake.add_argument("--out", required=True)
    verify = sub.add_parser("verify")
    verify.add_argument("--content", action="append", required=True)
    verify.add_argument("folder")
    rules = sub.add_parser("rules")
    rules.add_argument("--bands", required=True)
    rules.add_argument("--out", required=True)
    args = parser.parse_args(argv)

    if args.mode == "rules":
        return write_rules(args.bands, args.out)
    data_dir = find_data(args.content)
    if data_dir is None:
        print("ground_bands.py: no Data/dream_ground_bands.json under %s" % ", ".join(args.content), file=sys.stderr)
        return 1
    bands = load_bands(data_dir)
    if not bands.loaded:
        print("ground_bands.py: %s/dream_ground_bands.json does not load" % data_dir, file=sys.stderr)
        return 1

    if args.mode == "bake":
        for name, cx, cy in REF_FRAMES:
            write_png(os.path.join(args.out, "ref_%s_all.png" % name), WIDTH, HEIGHT, draw_frame(bands, cx, cy))
        return 0

    pattern = re.compile(r"^cpp_(-?\d+)_(-?\d+)(?:_b(\d+))?\.png$")
    checked = failed = 0
    for file_name in sorted(os.listdir(args.folder)):
        m = pattern.match(file_name)
        if not m:
            continue
        cx, cy = int(m.group(1)), int(m.group(2))
        layer = int(m.group(3)) if m.group(3) is not None else -1
        got = read_png(os.path.join(args.folder, file_name))
        want = draw_frame(bands, cx, cy, layer)
        checked += 1
        if got is None or got[0] != WIDTH or got[1] != HEIGHT:
            failed += 1
            print("FAIL %s: not a %d x %d picture" % (file_name, WIDTH, HEIGHT))
            continue
        band_px = sum(1 for g, w in zip(got[2], want) if (g >> 24) or (w >> 24))
        differ = sum(1 for g, w in zip(got[2], want) if g != w)
        failed += 1 if differ else 0
        print("%s %s: %d band pixels, %d differ" % ("FAIL" if differ else "PASS", file_name, band_px, differ))
    print("verify: %d pictures, %d differ" % (checked, failed))
    return 0 if checked and not failed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
