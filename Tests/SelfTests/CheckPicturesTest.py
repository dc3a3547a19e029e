#!/usr/bin/env python3
"""The picture content rules on small pictures made here: a night picture with a few lights is
nearly black and a lit one is not; a figure of a colour is found only from its twelfth pixel (or
the number asked for), and a colour a few stray pixels share does not count as the figure."""

import os
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import CheckPictures  # noqa: E402

SIZE = (40, 30)


def write_png(path, colour_at):
    """An RGB PNG of SIZE whose pixel (x, y) is colour_at(x, y), three bytes."""
    width, height = SIZE
    raw = b"".join(b"\x00" + b"".join(colour_at(x, y) for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


NIGHT = bytes.fromhex("0b0414")
LAMP = bytes.fromhex("f0a040")
DRESS = bytes.fromhex("50157f")


class ContentRules(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def picture(self, name, colour_at):
        path = os.path.join(self.dir.name, name + ".png")
        write_png(path, colour_at)
        return path

    def test_a_night_with_a_few_lamps_is_nearly_black_and_a_lit_view_is_not(self):
        # A block of lamps on a quarter of the top rows: 2 of the 48 grid pixels, far under 15 %.
        lamps = self.picture("lamps", lambda x, y: LAMP if y < 5 and x < 10 else NIGHT)
        lit = self.picture("lit", lambda x, y: LAMP if y < 10 else NIGHT)
        problems = CheckPictures.check_content(SIZE, [lamps, lit], [])
        self.assertEqual(len(problems), 1)
        self.assertIn("lamps.png: nearly black", problems[0])

    def test_a_figure_counts_from_its_twelfth_pixel_or_the_number_asked_for(self):
        cases = [  # pixels of the figure, colour asked for, passes
            (11, "50157f", False),
            (12, "50157f", True),
            (12, "6a2496", True),   # the same dress lit brighter, within 32 in every channel
            (12, "2e0e21", False),  # the dress in deep shade is another colour
            (40, "50157f/300", False),
            (300, "50157f/300", True),
        ]
        for pixels, colour, passes in cases:
            with self.subTest(pixels=pixels, colour=colour):
                path = self.picture("figure", lambda x, y: DRESS if y * SIZE[0] + x < pixels else NIGHT)
                problems = CheckPictures.check_content(SIZE, [], [(path, colour)])
                self.assertEqual(problems == [], passes, problems)

    def test_a_picture_of_another_size_or_none_is_a_problem(self):
        missing = os.path.join(self.dir.name, "none.png")
        path = self.picture("small", lambda x, y: LAMP)
        self.assertIn("none.png", CheckPictures.check_content(SIZE, [missing], [])[0])
        self.assertIn("40x30, not 80x60", CheckPictures.check_content((80, 60), [path], [])[0])


if __name__ == "__main__":
    unittest.main()
