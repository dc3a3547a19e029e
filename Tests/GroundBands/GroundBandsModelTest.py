#!/usr/bin/env python3
"""The ground bands' reference model (Tools/scripts/ground_bands.py) against the painter's worked
values, so the renders it bakes stand on the rules and not only on agreeing with the game."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tools", "scripts"))
import ground_bands as gb  # noqa: E402


def band(**values):
    b = {"f": 1.0, "top": 0.0, "up": 1.0, "down": 1.0, "P": 128, "cw": 0, "bump": 0, "rows": 100, "inset": 0, "ext": 0,
         "ovB": 0, "floors": [], "ceilings": [], "walls": [], "pieces": []}
    b.update(values)
    return b


def one_sheet(floor_pixel):
    pic = gb.Picture(900, 240, [floor_pixel] * (900 * 240))
    empty = gb.Picture(160, 576, [0] * (160 * 576))
    return {"name": "rock", "floor": pic, "ceiling": gb.flip_blocks(pic), "wall": empty,
            "pieces": gb.Picture(32, 36, [0] * (32 * 36)), "floor_fade": gb.fade_strips(pic, 192, 240),
            "ceiling_fade": gb.fade_strips(pic, 192, 240), "wall_fade": gb.fade_strips(empty, 160, 576), "dark": 0xFF000000}


def joined_floor(x0, x1, y, floor_y):
    return {"x0": x0, "x1": x1, "y": y, "floorY": floor_y, "depth": 100.0, "md": 160.0, "mat": 0, "endL": gb.JOIN,
            "endR": gb.JOIN, "vL": -1, "vR": -1, "blendL": False, "blendR": False}


class WorkedValues(unittest.TestCase):
    def test_anchors_and_shifts(self):
        b = band(f=1.12, up=8.0, down=8.0)
        self.assertEqual(gb.anchors(b, 100, 100), (-12, -12))
        wall = {"face": 1.0, "x": 200.0, "wx": 250.0}
        self.assertEqual(gb.wall_at(wall, b, 100), 208)          # shift 7.82, at most 8
        self.assertEqual(gb.wall_at(wall, b, 250), 200)          # at its wx it rests
        b = band(f=1.12, up=4.0, down=6.0)
        floor = {"y": 310.0, "floorY": 300.0}
        cases = [(100, False, 316), (400, False, 306), (300, False, 310), (100, True, 314), (400, True, 304)]
        for cam_y, ceiling, want in cases:
            with self.subTest(cam_y=cam_y, ceiling=ceiling):
                self.assertEqual(gb.surface_at(floor, b, cam_y, ceiling), want)

    def test_blend_and_straight_alpha(self):
        d = gb.Bands()
        d.loaded = True
        half_red = 200 << 16 | 128 << 24
        for pixel, want in ((half_red, 199 << 16 | 128 << 24), (0xFF123456, 0xFF123456)):
            with self.subTest(pixel=hex(pixel)):
                d.sheets = [one_sheet(pixel)]
                d.bands = [band(f=1.0, floors=[joined_floor(0, 400, 100, 100)])]
                px = gb.draw(d, 0, 0, 0, 0, 64, 128)
                self.assertEqual(px[100 * 64 + 10], want)
                self.assertEqual(px[10 * 64 + 10], 0)            # above the slab

    def test_the_middle_texture_moves_with_the_band(self):
        marker, grey = 0xFFFF0000, 0xFF5A5A5A
        d = gb.Bands()
        d.loaded = True
        d.sheets = [one_sheet(grey)]
        d.sheets[0]["floor"].px = [marker if i % 900 == 0 else grey for i in range(900 * 240)]
        d.bands = [band(f=1.12, up=8.0, down=8.0, floors=[joined_floor(-1000, 1000, 100, 100)])]
        px = gb.draw(d, 100, 100, -200, 50, 400, 100)
        row = [px[50 * 400 + x] for x in range(400)]
        columns = [x - 200 for x, v in enumerate(row) if v == marker]
        self.assertEqual(columns, [-140, -12, 116])            # U + 128 k

    def test_fade_copies_and_ceiling_blocks(self):
        pic = gb.Picture(8, 8, [0xFF000001] * 64)
        strips = gb.fade_strips(pic, 4, 4)
        kept = [sum(1 for r in range(4) for c in range(4) if strips.px[r * 16 + k * 4 + c]) for k in range(4)]
        self.assertEqual(kept, [3, 6, 10, 13])
        tall = gb.Picture(1, 200, list(range(200)))
        flipped = gb.flip_blocks(tall).px
        self.assertEqual((flipped[0], flipped[79], flipped[80], flipped[159]), (79, 0, 159, 80))
        self.assertEqual(flipped[160:], list(range(160, 200)))

    def test_unloaded_and_empty_windows(self):
        self.assertEqual(gb.draw(gb.Bands(), 0, 0, 0, 0, 3, 2), [0] * 6)
        self.assertEqual(gb.draw(gb.Bands(), 0, 0, 0, 0, 0, 2), [])


class PngRoundTrip(unittest.TestCase):
    def test_written_pictures_read_back(self):
        pixels = [0, 0xFF102030, 0x80FFFFFF, 0x01020304, 0xFEFDFCFB, 0xFF000000]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "p.png")
            gb.write_png(path, 3, 2, pixels)
            self.assertEqual(gb.read_png(path), (3, 2, pixels))
            with open(path, "wb") as f:
                f.write(b"not a picture")
            self.assertIsNone(gb.read_png(path))


if __name__ == "__main__":
    unittest.main()
