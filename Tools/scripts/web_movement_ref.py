#!/usr/bin/env python3
"""Reference paths of the side-view movement cases in SourceAssets/WebMovementRef.

A small model of the exact side-view movement (the Classic2D profile of
Content/Data/movement_profiles.json) on the test's course: a floor whose top is at feetY 336 and a
wall on the left that a player touches with its left edge at x 32. It reads each <case>.input.json
(the start, the settle and the button events) and writes <case>.json: "frames", the player's left
edge x and feet height feetY in art pixels (4 cm, feetY growing downward) after every fixed step of
1/120 s, entry 0 the start. "steps" in the input file is the length of the recording.

The model steps as the game's does at 60 frames a second: two steps a frame, the ground read, the
ceiling and the wall clamp once at the start of each frame, a landing inside a frame found by the
floor probe on every step but the last (the collision of the move lands the last).

  web_movement_ref.py [--check] [--only NAME] [FOLDER]
--check compares the committed files with fresh ones and exits 1 when any differs.
"""
import argparse
import glob
import json
import os
import sys

STEP = 1.0 / 120.0
STEPS_PER_FRAME = 2
PX = 4.0            # cm per art pixel
FLOOR_FEET_Y = 336.0
WALL_X = 32.0       # the player's left edge when it touches the wall
BOX_W = 12.0        # the web player's box, px
BOX_H = 26.0

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def load_profile(name="Classic2D"):
    with open(os.path.join(ROOT, "Content", "Data", "movement_profiles.json"), encoding="utf-8") as f:
        table = json.load(f)
    scaled = set(table.get("scaledKeys", []))
    profile = table["profiles"][name]
    factor = PX if str(profile.get("unit", "")).lower() == "px" else 1.0
    return {k: float(v) * (factor if k in scaled else 1.0) for k, v in profile.items() if isinstance(v, (int, float))}


def approach(v, target, d):
    dist = abs(target - v)
    if dist > d and dist >= 1e-6:
        return v + (target - v) * (d / dist)
    return target


def sign_of(x):
    return 1.0 if x >= 0.0 else -1.0


class Model:
    """The exact model in cm along X and Z; x is the player's centre from the course origin, z its
    feet above the floor top. Only what the side view uses: no sword, guard, super or recoil."""

    def __init__(self, values, x_cm, z_cm, facing):
        self.v = values
        self.x, self.z = x_cm, z_cm
        self.facing = facing
        self.vx = 0.0
        self.vs = 0.0
        self.step_vs = 0.0
        self.host_ground = z_cm <= 1.0   # the character movement walking
        self.on_ground = self.host_ground
        self.on_wall = False
        self.wall_normal = 0.0
        self.last_wall_normal = 0.0
        self.coyote = self.wall_coyote = self.dash_cooldown = self.wall_lock = 0.0
        self.jump_used = self.dash_used = True
        self.jump_held = self.dash_held = False
        self.cut_pending = False
        self.cut_factor = 0.35
        self.air_dash = True
        self.dashing = False
        self.dash_timer = 0.0
        self.dash_heading = 1.0
        self.sprinting = False
        self.steps = 0
        self.clock = 0.0
        self.last_jump = self.last_dash = -100.0
        self.input = 0.0

    def val(self, key, default):
        return self.v.get(key, default)

    def gap(self):
        """Distance of the capsule from the wall's face, cm."""
        return self.x - PX * (WALL_X + BOX_W / 2.0)

    def wall_probe(self, direction, distance):
        # A capsule sweep 0.5 cm thinner than the player: it meets the wall's face (normal +X) only
        # going left.
        return direction < -0.5 and self.gap() <= distance + 0.5

    def press(self, jump, dash):
        if jump:
            self.last_jump, self.jump_held, self.jump_used = self.clock, True, False
        if dash:
            self.last_dash, self.dash_held, self.dash_used = self.clock, True, False

    def release(self, jump, dash):
        if jump:
            self.jump_held = False
        if dash:
            self.dash_held = False

    def frame(self, hook, record):
        """One frame of STEPS_PER_FRAME steps; hook(step) applies the buttons before each step and
        record(x, z) takes the position after it."""
        self.on_ground = self.host_ground
        if self.on_ground and self.vs < 0.0:
            self.vs = 0.0
        # No speed into a wall already touched.
        if self.vx < -1.0 and self.wall_probe(-1.0, 1.5):
            self.vx = 0.0
        wall_face = PX * (WALL_X + BOX_W / 2.0)
        jumped = False
        off_x = off_z = 0.0
        for i in range(STEPS_PER_FRAME):
            hook(self.steps + 1)
            inp = sign_of(self.input) if abs(self.input) > 0.35 else 0.0
            contact = False
            if inp != 0.0 and not self.on_ground:
                s = inp * self.vx
                if not (self.dashing or self.wall_lock > STEP):
                    target = self.val("runSpeed", 512.0) * (self.val("sprintMult", 1.5) if self.sprinting else 1.0)
                    a = self.val("airAccel", 7800.0) / 120.0
                    s = max(s - a, target) if s >= target else min(s + a, target)
                reach = max(off_x * inp, 0.0) + max(s, 0.0) / 120.0 + 4.45
                # The probe sweeps from where the player stood at the frame's start.
                contact = self.wall_probe(inp, reach)
            if self.run_step(inp, contact):
                jumped = True
            vz = 0.0 if self.on_ground else self.step_vs
            prev_z = off_z
            off_x += self.vx / 120.0
            off_z += vz / 120.0
            if i != STEPS_PER_FRAME - 1 and not self.on_ground and self.step_vs < 0.0 and self.z + off_z <= 0.0:
                above = self.z + prev_z
                t = above / (prev_z - off_z) if above > 0.0 else 0.0
                self.on_ground = True
                self.vs = 0.0
                off_z = prev_z + t * vz / 120.0
            record(max(self.x + off_x, wall_face), max(self.z + off_z, 0.0))
        # The move, blocked by the wall and the floor; a move that meets the floor lands.
        self.x = max(self.x + off_x, wall_face)
        landed = self.z + off_z <= 0.0
        self.z = max(self.z + off_z, 0.0)
        if jumped:
            self.host_ground = False
        elif not self.on_ground and self.host_ground:
            self.host_ground = False
        elif self.on_ground and not self.host_ground and off_z > -0.5:
            self.host_ground = True
        if landed and not jumped:
            self.host_ground = True

    def run_step(self, inp, wall_contact):
        run = self.val("runSpeed", 512.0)
        has_input = inp != 0.0
        jumped = False
        self.steps += 1
        self.coyote -= STEP
        self.wall_coyote -= STEP
        self.dash_cooldown -= STEP
        self.wall_lock -= STEP
        self.clock = self.steps * STEP

        if (not self.dash_used and self.clock - self.last_dash <= self.val("dashBuffer", 0.08) + 1e-6 and not self.dashing
                and self.dash_cooldown <= 0.0 and (self.on_ground or self.air_dash or self.on_wall)):
            self.dash_used = True
            if self.on_wall:
                d = self.wall_normal
            elif has_input:
                d = inp
            else:
                d = self.facing
            self.dash_heading = d if d != 0.0 else 1.0
            self.dashing = True
            self.dash_timer = 0.0
            self.dash_cooldown = self.val("dashCooldown", 0.42)
            if not self.on_ground and not self.on_wall:
                self.air_dash = False
            self.on_wall = False
            self.vs = 0.0
            self.wall_lock = 0.0
            self.facing = sign_of(self.dash_heading)

        if not self.jump_used and self.clock - self.last_jump <= self.val("jumpBuffer", 0.12) + 1e-6:
            kind = None
            if self.dashing and self.on_ground:
                kind = "ground"
            elif self.dashing and self.coyote <= 0.0:
                kind = None
            elif self.on_ground:
                kind = "ground"
            elif self.val("wallJump", 1.0) > 0.5 and (self.on_wall or self.wall_coyote > 0.0):
                kind = "wall"
            elif self.coyote > 0.0:
                kind = "ground"
            if kind == "wall":
                self.jump_used = True
                n = self.wall_normal if self.on_wall else self.last_wall_normal
                self.vx = n * self.val("wallJumpVx", 632.0)
                self.vs = self.val("wallJumpVy", 1352.0)
                self.wall_lock = self.val("wallJumpLock", 0.14)
                self.cut_pending = True
                self.cut_factor = 1.0
                self.on_wall = False
                self.coyote = self.wall_coyote = 0.0
                jumped = True
                self.facing = sign_of(n)
            elif kind == "ground":
                self.jump_used = True
                if self.dashing:
                    self.dashing = False
                    self.sprinting = True
                    self.vx = self.dash_heading * run * self.val("sprintMult", 1.5)
                self.vs = self.val("jumpVel", 1396.0)
                self.cut_pending = True
                self.cut_factor = self.val("jumpCut", 0.35)
                self.coyote = 0.0
                self.on_ground = False
                jumped = True

        if not self.dash_held or (self.on_ground and not has_input):
            self.sprinting = False

        if self.dashing:
            self.vx = self.dash_heading * self.val("dashSpeed", 1620.0)
            self.vs = 0.0
            self.dash_timer += STEP
            if self.dash_timer >= self.val("dashTime", 0.16):
                self.dashing = False
                self.sprinting = self.dash_held
                self.vx = self.dash_heading * run * (self.val("sprintMult", 1.5) if self.dash_held else 1.0)
        elif self.wall_lock > 0.0:
            pass
        else:
            target = inp * run * (self.val("sprintMult", 1.5) if self.sprinting else 1.0)
            if self.on_ground:
                rate = self.val("groundAccel", 10500.0) if has_input else self.val("groundDecel", 13500.0)
            else:
                rate = self.val("airAccel", 7800.0) if has_input else self.val("airDecel", 4800.0)
            self.vx = approach(self.vx, target, rate * STEP)

        if has_input and not self.dashing and self.wall_lock <= 0.0:
            self.facing = sign_of(inp)

        if self.dashing:
            pass
        elif self.on_ground:
            self.vs = 0.0
        else:
            if self.cut_pending and self.vs > 0.0 and not self.jump_held:
                self.vs *= self.cut_factor
                self.cut_pending = False
            if self.vs > 0.0:
                gravity = self.val("gravityUp", 4352.0)
            else:
                gravity = self.val("gravityDown", 6600.0)
                self.cut_pending = False
            self.vs -= gravity * STEP
            if self.on_wall:
                self.vs = max(self.vs, -self.val("wallSlide", 208.0))
            self.vs = max(self.vs, -self.val("maxFall", 1724.0))
        self.step_vs = self.vs

        if self.on_ground:
            self.coyote = self.val("coyote", 0.1)
            self.air_dash = True

        self.on_wall = False
        if (self.val("wallJump", 1.0) > 0.5 and not self.on_ground and not self.dashing and wall_contact and has_input
                and inp * 1.0 < -0.5):
            self.on_wall = True
            self.wall_normal = self.last_wall_normal = 1.0
            self.air_dash = True
            self.wall_coyote = self.val("wallCoyote", 0.08)
            self.vs = max(self.vs, -self.val("wallSlide", 208.0))
            self.facing = 1.0
        return jumped


def to_px(x_cm, z_cm):
    return {"x": round(x_cm / PX - BOX_W / 2.0, 3), "feetY": round(FLOOR_FEET_Y - z_cm / PX, 3)}


def simulate(case, values):
    """The reference frames of one case: entry k is the position after step k of the comparison."""
    start = case["start"]
    x_px, y_px = float(start["x"]), float(start["y"])
    facing = -1.0 if float(start.get("face", 1)) < 0 else 1.0
    model = Model(values, PX * (x_px + BOX_W / 2.0), PX * (FLOOR_FEET_Y - BOX_H - y_px), facing)
    settle = int(case.get("settleSteps", 30))
    events = case.get("inputs", [])
    held = {"left": False, "right": False}
    compare = {"start": None}
    frames = []

    def hook(step):
        if compare["start"] is None:
            return
        k = step - compare["start"]
        for event in events:
            if int(event["step"]) != k or k < 1:
                continue
            for name in (str(n).lower() for n in event.get("release", [])):
                if name in held:
                    held[name] = False
                elif name in ("jump", "dash"):
                    model.release(name == "jump", name == "dash")
            for name in (str(n).lower() for n in event.get("press", [])):
                if name in held:
                    held[name] = True
                elif name in ("jump", "dash"):
                    model.press(name == "jump", name == "dash")
        model.input = (1.0 if held["right"] else 0.0) - (1.0 if held["left"] else 0.0)

    def record(x_cm, z_cm):
        if compare["start"] is not None:
            frames.append(to_px(x_cm, z_cm))

    # The settle runs in whole frames: the game looks at it at frame ends.
    while settle >= 1 and model.steps < settle:
        model.frame(hook, record)
    compare["start"] = model.steps
    frames.append(to_px(model.x, model.z))
    while len(frames) <= int(case["steps"]):
        model.frame(hook, record)
    return frames[: int(case["steps"]) + 1]


def case_names(folder):
    return sorted(os.path.basename(p)[: -len(".input.json")] for p in glob.glob(os.path.join(folder, "*.input.json")))


def render(frames):
    rows = ",\n".join('    {"x": %s, "feetY": %s}' % (json.dumps(f["x"]), json.dumps(f["feetY"])) for f in frames)
    return '{\n  "frames": [\n' + rows + "\n  ]\n}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "SourceAssets", "WebMovementRef"))
    parser.add_argument("--check", action="store_true", help="compare with the committed files instead of writing")
    parser.add_argument("--only", help="one case")
    opts = parser.parse_args()
    values = load_profile()
    names = [opts.only] if opts.only else case_names(opts.folder)
    if not names:
        print("no cases in %s" % opts.folder)
        return 1
    stale = []
    for name in names:
        with open(os.path.join(opts.folder, name + ".input.json"), encoding="utf-8") as f:
            case = json.load(f)
        text = render(simulate(case, values))
        path = os.path.join(opts.folder, name + ".json")
        if opts.check:
            old = open(path, encoding="utf-8").read() if os.path.isfile(path) else None
            if old != text:
                stale.append(name)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("out of date (run Tools/scripts/web_movement_ref.py): " + ", ".join(stale))
        return 1
    print("%d cases %s" % (len(names), "match" if opts.check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
