"""The fighter clips: keyed poses for one-shot moves, sampled functions for cycles.

A pose maps bone names to Euler rotations in degrees (engine order: z, then x, then y) and "@hips" to
the Hips position. Bones at rest have identity rotation, so for a hanging limb a negative x swings it
forward, a positive z moves it towards +x (the model's right). Every clip lists the same bones at
every key; a bone missing from a pose is at rest.
"""
import math

HIPS_Y = 0.95
ANIMATED_BONES = ["Hips", "Spine", "Chest", "Neck", "Head",
                  "UpperArm_L", "LowerArm_L", "Hand_L", "UpperArm_R", "LowerArm_R", "Hand_R",
                  "UpperLeg_L", "LowerLeg_L", "Foot_L", "UpperLeg_R", "LowerLeg_R", "Foot_R"]


def P(*parts, **extra):
    """Merges poses left to right; keyword bones override."""
    out = {}
    for p in parts:
        out.update(p)
    out.update(extra)
    return out


def add(pose, **offsets):
    """Adds rotation offsets to the bones of a pose ("@hips" offsets the position)."""
    out = dict(pose)
    for bone, v in offsets.items():
        base = out.get(bone, (0, 0, 0) if bone != "@hips" else (0, HIPS_Y, 0))
        out[bone] = tuple(a + b for a, b in zip(base, v))
    return out


def hips(y, z=0.0, x=0.0):
    return {"@hips": (x, y, z)}


def mirror(pose):
    out = {}
    for bone, v in pose.items():
        if bone == "@hips":
            out[bone] = (-v[0], v[1], v[2])
            continue
        if bone.endswith("_L"):
            target = bone[:-2] + "_R"
        elif bone.endswith("_R"):
            target = bone[:-2] + "_L"
        else:
            target = bone
        out[target] = (v[0], -v[1], -v[2])
    return out


# ---- stock poses --------------------------------------------------------------------------------

STANCE = P(hips(0.92), {
    "Spine": (4, -8, 0), "Chest": (4, -6, 0), "Head": (-4, 10, 0),
    "UpperArm_R": (-48, 0, 14), "LowerArm_R": (-100, 0, 0), "Hand_R": (0, 0, 0),
    "UpperArm_L": (-62, 0, -14), "LowerArm_L": (-105, 0, 0),
    "UpperLeg_L": (-12, 0, -5), "LowerLeg_L": (18, 0, 0), "Foot_L": (-6, 0, 0),
    "UpperLeg_R": (10, 0, 5), "LowerLeg_R": (14, 0, 0), "Foot_R": (-4, 0, 0)})

RELAXED = P(hips(0.95), {
    "Chest": (2, 0, 0), "UpperArm_R": (-4, 0, 9), "LowerArm_R": (-18, 0, 0),
    "UpperArm_L": (-4, 0, -9), "LowerArm_L": (-18, 0, 0),
    "UpperLeg_L": (0, 0, -3), "UpperLeg_R": (0, 0, 3)})

LYING_BACK = P(hips(0.16), {
    "Hips": (-90, 0, 0), "Head": (-10, 0, 0), "UpperArm_R": (0, 0, 70), "LowerArm_R": (-20, 0, 0),
    "UpperArm_L": (0, 0, -70), "LowerArm_L": (-20, 0, 0),
    "UpperLeg_L": (-10, 0, -8), "LowerLeg_L": (15, 0, 0), "UpperLeg_R": (-20, 0, 8), "LowerLeg_R": (30, 0, 0)})

LYING_FRONT = P(hips(0.16), {
    "Hips": (90, 0, 0), "Head": (20, 25, 0), "UpperArm_R": (-150, 0, 30), "LowerArm_R": (-30, 0, 0),
    "UpperArm_L": (-170, 0, -20), "LowerArm_L": (-10, 0, 0),
    "UpperLeg_L": (5, 0, -6), "LowerLeg_L": (40, 0, 0), "UpperLeg_R": (0, 0, 6), "LowerLeg_R": (10, 0, 0)})

CROUCH = P(STANCE, hips(0.76), {"Spine": (22, 0, 0), "UpperLeg_L": (-55, 0, -6), "LowerLeg_L": (85, 0, 0),
                                "Foot_L": (-30, 0, 0), "UpperLeg_R": (-45, 0, 6), "LowerLeg_R": (80, 0, 0),
                                "Foot_R": (-30, 0, 0)})

WRIST_R = {"Hand_R": (90, 0, 0)}
WRIST_L = {"Hand_L": (90, 0, 0)}


class Clip:
    def __init__(self, name, length, loop=False, interpolation="smooth"):
        self.name = name
        self.length = length
        self.loop = loop
        self.interpolation = interpolation
        self.keys = []
        self.events = []
        self.root = []

    def at(self, fraction, pose):
        """A key at a fraction of the clip's length."""
        self.keys.append((fraction * self.length, pose))
        return self

    def event(self, fraction, function, s=None, i=None):
        e = {"time": round(fraction * self.length, 4), "function": function}
        if s is not None:
            e["string"] = s
        if i is not None:
            e["int"] = i
        self.events.append(e)
        return self

    def hit(self, fraction, name, index):
        return self.event(fraction, "aniEvent", name, index)

    def flash(self, fraction, index):
        return self.event(fraction, "weaponEvent", None, index)

    def move(self, keys):
        """Root motion: [(fraction, forward distance)] along +z."""
        self.root = [(f * self.length, (0, 0, d)) for f, d in keys]
        return self

    def to_json(self):
        keys = sorted(self.keys, key=lambda k: k[0])
        bones = {}
        for bone in ANIMATED_BONES:
            rot = [[round(t, 4)] + [round(a, 2) for a in pose.get(bone, (0, 0, 0))] for t, pose in keys]
            track = {"rotation": rot}
            if bone == "Hips":
                track["position"] = [[round(t, 4)] + [round(a, 4) for a in pose.get("@hips", (0, HIPS_Y, 0))]
                                     for t, pose in keys]
            if self.interpolation != "linear":
                track["interpolation"] = self.interpolation
            bones[bone] = track
        out = {"length": round(self.length, 4), "loop": self.loop, "bones": bones}
        if self.root:
            out["rootMotion"] = [[round(t, 4)] + [round(a, 4) for a in v] for t, v in self.root]
        if self.events:
            out["events"] = sorted(self.events, key=lambda e: e["time"])
        return out


def cycle(name, length, pose_at, samples=12):
    """A looping clip sampled from pose_at(phase) with phase in [0, 1)."""
    c = Clip(name, length, loop=True, interpolation="linear")
    for i in range(samples + 1):
        phase = i / samples
        c.at(phase, pose_at(phase % 1.0))
    return c


def sin(p, cycles=1.0):
    return math.sin(2 * math.pi * p * cycles)


def cos(p, cycles=1.0):
    return math.cos(2 * math.pi * p * cycles)


# ---- locomotion ---------------------------------------------------------------------------------


def idle_clips():
    idle = cycle("fighter_idle", 1.2, lambda p: add(STANCE, Chest=(3 * sin(p), 0, 0), **{
        "@hips": (0, -0.012 * sin(p), 0), "UpperArm_R": (3 * sin(p), 0, 0), "UpperArm_L": (3 * sin(p), 0, 0)}))
    relaxed = cycle("fighter_idle_1", 2.4, lambda p: add(RELAXED, Head=(0, 22 * sin(p), 0),
                                                          Chest=(2 * sin(p, 2), 4 * sin(p), 0)), samples=16)
    bounce = cycle("fighter_idle_2", 0.5, lambda p: add(STANCE, **{
        "@hips": (0, 0.045 * abs(sin(p)) - 0.03, 0), "LowerLeg_L": (-14 * abs(sin(p)), 0, 0),
        "LowerLeg_R": (-14 * abs(sin(p)), 0, 0), "UpperArm_R": (5 * sin(p, 2), 0, 0),
        "UpperArm_L": (-5 * sin(p, 2), 0, 0)}), samples=8)
    return [idle, relaxed, bounce]


def run_pose(p):
    c = cos(p)
    return P(hips(0.9 + 0.05 * abs(sin(p))), {
        "Hips": (0, 7 * c, 0), "Spine": (12, -9 * c, 0), "Chest": (4, -5 * c, 0), "Head": (-12, 6 * c, 0),
        "UpperLeg_R": (-38 * c, 0, 3), "LowerLeg_R": (12 + 62 * max(0.0, -sin(p)), 0, 0), "Foot_R": (-8, 0, 0),
        "UpperLeg_L": (38 * c, 0, -3), "LowerLeg_L": (12 + 62 * max(0.0, sin(p)), 0, 0), "Foot_L": (-8, 0, 0),
        "UpperArm_R": (32 * c, 0, 12), "LowerArm_R": (-75, 0, 0),
        "UpperArm_L": (-32 * c, 0, -12), "LowerArm_L": (-75, 0, 0)})


def run_clip():
    c = cycle("fighter_run", 0.6, run_pose)
    # Feet meet the ground when each leg is furthest forward.
    c.event(0.0, "footR")
    c.event(0.5, "footL")
    return c


# ---- reactions ----------------------------------------------------------------------------------


def reaction_clips():
    clips = []
    hit = P(STANCE, hips(0.88, -0.05), {"Spine": (-24, 10, 0), "Chest": (-12, 0, 0), "Head": (-28, -10, 0),
                                        "UpperArm_R": (20, 0, 45), "LowerArm_R": (-40, 0, 0),
                                        "UpperArm_L": (25, 0, -40), "LowerArm_L": (-35, 0, 0)})
    clips.append(Clip("fighter_damage", 0.45).at(0, STANCE).at(0.18, hit).at(0.45, add(hit, Spine=(10, 0, 0)))
                 .at(1.0, STANCE))

    knocked = P(STANCE, hips(1.05, -0.05), {"Hips": (-35, 0, 0), "Head": (-30, 0, 0),
                                           "UpperArm_R": (-120, 0, 50), "UpperArm_L": (-130, 0, -50),
                                           "UpperLeg_L": (-35, 0, 0), "UpperLeg_R": (-25, 0, 0)})
    air = P(knocked, hips(0.6), {"Hips": (-80, 0, 0)})
    clips.append(Clip("fighter_down_0", 0.9).at(0, STANCE).at(0.17, knocked).at(0.5, air)
                 .at(0.66, LYING_BACK).at(0.8, P(LYING_BACK, hips(0.24))).at(1.0, LYING_BACK))

    flip = Clip("fighter_down_1", 1.0)
    flip.at(0, STANCE)
    flip.at(0.2, P(knocked, hips(1.2), {"Hips": (-90, 0, 0), "UpperLeg_L": (-80, 0, 0), "LowerLeg_L": (100, 0, 0),
                                        "UpperLeg_R": (-80, 0, 0), "LowerLeg_R": (100, 0, 0)}))
    flip.at(0.4, P(knocked, hips(1.1), {"Hips": (-180, 0, 0), "UpperLeg_L": (-90, 0, 0), "LowerLeg_L": (110, 0, 0),
                                        "UpperLeg_R": (-90, 0, 0), "LowerLeg_R": (110, 0, 0)}))
    flip.at(0.62, P(LYING_FRONT, hips(0.3), {"Hips": (-270, 0, 0)}))
    flip.at(0.8, P(LYING_FRONT, hips(0.22), {"Hips": (-270, 0, 0)}))
    flip.at(1.0, P(LYING_FRONT, {"Hips": (-270, 0, 0)}))
    clips.append(flip)

    sit = P(hips(0.36), {"Hips": (-25, 0, 0), "Spine": (20, 0, 0), "UpperLeg_L": (-75, 0, -8), "LowerLeg_L": (95, 0, 0),
                         "UpperLeg_R": (-60, 0, 8), "LowerLeg_R": (70, 0, 0), "UpperArm_R": (40, 0, 20),
                         "UpperArm_L": (40, 0, -20)})
    kneel = P(hips(0.6), {"Hips": (5, 0, 0), "Spine": (20, 0, 0), "UpperLeg_R": (-85, 0, 6), "LowerLeg_R": (85, 0, 0),
                          "UpperLeg_L": (5, 0, -6), "LowerLeg_L": (100, 0, 0), "Foot_L": (30, 0, 0),
                          "UpperArm_R": (-30, 0, 15), "LowerArm_R": (-60, 0, 0), "UpperArm_L": (-20, 0, -15)})
    clips.append(Clip("fighter_getup", 0.9).at(0, LYING_BACK).at(0.28, sit).at(0.55, kneel)
                 .at(0.78, add(STANCE, **{"@hips": (0, -0.06, 0)})).at(1.0, STANCE))

    stagger = P(STANCE, hips(0.82), {"Spine": (32, 0, 12), "Head": (30, 0, 0), "UpperArm_R": (-10, 0, 12),
                                     "LowerArm_R": (-20, 0, 0), "UpperArm_L": (-10, 0, -12), "LowerArm_L": (-20, 0, 0)})
    knees = P(stagger, hips(0.45), {"UpperLeg_L": (-95, 0, -6), "LowerLeg_L": (125, 0, 0), "UpperLeg_R": (-95, 0, 6),
                                    "LowerLeg_R": (125, 0, 0), "Spine": (38, 0, 0)})
    clips.append(Clip("fighter_deaddown", 1.5).at(0, STANCE).at(0.2, stagger).at(0.42, knees)
                 .at(0.7, P(LYING_BACK, hips(0.3), {"Hips": (-70, 0, 0)})).at(0.8, LYING_BACK)
                 .at(1.0, P(LYING_BACK, {"Head": (-10, 20, 0), "UpperArm_R": (0, 0, 80), "UpperArm_L": (0, 0, -85)})))

    rising = P(LYING_BACK, hips(0.22), {"Hips": (-75, 0, 0), "Spine": (10, 0, 0), "Head": (10, 0, 0),
                                        "UpperArm_R": (-160, 0, 20), "UpperArm_L": (-160, 0, -20)})
    clips.append(Clip("fighter_revive", 0.9).at(0, LYING_BACK).at(0.5, rising)
                 .at(1.0, P(rising, hips(0.26), {"Hips": (-60, 0, 0)})))
    return clips


# ---- attacks ------------------------------------------------------------------------------------


def slash(right=True, twist=35):
    """Windup and strike of a horizontal right-hand slash (mirrored for the left hand)."""
    windup = P(STANCE, WRIST_R, {"Spine": (4, twist, 0), "Chest": (0, 15, 0), "UpperArm_R": (0, 40, 85),
                                 "LowerArm_R": (-30, 0, 0)})
    strike = P(STANCE, WRIST_R, hips(0.88), {"Spine": (10, -twist, 0), "Chest": (4, -20, 0),
                                             "UpperArm_R": (0, -120, 85), "LowerArm_R": (-10, 0, 0),
                                             "UpperLeg_L": (-30, 0, -5), "LowerLeg_L": (35, 0, 0)})
    follow = P(STANCE, {"Hand_R": (45, 0, 0), "Spine": (6, -20, 0), "UpperArm_R": (-30, -60, 40)})
    if not right:
        return mirror(windup), mirror(strike), mirror(follow)
    return windup, strike, follow


def overhead(two_hands=False):
    windup = P(STANCE, WRIST_R, {"Spine": (-15, 0, 0), "Chest": (-8, 0, 0), "Head": (-10, 0, 0),
                                 "UpperArm_R": (-165, 0, 10), "LowerArm_R": (-50, 0, 0)})
    strike = P(STANCE, hips(0.8), {"Hand_R": (70, 0, 0), "Spine": (30, 0, 0), "Chest": (10, 0, 0),
                                   "UpperArm_R": (-55, 0, 0), "LowerArm_R": (0, 0, 0),
                                   "UpperLeg_L": (-45, 0, -5), "LowerLeg_L": (60, 0, 0),
                                   "UpperLeg_R": (20, 0, 5), "LowerLeg_R": (30, 0, 0)})
    if two_hands:
        windup = P(windup, {"UpperArm_L": (-160, 0, -15), "LowerArm_L": (-50, 0, 0)})
        strike = P(strike, {"UpperArm_L": (-60, 0, -10), "LowerArm_L": (-5, 0, 0)})
    return windup, strike


def thrust():
    pull = P(STANCE, WRIST_R, {"Spine": (0, 25, 0), "UpperArm_R": (-15, 0, 18), "LowerArm_R": (-115, 0, 0)})
    stab = P(STANCE, WRIST_R, hips(0.86), {"Spine": (14, -28, 0), "Chest": (6, -10, 0), "UpperArm_R": (-88, 0, 0),
                                           "LowerArm_R": (0, 0, 0), "UpperLeg_L": (-40, 0, -5),
                                           "LowerLeg_L": (45, 0, 0), "UpperLeg_R": (25, 0, 5)})
    return pull, stab


def spin_keys(clip, start, end, turns, arms, hits, name, height=0.9):
    """Keys of a spin about the vertical from `start` to `end` (fractions), with the arms held out."""
    steps = int(turns * 3)
    for k in range(steps + 1):
        f = start + (end - start) * k / steps
        clip.at(f, P(arms, hips(height), {"Hips": (0, -120 * k, 0)}))
    for i, f in enumerate(hits):
        clip.hit(f, name, i)


ARMS_OUT = P(STANCE, WRIST_R, {"Spine": (6, 0, 0), "UpperArm_R": (0, -20, 85), "LowerArm_R": (-10, 0, 0),
                               "UpperArm_L": (0, 20, -85), "LowerArm_L": (-10, 0, 0)})


def weapon_attacks():
    """(state name, clip) of every weapon's normal and power attack, index order 0..19."""
    A = []

    # 0 Fists: jab and cross; uppercut.
    jab = P(STANCE, {"Spine": (6, -22, 0), "Chest": (0, -10, 0), "UpperArm_R": (-88, 0, 5), "LowerArm_R": (-5, 0, 0)})
    cross = mirror(P(STANCE, {"Spine": (6, -26, 0), "UpperArm_R": (-88, 0, 5), "LowerArm_R": (-5, 0, 0)}))
    cross = P(cross, {"UpperArm_R": STANCE["UpperArm_R"], "LowerArm_R": STANCE["LowerArm_R"]})
    c = Clip("fighter_fist_attack", 0.7).at(0, STANCE).at(0.17, jab).at(0.33, STANCE).at(0.5, cross).at(0.7, STANCE) \
        .at(1.0, STANCE).flash(0.14, 0).hit(0.17, "attack", 0).hit(0.5, "attack", 1).move([(0, 0), (0.6, 0.2)])
    A.append(("Fist_Attack", c))
    upper = P(STANCE, hips(1.2), {"Spine": (-15, -10, 0), "UpperArm_R": (-172, 0, 5), "LowerArm_R": (-40, 0, 0),
                                  "UpperLeg_L": (-20, 0, 0), "LowerLeg_L": (40, 0, 0), "UpperLeg_R": (10, 0, 0),
                                  "LowerLeg_R": (60, 0, 0)})
    c = Clip("fighter_fist_power", 0.9).at(0, STANCE).at(0.28, P(CROUCH, {"UpperArm_R": (-20, 0, 20)})).at(0.45, upper) \
        .at(0.65, add(upper, **{"@hips": (0, 0.05, 0)})).at(0.82, add(CROUCH, **{"@hips": (0, 0.08, 0)})).at(1.0, STANCE) \
        .flash(0.42, 1).hit(0.45, "power", 0).move([(0, 0), (0.28, 0), (0.5, 0.55), (1.0, 0.6)])
    A.append(("Fist_Power", c))

    # 1 Sword: slash; spinning slash with two hits.
    w, s, f = slash()
    c = Clip("fighter_sword_attack", 0.75).at(0, STANCE).at(0.22, w).at(0.4, s).at(0.62, f).at(1.0, STANCE) \
        .flash(0.3, 0).hit(0.36, "attack", 0).move([(0, 0), (0.15, 0), (0.45, 0.35), (1.0, 0.4)])
    A.append(("Sword_Attack", c))
    c = Clip("fighter_sword_power", 1.0).at(0, STANCE).at(0.15, w)
    spin_keys(c, 0.22, 0.7, 1, ARMS_OUT, [0.38, 0.6], "power")
    c.at(0.85, f).at(1.0, STANCE).flash(0.3, 1).move([(0, 0), (0.2, 0), (0.7, 0.7), (1.0, 0.75)])
    A.append(("Sword_Power", c))

    # 2 Axe: overhead chop; leaping chop.
    w, s = overhead()
    c = Clip("fighter_axe_attack", 0.85).at(0, STANCE).at(0.25, w).at(0.42, s).at(0.7, s).at(1.0, STANCE) \
        .flash(0.36, 0).hit(0.42, "attack", 0).move([(0, 0), (0.25, 0), (0.45, 0.25), (1.0, 0.3)])
    A.append(("Axe_Attack", c))
    leap = P(w, hips(1.45), {"UpperLeg_L": (-60, 0, 0), "LowerLeg_L": (90, 0, 0), "UpperLeg_R": (-20, 0, 0),
                             "LowerLeg_R": (100, 0, 0)})
    c = Clip("fighter_axe_power", 1.1).at(0, STANCE).at(0.22, P(CROUCH, {"UpperArm_R": (-40, 0, 20)})) \
        .at(0.42, leap).at(0.56, s).at(0.8, s).at(1.0, STANCE) \
        .flash(0.5, 1).hit(0.56, "power", 0).move([(0, 0), (0.22, 0), (0.56, 1.3), (1.0, 1.35)])
    A.append(("Axe_Power", c))

    # 3 Hammer: two-handed smash; jumping ground pound.
    w, s = overhead(two_hands=True)
    c = Clip("fighter_hammer_attack", 0.95).at(0, STANCE).at(0.3, w).at(0.46, s).at(0.72, s).at(1.0, STANCE) \
        .flash(0.42, 0).hit(0.46, "attack", 0).move([(0, 0), (0.3, 0), (0.48, 0.2), (1.0, 0.2)])
    A.append(("Hammer_Attack", c))
    jump = P(w, hips(1.6), {"UpperLeg_L": (-70, 0, -10), "LowerLeg_L": (110, 0, 0), "UpperLeg_R": (-70, 0, 10),
                            "LowerLeg_R": (110, 0, 0)})
    slam = P(s, hips(0.7), {"UpperLeg_R": (-50, 0, 8), "LowerLeg_R": (80, 0, 0)})
    c = Clip("fighter_hammer_power", 1.25).at(0, STANCE).at(0.2, CROUCH).at(0.45, jump).at(0.6, slam).at(0.82, slam) \
        .at(1.0, STANCE).flash(0.58, 1).hit(0.6, "power", 0).hit(0.66, "power", 1) \
        .move([(0, 0), (0.2, 0), (0.6, 0.8), (1.0, 0.8)])
    A.append(("Hammer_Power", c))

    # 4 Spear: thrust; three thrusts.
    pull, stab = thrust()
    c = Clip("fighter_spear_attack", 0.7).at(0, STANCE).at(0.22, pull).at(0.38, stab).at(0.65, stab).at(1.0, STANCE) \
        .flash(0.33, 0).hit(0.38, "attack", 0).move([(0, 0), (0.22, 0), (0.4, 0.45), (1.0, 0.5)])
    A.append(("Spear_Attack", c))
    c = Clip("fighter_spear_power", 1.1).at(0, STANCE)
    for i, f in enumerate([0.2, 0.42, 0.64]):
        c.at(f, pull).at(f + 0.1, stab).hit(f + 0.1, "power", i)
    c.at(0.88, stab).at(1.0, STANCE).flash(0.28, 1).move([(0, 0), (0.2, 0), (0.75, 0.9), (1.0, 0.95)])
    A.append(("Spear_Power", c))

    # 5 Twin blades: right and left slashes; whirlwind of four hits.
    wr, sr, fr = slash(True, 30)
    wl, sl, fl = slash(False, 30)
    sl = P(sl, WRIST_L)
    wl = P(wl, WRIST_L)
    c = Clip("fighter_twin_attack", 0.7).at(0, STANCE).at(0.16, wr).at(0.3, sr).at(0.46, wl).at(0.6, sl) \
        .at(1.0, STANCE).flash(0.24, 0).hit(0.3, "attack", 0).hit(0.6, "attack", 1) \
        .move([(0, 0), (0.16, 0), (0.65, 0.45), (1.0, 0.5)])
    A.append(("Twin_Attack", c))
    c = Clip("fighter_twin_power", 1.2).at(0, STANCE)
    spin_keys(c, 0.12, 0.82, 2, P(ARMS_OUT, WRIST_L), [0.28, 0.44, 0.6, 0.76], "power")
    c.at(1.0, STANCE).flash(0.2, 1).move([(0, 0), (0.12, 0), (0.82, 0.9), (1.0, 0.9)])
    A.append(("Twin_Power", c))

    # 6 Staff: low sweep; twirl and slam.
    w, s, f = slash(True, 40)
    s = P(s, hips(0.8), {"UpperArm_R": (-40, -110, 60), "UpperArm_L": (-70, 0, -10), "LowerArm_L": (-40, 0, 0)})
    c = Clip("fighter_staff_attack", 0.8).at(0, STANCE).at(0.24, w).at(0.42, s).at(0.66, f).at(1.0, STANCE) \
        .flash(0.34, 0).hit(0.42, "attack", 0).move([(0, 0), (0.2, 0), (0.45, 0.3), (1.0, 0.3)])
    A.append(("Staff_Attack", c))
    ow, os_ = overhead(two_hands=True)
    c = Clip("fighter_staff_power", 1.15).at(0, STANCE)
    spin_keys(c, 0.1, 0.45, 1, ARMS_OUT, [0.3], "power")
    c.at(0.58, ow).at(0.72, os_).at(0.88, os_).at(1.0, STANCE).hit(0.72, "power", 1).flash(0.7, 1) \
        .move([(0, 0), (0.1, 0), (0.72, 0.6), (1.0, 0.6)])
    A.append(("Staff_Power", c))

    # 7 Boomerang: throw; two throws.
    wind = P(STANCE, WRIST_R, {"Spine": (-10, 25, 0), "UpperArm_R": (-150, 0, 25), "LowerArm_R": (-80, 0, 0)})
    release = P(STANCE, WRIST_R, {"Spine": (18, -25, 0), "UpperArm_R": (-70, -30, 10), "LowerArm_R": (-10, 0, 0),
                                  "UpperLeg_L": (-30, 0, -5), "LowerLeg_L": (30, 0, 0)})
    c = Clip("fighter_boomerang_attack", 0.7).at(0, STANCE).at(0.28, wind).at(0.44, release).at(0.7, release) \
        .at(1.0, STANCE).flash(0.42, 0).hit(0.44, "attack", 0)
    A.append(("Boomerang_Attack", c))
    c = Clip("fighter_boomerang_power", 1.05).at(0, STANCE).at(0.2, wind).at(0.32, release).at(0.5, wind) \
        .at(0.62, release).at(0.85, release).at(1.0, STANCE).flash(0.3, 1).hit(0.32, "power", 0).hit(0.62, "power", 1)
    A.append(("Boomerang_Power", c))

    # 8 Gun: a shot; a burst of three.
    aim = P(STANCE, WRIST_R, {"Spine": (2, -15, 0), "Head": (0, -5, 0), "UpperArm_R": (-88, 0, 0),
                              "LowerArm_R": (0, 0, 0), "UpperArm_L": (-70, 0, -20), "LowerArm_L": (-60, 0, 0)})
    recoil = add(aim, UpperArm_R=(-18, 0, 0), LowerArm_R=(-20, 0, 0), Spine=(-6, 0, 0))
    c = Clip("fighter_gun_attack", 0.55).at(0, STANCE).at(0.25, aim).at(0.33, recoil).at(0.55, aim).at(1.0, STANCE) \
        .flash(0.25, 0).hit(0.25, "attack", 0)
    A.append(("Gun_Attack", c))
    c = Clip("fighter_gun_power", 1.0).at(0, STANCE).at(0.18, aim)
    for i, f in enumerate([0.25, 0.42, 0.59]):
        c.at(f, aim).at(f + 0.06, recoil).flash(f, 1).hit(f, "power", i)
    c.at(0.8, aim).at(1.0, STANCE)
    A.append(("Gun_Power", c))

    # 9 Legendary blade: diagonal cleave; leap, slam and shockwave.
    high = P(STANCE, WRIST_R, {"Spine": (-10, 30, 0), "Chest": (-5, 15, 0), "UpperArm_R": (-150, 30, 40),
                               "LowerArm_R": (-30, 0, 0), "UpperArm_L": (-120, 0, -20)})
    low = P(STANCE, WRIST_R, hips(0.8), {"Spine": (28, -30, 0), "Chest": (8, -15, 0), "UpperArm_R": (-40, -80, 30),
                                         "LowerArm_R": (0, 0, 0), "UpperLeg_L": (-45, 0, -5), "LowerLeg_L": (55, 0, 0)})
    c = Clip("fighter_legend_attack", 0.85).at(0, STANCE).at(0.26, high).at(0.42, low).at(0.7, low).at(1.0, STANCE) \
        .flash(0.36, 0).hit(0.42, "attack", 0).move([(0, 0), (0.26, 0), (0.45, 0.5), (1.0, 0.5)])
    A.append(("Legend_Attack", c))
    soar = P(high, hips(1.7), {"UpperLeg_L": (-70, 0, 0), "LowerLeg_L": (100, 0, 0), "UpperLeg_R": (-40, 0, 0),
                               "LowerLeg_R": (110, 0, 0)})
    c = Clip("fighter_legend_power", 1.4).at(0, STANCE).at(0.2, CROUCH).at(0.4, soar).at(0.54, low) \
        .at(0.8, low).at(1.0, STANCE).flash(0.5, 1).hit(0.54, "power", 0).hit(0.64, "power", 1) \
        .move([(0, 0), (0.2, 0), (0.54, 1.1), (1.0, 1.1)])
    A.append(("Legend_Power", c))
    return A


def enemy_attacks():
    """(state name, clip, event name) of the enemies' attacks, index order 20.."""
    E = []
    punch = P(STANCE, hips(0.88), {"Spine": (10, -25, 0), "UpperArm_R": (-90, 0, 5), "LowerArm_R": (0, 0, 0),
                                   "UpperLeg_L": (-30, 0, -5), "LowerLeg_L": (30, 0, 0)})
    windup = P(STANCE, {"Spine": (0, 30, 0), "UpperArm_R": (-10, 0, 40), "LowerArm_R": (-110, 0, 0)})
    E.append(("Enemy_Punch", Clip("fighter_enemy_punch", 0.9).at(0, STANCE).at(0.3, windup).at(0.45, punch)
              .at(0.7, punch).at(1.0, STANCE).hit(0.45, "punch", 0).move([(0, 0), (0.3, 0), (0.5, 0.3), (1.0, 0.3)]),
              "punch"))
    chamber = P(STANCE, {"UpperLeg_R": (-80, 0, 0), "LowerLeg_R": (100, 0, 0), "Spine": (-10, 0, 0)})
    kick = P(STANCE, hips(0.9), {"UpperLeg_R": (-90, 0, 0), "LowerLeg_R": (0, 0, 0), "Foot_R": (-20, 0, 0),
                                 "Spine": (-20, 0, 0), "UpperArm_R": (10, 0, 30), "UpperArm_L": (-20, 0, -30)})
    E.append(("Enemy_Kick", Clip("fighter_enemy_kick", 1.0).at(0, STANCE).at(0.3, chamber).at(0.45, kick)
              .at(0.65, chamber).at(1.0, STANCE).hit(0.45, "kick", 0), "kick"))
    w, s = overhead(two_hands=True)
    E.append(("Enemy_Slam", Clip("fighter_enemy_slam", 1.2).at(0, STANCE).at(0.38, w).at(0.52, s).at(0.78, s)
              .at(1.0, STANCE).hit(0.52, "slam", 0), "slam"))
    wind = P(STANCE, WRIST_R, {"Spine": (-10, 25, 0), "UpperArm_R": (-150, 0, 25), "LowerArm_R": (-80, 0, 0)})
    release = P(STANCE, WRIST_R, {"Spine": (18, -25, 0), "UpperArm_R": (-70, -30, 10), "LowerArm_R": (-10, 0, 0)})
    E.append(("Enemy_Throw", Clip("fighter_enemy_throw", 1.1).at(0, STANCE).at(0.38, wind).at(0.52, release)
              .at(0.75, release).at(1.0, STANCE).hit(0.52, "throw", 0), "throw"))
    pull, stab = thrust()
    E.append(("Enemy_Lunge", Clip("fighter_enemy_lunge", 1.0).at(0, STANCE).at(0.3, add(pull, **{"@hips": (0, -0.1, 0)}))
              .at(0.48, stab).at(0.72, stab).at(1.0, STANCE).hit(0.48, "lunge", 0)
              .move([(0, 0), (0.3, 0), (0.5, 1.2), (1.0, 1.25)]), "lunge"))
    sw, ss, sf = slash(True, 30)
    E.append(("Enemy_Swipe", Clip("fighter_enemy_swipe", 0.9).at(0, STANCE).at(0.3, sw).at(0.45, ss).at(0.68, sf)
              .at(1.0, STANCE).hit(0.45, "swipe", 0), "swipe"))
    bw, bs = overhead(two_hands=True)
    bw = add(bw, Spine=(-10, 0, 0))
    E.append(("Boss_Smash", Clip("fighter_boss_smash", 1.6).at(0, STANCE).at(0.45, bw).at(0.55, bw).at(0.62, bs)
              .at(0.85, bs).at(1.0, STANCE).hit(0.62, "smash", 0), "smash"))
    c = Clip("fighter_boss_spin", 1.8).at(0, STANCE).at(0.15, ARMS_OUT)
    spin_keys(c, 0.2, 0.8, 2, ARMS_OUT, [0.35, 0.5, 0.65], "spin")
    c.at(1.0, STANCE)
    E.append(("Boss_Spin", c, "spin"))
    jump = P(STANCE, hips(1.5), {"UpperLeg_L": (-70, 0, -10), "LowerLeg_L": (110, 0, 0), "UpperLeg_R": (-70, 0, 10),
                                 "LowerLeg_R": (110, 0, 0), "UpperArm_R": (-160, 0, 20), "UpperArm_L": (-160, 0, -20)})
    stomp = P(CROUCH, hips(0.7), {"UpperArm_R": (-30, 0, 40), "UpperArm_L": (-30, 0, -40)})
    E.append(("Boss_Stomp", Clip("fighter_boss_stomp", 1.5).at(0, STANCE).at(0.3, CROUCH).at(0.5, jump)
              .at(0.6, stomp).at(0.85, stomp).at(1.0, STANCE).hit(0.6, "stomp", 0), "stomp"))
    charge = P(run_pose(0.0), {"Spine": (35, 0, 0), "UpperArm_R": (-20, 0, 30), "UpperArm_L": (-20, 0, -30)})
    charge2 = P(run_pose(0.5), {"Spine": (35, 0, 0), "UpperArm_R": (-20, 0, 30), "UpperArm_L": (-20, 0, -30)})
    c = Clip("fighter_boss_charge", 1.6).at(0, STANCE).at(0.2, CROUCH)
    for k, f in enumerate([0.3, 0.4, 0.5, 0.6, 0.7, 0.8]):
        c.at(f, charge if k % 2 == 0 else charge2)
    c.at(1.0, STANCE).hit(0.45, "charge", 0).hit(0.7, "charge", 1).move([(0, 0), (0.25, 0), (0.85, 3.0), (1.0, 3.0)])
    E.append(("Boss_Charge", c, "charge"))
    return E


# ---- dances -------------------------------------------------------------------------------------


def dance_clips():
    D = []

    def wave(p):
        return P(RELAXED, hips(0.95), {"Hips": (0, 0, 6 * sin(p)), "UpperArm_R": (0, 0, 160),
                                       "LowerArm_R": (0, 0, 25 * sin(p, 2)), "Head": (0, 0, -6 * sin(p))})
    D.append(cycle("fighter_dance_1", 1.2, wave))

    def disco(p):
        up = P(RELAXED, {"UpperArm_R": (0, 0, 150), "LowerArm_R": (0, 0, 0), "UpperArm_L": (-20, 0, -20),
                         "Hips": (0, 0, -8), "Head": (0, 0, 10)})
        down = P(RELAXED, {"UpperArm_R": (-40, -40, 60), "LowerArm_R": (0, 0, 0), "UpperArm_L": (-20, 0, -20),
                           "Hips": (0, 0, 8), "Head": (15, -20, 0)})
        return up if sin(p) >= 0 else down
    D.append(cycle("fighter_dance_2", 1.0, disco, samples=4))

    def jacks(p):
        a = abs(sin(p))
        return P(hips(0.95 + 0.12 * a), {"UpperArm_R": (0, 0, 20 + 140 * a), "UpperArm_L": (0, 0, -20 - 140 * a),
                                         "UpperLeg_R": (0, 0, 4 + 16 * a), "UpperLeg_L": (0, 0, -4 - 16 * a)})
    D.append(cycle("fighter_dance_3", 1.0, jacks))

    def robot(p):
        step = int(p * 4) % 4
        poses = [{"UpperArm_R": (-90, 0, 0), "LowerArm_R": (-90, 0, 0), "UpperArm_L": (0, 0, -20), "Head": (0, 30, 0)},
                 {"UpperArm_R": (0, 0, 90), "LowerArm_R": (0, 0, 90), "UpperArm_L": (-90, 0, 0), "Head": (0, 0, 0)},
                 {"UpperArm_L": (-90, 0, 0), "LowerArm_L": (-90, 0, 0), "UpperArm_R": (0, 0, 20), "Head": (0, -30, 0)},
                 {"UpperArm_L": (0, 0, -90), "LowerArm_L": (0, 0, -90), "UpperArm_R": (-90, 0, 0), "Chest": (0, 20, 0)}]
        return P(RELAXED, poses[step])
    c = Clip("fighter_dance_4", 1.6, loop=True, interpolation="step")
    for i in range(5):
        c.at(i / 4.0, robot((i % 4) / 4.0 + 0.01))
    D.append(c)

    def sway(p):
        return P(RELAXED, hips(0.93, x=0.05 * sin(p)), {
            "Hips": (0, 0, 12 * sin(p)), "Spine": (0, 0, -14 * sin(p)), "Head": (0, 0, 6 * sin(p)),
            "UpperArm_R": (20, 0, 35), "LowerArm_R": (-110, 0, 0), "UpperArm_L": (20, 0, -35), "LowerArm_L": (-110, 0, 0),
            "UpperLeg_L": (-10 * max(0, sin(p)), 0, 0), "UpperLeg_R": (-10 * max(0, -sin(p)), 0, 0)})
    D.append(cycle("fighter_dance_5", 1.4, sway))

    def spin(p):
        return P(RELAXED, hips(0.98), {"Hips": (0, 360 * p, 0), "UpperArm_R": (0, 0, 165), "UpperArm_L": (0, 0, -165),
                                       "Head": (-15, 0, 0)})
    D.append(cycle("fighter_dance_6", 1.2, spin))

    def floss(p):
        s = sin(p, 2)
        return P(RELAXED, {"Hips": (0, 0, 12 * s), "UpperArm_R": (20 * s, 0, 25 * s), "UpperArm_L": (-20 * s, 0, 25 * s),
                           "LowerArm_R": (0, 0, 0), "LowerArm_L": (0, 0, 0), "Spine": (0, 0, -8 * s)})
    D.append(cycle("fighter_dance_7", 1.0, floss, samples=16))

    def shuffle(p):
        return P(STANCE, hips(0.9 + 0.04 * abs(sin(p, 2))), {
            "UpperLeg_R": (-50 * max(0, sin(p)), 0, 5), "LowerLeg_R": (10, 0, 0),
            "UpperLeg_L": (-50 * max(0, -sin(p)), 0, -5), "LowerLeg_L": (10, 0, 0),
            "UpperArm_R": (-30 * sin(p), 0, 20), "UpperArm_L": (30 * sin(p), 0, -20)})
    D.append(cycle("fighter_dance_8", 0.8, shuffle))

    def chicken(p):
        f = abs(sin(p, 2))
        return P(RELAXED, hips(0.85), {"Spine": (20, 0, 0), "Head": (-10 + 25 * f, 0, 0),
                                       "UpperArm_R": (30, 0, 20 + 50 * f), "LowerArm_R": (-150, 0, 0),
                                       "UpperArm_L": (30, 0, -20 - 50 * f), "LowerArm_L": (-150, 0, 0),
                                       "UpperLeg_L": (-30, 0, -10), "LowerLeg_L": (40, 0, 0),
                                       "UpperLeg_R": (-30, 0, 10), "LowerLeg_R": (40, 0, 0)})
    D.append(cycle("fighter_dance_9", 1.0, chicken, samples=16))

    def squats(p):
        a = abs(sin(p))
        return P(hips(0.95 - 0.22 * a), {"UpperLeg_L": (-70 * a, 0, -8), "LowerLeg_L": (100 * a, 0, 0),
                                          "UpperLeg_R": (-70 * a, 0, 8), "LowerLeg_R": (100 * a, 0, 0),
                                          "Foot_L": (-30 * a, 0, 0), "Foot_R": (-30 * a, 0, 0), "Spine": (20 * a, 0, 0),
                                          "UpperArm_R": (-90, 0, 5), "UpperArm_L": (-90, 0, -5)})
    D.append(cycle("fighter_dance_10", 1.0, squats))

    def victory(p):
        r = max(0, sin(p))
        l = max(0, -sin(p))
        return P(RELAXED, hips(0.95 + 0.05 * (r + l)), {
            "UpperArm_R": (-20, 0, 30 + 140 * r), "LowerArm_R": (-90 + 80 * r, 0, 0),
            "UpperArm_L": (-20, 0, -30 - 140 * l), "LowerArm_L": (-90 + 80 * l, 0, 0),
            "Head": (-15, 0, 0)})
    D.append(cycle("fighter_dance_11", 1.2, victory))

    def twist(p):
        s = sin(p, 2)
        return P(hips(0.85), {"Hips": (0, 25 * s, 0), "Spine": (5, -40 * s, 0), "UpperArm_R": (-30, 0, 40),
                              "LowerArm_R": (-90, 0, 0), "UpperArm_L": (-30, 0, -40), "LowerArm_L": (-90, 0, 0),
                              "UpperLeg_L": (-35, 0, -6), "LowerLeg_L": (50, 0, 0), "UpperLeg_R": (-35, 0, 6),
                              "LowerLeg_R": (50, 0, 0)})
    D.append(cycle("fighter_dance_12", 1.2, twist, samples=16))
    return D
