#!/usr/bin/env python3
"""Writes the boss's 2D sprite: the pixel map Content/Art/PixelMaps/boss_sprite.txt (drawn into
sheets by Tools/PixelArt at build time) and Content/Data/boss_sprite_frames.json (where each
frame's picture lies and her front axe and hand in it). A frame is a pose: the parts below are
stamped at the joint angles of the pose. Rerun after changing a part or a pose:

    python3 Tools/scripts/boss_sprite_art.py
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
MAP = os.path.join(ROOT, "Content/Art/PixelMaps/boss_sprite.txt")
FRAMES = os.path.join(ROOT, "Content/Data/boss_sprite_frames.json")

CELL_W, CELL_H = 112, 120          # body cells
COLUMNS = 8
CANVAS_ANCHOR = (162, 238)         # her feet in the nominal 352 x 256 frame canvas

COLOURS = """
color k 1a1020
color D 3c1a52
color d 5e2c80
color p 8a4aa8
color s f2d2b8
color S c89a84
color h a82030
color H d44850
color e 1a1020
color g c8901c
color G f0c850
color w 5a3c22
color u 2e7a6c
color U 58b09a
color r c02040
color c 7a2418
color C b04a2a
color o f08a50
color z 00000000
"""

PARTS = """
part skirt 9 0
......kkkkkk......
.....kdddddDk.....
.....kdddddDk.....
....kddddddDDk....
....kdddpddDDk....
....kddddddDDk....
...kdddpdddDDDk...
...kddddddddDDk...
...kdddpddddDDk...
..kddddddddddDDk..
..kdddpdddddDDDk..
..kddddddddddDDk..
.kdddpddddddDDDDk.
.kddddddddddddDDk.
.kddpdddddddddDDk.
kdddddddddddddDDDk
kddpddddddddddDDDk
kddddddddddddddDDk
kddpddddddddddDDDk
kdddddddddddddDDDk
krrrrrrrrrrrrrrrrk
kkkkkkkkkkkkkkkkkk

part torso 7 19
...kkkkkkkk...
..kddddddddk..
.kdddddddddDk.
.kddrrddddDDk.
kdddrrdddDDDDk
kddddddddDDDDk
kdddddddddDDDk
kddddddddDDDk.
.kdddddddDDDk.
.kddddddDDDk..
..kdddddDDk...
..kdddddDDk...
..kddddDDDk...
..krrrrrrrk...
..kdddddDDk...
..kdddddDDk...
...kddddDk....
...kddddDk....
...kkkkkkk....

part head 6 14
...kkkkkk...
..khhhhhhkk.
.khhHHhhhhhk
khhHhhssssshk
khhhhsssssek
khhhhsssssskk
khhhhssssssk
khhhhsSsssk.
.khhhhsSssk.
.khhhhhSSk..
..khhhkkk...
...khhk.....
....ksk.....
....ksk.....
....kk......

part hat 18 9
......kkkkkkkkkkkkkk......
...kkkUUUUUUUUUUUUUUkkk...
.kkUUUUUUUUUUUUUUUUUUUUkk.
kUUUUUUUuuuUUUUUuuuUUUUUUk
kuuUUUUuuuuuUUUuuuuuUUUuuk
kkuuuuuuuuuuuuuuuuuuuuuukk
..kkkkkkrrrrrrrrrrkkkkkk..
........krrrrrrrrk........
.........kkkkkkkk.........
............kk............

part arm 2 1
.kkk.
kdddk
kdddk
kddDk
kddDk
kddDk
kpdDk
kddDk
kddDk
kdddk
kssSk
kssSk
kssSk
kssSk
.kkk.

part axe 2 1
.kk.
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwk
kwwkkkkkk.
kwwkgGGGGkk
kwwkgGGGGGGk
kwwkgGGGGGGk
kwwkggGGGGGk
kwwkgggGGGGk
kwwkgggggGGk
kwwkgggggkk.
kwwkkkkkk...
.kk.........

part shoe 2 2
.kkkk..
kkeeekk
keeeeek
kkkkkkk

part spinaxe 12 12
.....kkkk...............
....kGGGGk..............
...kGGGGGGk.............
...kgGGGGGkk............
...kggGGGGkwk...........
....kgggggkwwk..........
.....kkkkk.kwwk.........
............kwwk........
.............kwwk.......
..............kwwk......
...............kwwk.....
................kwwk....
.................kwwk...
..................kwk...
...................kk...

part thigh 4 5
...kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...
..kCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCk..
.kCCoCCCCCCCCCCoCCCCCCCCCCCCCoCCCCCCCCCCCCCoCCCCCCCCCCCk.
kcCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCk
kcccCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCccck
kccccccccccccccccccccccccccccccccccccccccccccccccccccccccck
.kcccccccccccccccccccccccccccccccccccccccccccccccccccccck.
..kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..

part shin 4 4
...kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk....
..kCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCkk..
.kCCoCCCCCCCCCoCCCCCCCCCCCoCCCCCCCCCCCCoCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCkk.
kcCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCk
kccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk
.kccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccckk..
..kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk....
"""


def rot(x, y, deg):
    a = math.radians(deg)
    return x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)


def pose(**kw):
    p = dict(x=0.0, y=0.0, lean=0.0, squash=1.0, tilt=0.0, front=15.0, back=8.0, front_axe=None, back_axe=None,
             axes=True, axe_f=True, axe_b=True, hat=True, step=0.0, head=0.0, anchor=(52, 112))
    p.update(kw)
    return p


class Frame:
    def __init__(self, p):
        self.p = p
        self.ops = []              # (part, x, y, deg, sx, sy) in cell-local coordinates
        self.points = {}

    def build(self):
        p = self.p
        ax, ay = p["anchor"]
        q = p["squash"]

        def place(lx, ly):
            # local figure coordinates (feet at 0, y down) -> cell pixels, tilting about the feet
            tx, ty = rot(lx, ly, p["tilt"])
            return ax + tx, ay + ty

        def stamp(part, lx, ly, deg, sx=1.0, sy=1.0):
            x, y = place(lx, ly)
            self.ops.append((part, x, y, deg + p["tilt"], sx, sy))

        waist = (p["x"], (-34.0 + p["y"]) * q)
        lean = p["lean"]

        def from_waist(dx, dy):
            ox, oy = rot(dx, dy, lean)
            return waist[0] + ox, waist[1] + oy * q

        shoulder_f = from_waist(2.0, -16.0)
        shoulder_b = from_waist(-2.0, -16.0)
        neck = from_waist(0.0, -18.0)
        hand_f = (shoulder_f[0] + rot(0, 13, -p["front"])[0], shoulder_f[1] + rot(0, 13, -p["front"])[1])
        hand_b = (shoulder_b[0] + rot(0, 13, -p["back"])[0], shoulder_b[1] + rot(0, 13, -p["back"])[1])

        # Handles are raised like the arms (0 down, 180 up, positive toward her front); a handle
        # pointing up is mirrored so that its blade faces forward.
        axe_f = p["front_axe"] if p["front_axe"] is not None else p["front"] + 155.0
        axe_b = p["back_axe"] if p["back_axe"] is not None else p["back"] + 155.0
        mirror_f = -1.0 if math.cos(math.radians(axe_f)) < 0 else 1.0
        mirror_b = -1.0 if math.cos(math.radians(axe_b)) < 0 else 1.0
        show_f = p["axes"] and p["axe_f"]
        show_b = p["axes"] and p["axe_b"]
        if show_b:
            stamp("axe", hand_b[0], hand_b[1], -axe_b, mirror_b, 1.0)
        stamp("arm", shoulder_b[0], shoulder_b[1], -p["back"])
        # shoes show under the hem, one ahead of the other while she walks
        stamp("shoe", p["x"] - 4 - p["step"], -1.0, 0.0)
        stamp("shoe", p["x"] + 3 + p["step"], -1.0, 0.0)
        stamp("skirt", waist[0], waist[1], lean * 0.3, 1.25, (-waist[1] + 1.0) / 22.0)
        stamp("torso", waist[0], waist[1], lean)
        stamp("head", neck[0], neck[1], lean + p["head"])
        if p["hat"]:
            top = rot(0.0, -12.0, lean + p["head"])
            stamp("hat", neck[0] + top[0], neck[1] + top[1], lean + p["head"])
        stamp("arm", shoulder_f[0], shoulder_f[1], -p["front"])
        if show_f:
            deg = -axe_f
            stamp("axe", hand_f[0], hand_f[1], deg, mirror_f, 1.0)
            # the blade's middle: 22 px down the handle from the grip, 4 px to its side
            bx, by = rot(4.0 * mirror_f, 22.0, deg + p["tilt"])
            hx, hy = place(*hand_f)
            self.points["AxeF"] = [round(hx + bx - ax, 1), round(hy + by - ay, 1)]
            self.points["HandF"] = [round(hx - ax, 1), round(hy - ay, 1)]
        if show_b:
            bx2, by2 = rot(4.0 * mirror_b, 22.0, -axe_b + p["tilt"])
            hbx, hby = place(*hand_b)
            self.points["AxeB"] = [round(hbx + bx2 - ax, 1), round(hby + by2 - ay, 1)]
            self.points["HandB"] = [round(hbx - ax, 1), round(hby - ay, 1)]
        return self


def seq(n, f):
    return [f(i, n) for i in range(n)]


def lerp(a, b, t):
    return a + (b - a) * t


FALL_ANCHOR = (96, 112)

ANIMS = [
    # name, fps, loop, poses, extra keys
    ("idle", 6, True, [pose(y=b) for b in (0, 0, 1, 1)], {}),
    ("idle_bare", 6, True, [pose(y=b, hat=False) for b in (0, 0, 1, 1)], {}),
    ("idle_noaxes", 6, True, [pose(y=b, axes=False, front=10, back=6) for b in (0, 0, 1, 1)], {}),
    ("walk", 10, True, seq(6, lambda i, n: pose(y=(0, 1, 0, 0, 1, 0)[i], step=3 * math.cos(i / n * 2 * math.pi),
                                               front=15 + 14 * math.sin(i / n * 2 * math.pi), back=8 - 14 * math.sin(i / n * 2 * math.pi))), {}),
    ("walk_bare", 10, True, seq(6, lambda i, n: pose(y=(0, 1, 0, 0, 1, 0)[i], step=3 * math.cos(i / n * 2 * math.pi), hat=False,
                                                    front=15 + 14 * math.sin(i / n * 2 * math.pi), back=8 - 14 * math.sin(i / n * 2 * math.pi))), {}),
    ("stagger", 8, False, [pose(lean=-10, front=80, back=110, head=-10), pose(lean=-16, front=110, back=140, head=-16, y=1),
                           pose(lean=-12, front=95, back=125, head=-12)], {}),
    ("fall", 5, False, seq(8, lambda i, n: pose(tilt=-86 * (i / (n - 1)) ** 1.4, front=40 + 60 * i / (n - 1), back=60 + 70 * i / (n - 1),
                                               head=-10 * i / (n - 1), anchor=FALL_ANCHOR)), {}),
    ("defeated", 3, True, [pose(tilt=-86, front=100, back=130, head=-10, y=b, anchor=FALL_ANCHOR, hat=False) for b in (0, 0, 1)], {}),
    ("float_up", 8, False, [pose(front=50 + 10 * i, back=60 + 10 * i, y=-i, head=-4) for i in range(3)], {}),
    ("float", 6, True, [pose(front=70, back=80, y=b, head=-4) for b in (0, -1, -2, -1)], {}),
    ("hop_air", 12, False, seq(10, lambda i, n: pose(squash=0.92 if i < n // 2 else 1.0, front=120 - 8 * i if i < n // 2 else 50 + 6 * i,
                                                    back=140 - 8 * i if i < n // 2 else 60 + 6 * i, y=-2 if i < n // 2 else 0,
                                                    step=1.5 if i < n // 2 else 3)), {}),
    ("hop_land", 10, False, [pose(squash=s, front=30, back=40, y=0) for s in (0.84, 0.92, 0.98)], {}),
    ("leap", 8, False, [pose(squash=0.84, front=-25, back=-35, lean=12), pose(squash=0.78, front=-40, back=-50, lean=18)], {}),
    ("dash_ready", 12, False, [pose(lean=14, front=-30, back=-40, squash=0.94), pose(lean=22, front=-45, back=-55, squash=0.92)], {}),
    ("dash", 12, True, [pose(lean=28, front=-60, back=-70, step=4, head=-8), pose(lean=30, front=-64, back=-74, step=-4, head=-8, y=1),
                        pose(lean=29, front=-62, back=-72, step=0, head=-8)], {}),
    ("sweep_a1", 12, False, [pose(front=60, back=40, lean=-4, front_axe=140, back_axe=130),
                             pose(front=120, back=90, lean=-8, front_axe=190, back_axe=170),
                             pose(front=165, back=150, lean=-12, y=1, front_axe=230, back_axe=215),
                             pose(front=80, back=60, lean=14, front_axe=95, back_axe=85),
                             pose(front=35, back=20, lean=18, front_axe=40, back_axe=30),
                             pose(front=20, back=10, lean=12, front_axe=20, back_axe=15)], {}),
    ("sweep_recover", 8, False, [pose(front=lerp(20, 15, t), back=lerp(10, 8, t), lean=lerp(12, 0, t), front_axe=lerp(20, 170, t),
                                      back_axe=lerp(15, 163, t)) for t in (0.0, 0.33, 0.66, 1.0)], {}),
    # The back-hand sweep: the same arc led by her back axe.
    ("sweep_b1", 12, False, [pose(front=40, back=60, lean=-4, front_axe=130, back_axe=140),
                             pose(front=90, back=120, lean=-8, front_axe=170, back_axe=190),
                             pose(front=150, back=165, lean=-12, y=1, front_axe=215, back_axe=230),
                             pose(front=60, back=85, lean=14, front_axe=85, back_axe=100),
                             pose(front=25, back=40, lean=18, front_axe=30, back_axe=45),
                             pose(front=15, back=25, lean=12, front_axe=15, back_axe=25)], {}),
    # The overhead chop: both axes rise behind her head and the front one comes down before her.
    ("overhead_a1", 12, False, [pose(front=100, back=80, lean=-4, front_axe=200, back_axe=185),
                                pose(front=160, back=140, lean=-10, y=-1, front_axe=250, back_axe=235),
                                pose(front=185, back=165, lean=-14, y=-2, head=-6, front_axe=280, back_axe=262),
                                pose(front=80, back=60, lean=22, squash=0.92, head=6, front_axe=62, back_axe=150),
                                pose(front=55, back=40, lean=18, squash=0.94, head=4, front_axe=35, back_axe=140),
                                pose(front=35, back=25, lean=10, front_axe=25, back_axe=150)], {}),
    # The thrust: the front axe drawn back, then driven straight out, head first.
    ("thrust_a1", 12, False, [pose(front=-20, back=20, lean=-6, step=-1, front_axe=80, back_axe=175),
                              pose(front=-40, back=30, lean=-10, step=-2, head=-4, front_axe=85, back_axe=180),
                              pose(front=95, back=40, lean=24, step=4, head=6, front_axe=92, back_axe=160),
                              pose(front=90, back=35, lean=20, step=4, head=4, front_axe=100, back_axe=165),
                              pose(front=55, back=20, lean=10, step=2, front_axe=130, back_axe=170)], {}),
    # The throw: the front axe cocked behind her head and let go; it is gone from her hand after.
    ("throw_a1", 12, False, [pose(front=150, back=20, lean=-8, front_axe=230, back_axe=175),
                             pose(front=205, back=30, lean=-14, head=-6, front_axe=265, back_axe=180),
                             pose(front=110, back=10, lean=18, step=3, head=6, front_axe=120, back_axe=170),
                             pose(front=80, back=0, lean=20, step=3, head=4, axe_f=False, back_axe=165),
                             pose(front=50, back=8, lean=10, step=2, axe_f=False, back_axe=163)], {}),
    # The second throw: the back axe, the front one already away.
    ("throw_b1", 12, False, [pose(front=20, back=150, lean=-8, axe_f=False, back_axe=230),
                             pose(front=30, back=205, lean=-14, head=-6, axe_f=False, back_axe=265),
                             pose(front=10, back=110, lean=18, step=3, head=6, axe_f=False, back_axe=120),
                             pose(front=0, back=80, lean=20, step=3, head=4, axes=False),
                             pose(front=8, back=50, lean=10, step=2, axes=False)], {}),
    # The slam: a crouch, a spring with both axes up, and both brought down on the ground.
    ("slam_a1", 10, False, [pose(squash=0.86, front=-20, back=-30, lean=10, front_axe=60, back_axe=50),
                            pose(y=-8, front=150, back=160, lean=-6, front_axe=200, back_axe=205),
                            pose(y=-10, front=178, back=182, lean=-10, head=-6, front_axe=235, back_axe=240),
                            pose(y=-4, front=120, back=130, lean=10, front_axe=150, back_axe=160),
                            pose(squash=0.8, front=62, back=72, lean=22, head=6, front_axe=18, back_axe=28),
                            pose(squash=0.86, front=50, back=60, lean=16, head=4, front_axe=22, back_axe=30)], {}),
    # The spin: she whirls with both arms out; the ring leaves on the wide frame.
    ("spin_a1", 16, False, [pose(front=40, back=-40, lean=-2, front_axe=120, back_axe=-120),
                            pose(front=-40, back=40, lean=2, step=2, front_axe=-60, back_axe=60),
                            pose(front=-95, back=95, lean=0, step=-2, front_axe=-100, back_axe=100),
                            pose(front=20, back=-20, lean=-2, step=1, front_axe=60, back_axe=-60),
                            pose(front=100, back=-100, lean=0, y=-1, head=4, front_axe=100, back_axe=-100),
                            pose(front=80, back=-80, lean=2, front_axe=110, back_axe=-110)], {}),
    # Floating and casting: arms raised before her, axes held high, calling the water up.
    ("cast_a1", 8, True, [pose(front=110, back=120, lean=-6, y=-1, head=-6, front_axe=190, back_axe=200),
                          pose(front=135, back=145, lean=-8, y=-2, head=-8, front_axe=205, back_axe=215),
                          pose(front=140, back=150, lean=-8, y=-3, head=-8, front_axe=210, back_axe=220),
                          pose(front=132, back=142, lean=-8, y=-2, head=-8, front_axe=204, back_axe=214)], {}),
    # The shield: both axes crossed before her, her head down behind them.
    ("shield_a1", 8, True, [pose(front=80, back=70, lean=-4, front_axe=140, back_axe=60),
                            pose(front=105, back=95, lean=-8, head=8, squash=0.96, front_axe=160, back_axe=40),
                            pose(front=105, back=95, lean=-8, head=8, squash=0.95, y=1, front_axe=160, back_axe=40)], {}),
    # The fork overhead: both axes together high over her like the tines of a fork, driven down.
    ("fork_a1", 12, False, [pose(front=120, back=115, lean=-4, front_axe=190, back_axe=186),
                            pose(front=170, back=165, lean=-12, y=-2, head=-6, front_axe=190, back_axe=186),
                            pose(front=192, back=188, lean=-16, y=-3, head=-8, front_axe=200, back_axe=196),
                            pose(front=95, back=90, lean=26, squash=0.9, head=8, front_axe=95, back_axe=91),
                            pose(front=75, back=70, lean=22, squash=0.92, head=6, front_axe=75, back_axe=71),
                            pose(front=50, back=45, lean=12, front_axe=60, back_axe=56)], {}),
    # Out from under the umbrella: crouched, she rises into an upward cut.
    ("umbrella_a1", 12, False, [pose(squash=0.8, front=-30, back=-40, lean=16, head=6, front_axe=60, back_axe=50),
                                pose(squash=0.88, front=-50, back=-50, lean=10, front_axe=20, back_axe=30),
                                pose(squash=0.96, front=20, back=-10, lean=0, front_axe=60, back_axe=40),
                                pose(front=130, back=60, lean=-8, y=-1, head=-6, front_axe=170, back_axe=140),
                                pose(front=160, back=80, lean=-10, y=-1, head=-6, front_axe=200, back_axe=160)], {}),
]


def main():
    lines = ["# The boss's pixel-art sprite: body frames on one page and the axe, umbrella and leg prop",
             "# sheets, drawn by Tools/PixelArt into <build>/Content/Art/Boss2D. Written by",
             "# Tools/scripts/boss_sprite_art.py, which also writes Content/Data/boss_sprite_frames.json:",
             "# body cells are 112 x 120, facing right, feet at (52, 112) (the fall at (96, 112)).",
             COLOURS.strip(), ""]
    lines += PARTS.strip().split("\n") + [""]

    total = sum(len(a[3]) for a in ANIMS)
    rows = (total + COLUMNS - 1) // COLUMNS
    page_w, page_h = CELL_W * COLUMNS, CELL_H * rows
    lines.append("sheet Art/Boss2D/T_Boss2D_Page0.png %d %d" % (page_w, page_h))
    anims = []
    index = 0
    for name, fps, loop, poses, extra in ANIMS:
        cells, points = [], []
        for p in poses:
            f = Frame(p).build()
            cx, cy = (index % COLUMNS) * CELL_W, (index // COLUMNS) * CELL_H
            lines.append("# %s %d" % (name, len(cells)))
            for part, x, y, deg, sx, sy in f.ops:
                scale = "" if sx == 1.0 and sy == 1.0 else " %g %g" % (round(sx, 3), round(sy, 3))
                lines.append("stamp %s %g %g %g%s" % (part, round(cx + x, 2), round(cy + y, 2), round(deg, 2), scale))
            ax, ay = p["anchor"]
            cells.append({"Page": 0, "X": cx, "Y": cy, "W": CELL_W, "H": CELL_H,
                          "OffX": CANVAS_ANCHOR[0] - ax, "OffY": CANVAS_ANCHOR[1] - ay})
            points.append(f.points)
            index += 1
        anim = {"Name": name, "Frames": len(poses), "Fps": fps, "Loop": loop, "Source": "pose",
                "AnchorX": CANVAS_ANCHOR[0], "AnchorY": CANVAS_ANCHOR[1], "Points": points, "Cells": cells}
        anim.update(extra)
        anims.append(anim)

    # The thrown axe spins through eight turns of 45 degrees.
    lines += ["", "sheet Art/Boss2D/T_Boss2D_Axe.png 320 40"]
    for i in range(8):
        lines.append("stamp spinaxe %d 20 %d" % (40 * i + 20, 45 * i))

    # Umbrella: the spinning tip (row 0) and the dome she hides under (row 1), 96 x 96 cells.
    lines += ["", "sheet Art/Boss2D/T_Boss2D_Umbrella.png 384 192"]
    for i in range(4):
        w = (34, 22, 8, 22)[i]
        lines.append("ellipse %d 80 %d 7 k" % (96 * i + 48, w // 2 + 1))
        lines.append("ellipse %d 80 %d 6 %s" % (96 * i + 48, w // 2, "U" if i % 2 == 0 else "u"))
        lines.append("rect %d 79 2 2 r" % (96 * i + 47))
    for i in range(4):
        x0 = 96 * i
        lines.append("ellipse %d 184 47 81 k" % (x0 + 48))
        lines.append("ellipse %d 184 46 80 U" % (x0 + 48))
        for s in range(5):
            sx = x0 + 10 + ((s * 19 + i * 5) % 76)
            lines.append("line %d 103 %d 183 u" % (x0 + 48, sx))
    lines.append("rect 0 184 384 8 z")

    # Legs: one cell of 80 x 12 a row, the joint at (4, 6), the segment running right from it.
    leg_rows = ["thigh", "thigh_far", "shin", "shin_far"]
    lines += ["", "sheet Art/Boss2D/T_Boss2D_Leg.png 80 96"]
    for r, name in enumerate(leg_rows + [n + "_l" for n in leg_rows]):
        base = name.replace("_l", "")
        part = "thigh" if base.startswith("thigh") else "shin"
        sy = -1 if name.endswith("_l") else 1
        lines.append("stamp %s 4 %g 0 1 %d" % (part, 12 * r + 6 + (1 if sy < 0 else 0), sy))
        if "far" in base:
            lines.append("recolor 0 %d 80 12 C c" % (12 * r))
            lines.append("recolor 0 %d 80 12 o C" % (12 * r))

    with open(MAP, "w") as f:
        f.write("\n".join(lines) + "\n")

    frames = {"FrameW": 352, "FrameH": 256, "Pages": ["/Game/MorvekDemo/Art/Boss2D/T_Boss2D_Page0.T_Boss2D_Page0"],
              "PageWidths": [page_w], "PageHeights": [page_h], "Animations": anims}
    with open(FRAMES, "w") as f:
        f.write("{\n")
        keys = ["FrameW", "FrameH", "Pages", "PageWidths", "PageHeights"]
        for k in keys:
            f.write('  "%s": %s,\n' % (k, json.dumps(frames[k])))
        f.write('  "Animations": [\n')
        f.write(",\n".join("    " + json.dumps(a) for a in anims))
        f.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
