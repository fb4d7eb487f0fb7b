"""Fighter models built from primitives on one humanoid bone hierarchy.

Every model (player skins, enemies, bosses) shares the skeleton below, so one controller and one set of
clips animate them all. Bones carry no geometry of their own: each bone has child nodes named
"<part>_geo" with a MeshRenderer. In the rest pose every bone has identity rotation, so a bone's axes
are the model's: +x right, +y up, +z forward.

    <model root>            Animator (controller:fighter)
      Hips                  (0, 0.95, 0)
        Spine
          Chest
            Neck
              Head          alternative heads Head_A, Head_B, Head_C below it on enemies
            Shoulder_L / Shoulder_R
              UpperArm_L / UpperArm_R
                LowerArm_L / LowerArm_R
                  Hand_L / Hand_R        weapon holders attach here
        UpperLeg_L / UpperLeg_R
          LowerLeg_L / LowerLeg_R
            Foot_L / Foot_R
              Ball_L / Ball_R            foot attachment nodes
"""

HIPS_HEIGHT = 0.95


def r(v, digits=4):
    return [round(float(x), digits) for x in v]


def node(name, pos=(0, 0, 0), rot=None, scale=None, components=None, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    if any(abs(p) > 1e-9 for p in pos):
        n["position"] = r(pos)
    if rot is not None and any(abs(a) > 1e-9 for a in rot):
        n["rotation"] = r(rot, 2)
    if scale is not None and any(abs(s - 1) > 1e-9 for s in scale):
        n["scale"] = r(scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def renderer(mesh, color, emission=None):
    material = color if emission is None else {"color": color, "emission": emission}
    return {"type": "MeshRenderer", "mesh": mesh, "material": material}


def geo(name, mesh, pos, size, color, rot=None, emission=None):
    """A primitive part. `size` is the part's extent; capsules and cylinders are 2 tall at scale 1."""
    sx, sy, sz = size
    if mesh in ("capsule", "cylinder"):
        sy = sy / 2.0
    return node(name + "_geo", pos, rot, (sx, sy, sz), [renderer(mesh, color, emission)])


# ---- the body ---------------------------------------------------------------------------------


class Look:
    """Colours and proportions of one model."""

    def __init__(self, **kw):
        self.skin = "#f1c27d"
        self.shirt = "#ffffff"
        self.sleeve = None  # colour of the upper arms; the skin colour for a tank top
        self.forearm = None
        self.pants = "#2f4fb5"
        self.shoes = "#2a2a2a"
        self.hair = "#4a3020"
        self.eyes = "#1c1c24"
        self.gloves = None
        self.width = 1.0  # torso and shoulders
        self.limbs = 1.0  # limb thickness
        self.head = 1.0  # head size
        self.belly = 1.0
        self.scale = 1.0  # whole model
        self.hair_style = "short"  # short, none, long, flat
        self.torso_extra = []  # extra nodes under Chest
        self.hips_extra = []
        self.head_extra = []  # extra nodes under Head (hats, beards...)
        self.shoulder_extra = None  # function(side) -> nodes under Shoulder_<side>
        self.head_shape = "sphere"
        self.__dict__.update(kw)


def head_nodes(look, prefix=""):
    """The face: head, eyes, hair, and the look's head extras (positions relative to the Head bone)."""
    h = 0.42 * look.head
    cy = 0.2 * look.head
    parts = []
    if look.head_shape == "box":
        parts.append(geo(prefix + "Skull", "roundedbox", (0, cy, 0), (h * 0.95, h * 0.9, h * 0.9), look.skin))
    else:
        parts.append(geo(prefix + "Skull", "sphere", (0, cy, 0), (h, h * 1.02, h * 0.96), look.skin))
    ex = 0.075 * look.head
    parts.append(geo(prefix + "EyeL", "sphere", (-ex, cy + 0.02 * look.head, h * 0.44), (0.055, 0.07, 0.03), look.eyes))
    parts.append(geo(prefix + "EyeR", "sphere", (ex, cy + 0.02 * look.head, h * 0.44), (0.055, 0.07, 0.03), look.eyes))
    if look.hair_style == "short":
        parts.append(geo(prefix + "Hair", "sphere", (0, cy + h * 0.2, -h * 0.05), (h * 1.04, h * 0.62, h * 1.0), look.hair))
    elif look.hair_style == "flat":
        parts.append(geo(prefix + "Hair", "sphere", (0, cy + h * 0.3, -h * 0.02), (h * 0.98, h * 0.4, h * 0.95), look.hair))
    elif look.hair_style == "long":
        parts.append(geo(prefix + "Hair", "sphere", (0, cy + h * 0.12, -h * 0.12), (h * 1.08, h * 0.9, h * 0.95), look.hair))
    if look.head_extra:
        # Headwear is authored around a head of 0.36 centred 0.17 above the Head bone.
        k = h / 0.36
        parts.append(node(prefix + "Headwear", (0, cy - 0.17 * k, 0), scale=(k, k, k), children=look.head_extra))
    return parts


def arm(side, look):
    s = -1 if side == "L" else 1
    t = look.limbs
    sleeve = look.sleeve or look.shirt
    forearm = look.forearm or look.skin
    glove = look.gloves or look.skin
    hand = node("Hand_" + side, (0, -0.26, 0), children=[
        geo("Fist_" + side, "roundedbox", (0, -0.06, 0.005), (0.14 * t, 0.14, 0.14 * t), glove)])
    lower = node("LowerArm_" + side, (0, -0.27, 0), children=[
        geo("Forearm_" + side, "capsule", (0, -0.12, 0), (0.125 * t, 0.3, 0.125 * t), forearm), hand])
    upper = node("UpperArm_" + side, (s * 0.03, -0.02, 0), children=[
        geo("Bicep_" + side, "capsule", (0, -0.13, 0), (0.145 * t, 0.32, 0.145 * t), sleeve), lower])
    extra = look.shoulder_extra(side) if look.shoulder_extra else []
    return node("Shoulder_" + side, (s * 0.2 * look.width, 0.17, 0), children=[
        geo("Deltoid_" + side, "sphere", (0, -0.02, 0), (0.19 * t, 0.18 * t, 0.18 * t), sleeve)] + extra + [upper])


def leg(side, look):
    s = -1 if side == "L" else 1
    t = look.limbs
    ball = node("Ball_" + side, (0, -0.05, 0.1))
    foot = node("Foot_" + side, (0, -0.42, 0), children=[
        geo("Shoe_" + side, "roundedbox", (0, -0.015, 0.05), (0.16 * t, 0.1, 0.28), look.shoes), ball])
    lower = node("LowerLeg_" + side, (0, -0.42, 0), children=[
        geo("Shin_" + side, "capsule", (0, -0.2, 0), (0.165 * t, 0.44, 0.165 * t), look.pants), foot])
    return node("UpperLeg_" + side, (s * 0.11 * min(look.width, 1.2), -0.06, 0), children=[
        geo("Thigh_" + side, "capsule", (0, -0.2, 0), (0.2 * t, 0.46, 0.2 * t), look.pants), lower])


def skeleton(look, head_children=None):
    """The Hips node with the whole body below it."""
    w = look.width
    head = node("Head", (0, 0.07, 0), children=head_children if head_children is not None else head_nodes(look))
    neck = node("Neck", (0, 0.24, 0), children=[
        geo("NeckPart", "cylinder", (0, 0.02, 0), (0.11, 0.1, 0.11), look.skin), head])
    chest = node("Chest", (0, 0.16, 0), children=[
        geo("Torso", "roundedbox", (0, 0.1, 0), (0.44 * w, 0.32, 0.26 * max(1.0, look.belly * 0.9)), look.shirt),
        neck, arm("L", look), arm("R", look)] + look.torso_extra)
    spine = node("Spine", (0, 0.08, 0), children=[
        geo("Belly", "roundedbox", (0, 0.03, 0.01 * look.belly), (0.38 * w, 0.18, 0.22 * look.belly), look.shirt),
        chest])
    hips = node("Hips", (0, HIPS_HEIGHT, 0), children=[
        geo("Pelvis", "roundedbox", (0, -0.03, 0), (0.36 * w, 0.17, 0.23), look.pants)] + look.hips_extra + [
        spine, leg("L", look), leg("R", look)])
    return hips


def model(name, look, head_children=None, extra_components=None, always_animate=True):
    # Off screen, a model that does not always animate keeps its events and root motion but leaves
    # its bones alone.
    components = [{"type": "Animator", "controller": "controller:fighter", "alwaysAnimate": always_animate}]
    components += extra_components or []
    s = look.scale
    return node(name, scale=(s, s, s), components=components, children=[skeleton(look, head_children)])


# ---- headwear and outfits -----------------------------------------------------------------------


def at_head(look, y):
    return 0.17 * look.head + y * look.head


def hat_cap(color, backwards=False, look=None):
    brim_z = -0.17 if backwards else 0.17
    return [geo("CapTop", "sphere", (0, 0.3, -0.01), (0.39, 0.24, 0.39), color),
            geo("CapBrim", "box", (0, 0.26, brim_z), (0.3, 0.025, 0.18), color)]


def hat_headband(color):
    return [geo("Headband", "cylinder", (0, 0.25, 0), (0.375, 0.06, 0.36), color),
            geo("BandTail", "box", (0.04, 0.22, -0.2), (0.05, 0.14, 0.02), color, rot=(20, 0, 15))]


def hat_cowboy(color):
    return [geo("HatBrim", "cylinder", (0, 0.3, 0), (0.62, 0.03, 0.62), color),
            geo("HatCrown", "cylinder", (0, 0.38, 0), (0.3, 0.16, 0.3), color),
            geo("HatBand", "cylinder", (0, 0.32, 0), (0.31, 0.03, 0.31), "#3a2414")]


def hat_cone(color, height=0.5, name="Cone"):
    return [geo(name + "Brim", "cylinder", (0, 0.3, 0), (0.5, 0.03, 0.5), color),
            geo(name, "cone", (0, 0.3 + height / 2, -0.02), (0.34, height, 0.34), color, rot=(-8, 0, 0))]


def hat_crown(gold="#f2c230"):
    parts = [geo("CrownBand", "cylinder", (0, 0.34, 0), (0.32, 0.09, 0.32), gold, emission="#302000")]
    for i, (x, z) in enumerate([(0, 0.14), (0.13, 0.04), (-0.13, 0.04), (0.08, -0.12), (-0.08, -0.12)]):
        parts.append(geo("CrownPoint%d" % i, "cone", (x, 0.43, z), (0.07, 0.1, 0.07), gold, emission="#302000"))
    parts.append(geo("CrownGem", "sphere", (0, 0.34, 0.16), (0.05, 0.05, 0.03), "#d0204a", emission="#400010"))
    return parts


def hat_helmet(color, horns=None, visor=None):
    if visor:
        parts = [geo("Helmet", "sphere", (0, 0.2, -0.01), (0.42, 0.4, 0.42), color)]
    else:
        parts = [geo("Helmet", "sphere", (0, 0.27, -0.01), (0.41, 0.3, 0.41), color),
                 geo("HelmetRim", "cylinder", (0, 0.24, 0), (0.4, 0.04, 0.4), "#6d737a")]
    if visor:
        parts.append(geo("Visor", "box", (0, 0.19, 0.19), (0.26, 0.04, 0.04), visor))
    if horns:
        parts.append(geo("HornL", "cone", (-0.2, 0.34, 0), (0.07, 0.2, 0.07), horns, rot=(0, 0, 35)))
        parts.append(geo("HornR", "cone", (0.2, 0.34, 0), (0.07, 0.2, 0.07), horns, rot=(0, 0, -35)))
    return parts


def beard(color, long=False):
    if long:
        return [geo("Beard", "cone", (0, 0.02, 0.11), (0.26, 0.34, 0.14), color, rot=(180, 0, 0))]
    return [geo("Beard", "sphere", (0, 0.07, 0.1), (0.3, 0.2, 0.2), color)]


def mohawk(color):
    return [geo("Mohawk%d" % i, "box", (0, 0.38 - abs(i - 1) * 0.03, 0.12 - i * 0.11), (0.06, 0.17, 0.1), color,
                rot=(-20 + 20 * i, 0, 0)) for i in range(3)]


def shoulder_pads(color):
    def pads(side):
        s = -1 if side == "L" else 1
        return [geo("Pad_" + side, "roundedbox", (s * 0.02, 0.04, 0), (0.2, 0.08, 0.2), color, rot=(0, 0, s * -15))]
    return pads


def shoulder_spikes(color):
    def spikes(side):
        s = -1 if side == "L" else 1
        return [geo("Spike_" + side, "cone", (s * 0.05, 0.08, 0), (0.06, 0.12, 0.06), color, rot=(0, 0, s * -30))]
    return spikes


# ---- player skins -------------------------------------------------------------------------------


def skin_looks():
    """The twelve player skins, in collection order."""
    looks = []

    looks.append(("Rookie", Look(shirt="#f4f4f4", sleeve="#f1c27d", pants="#2f4fb5",
                                 head_extra=hat_headband("#e23b3b"))))

    looks.append(("Street", Look(skin="#c68642", shirt="#d8443c", forearm="#d8443c", pants="#3b5a8c", shoes="#efefef",
                                 hair="#1e1e1e", head=1.05, head_extra=hat_cap("#222831", backwards=True))))

    looks.append(("Ninja", Look(skin="#e8b98a", shirt="#26262c", forearm="#26262c", pants="#26262c", shoes="#1a1a1e",
                                hair="#26262c", limbs=0.9, scale=0.96,
                                head_extra=[geo("Mask", "sphere", (0, 0.13, 0.01), (0.375, 0.22, 0.36), "#26262c"),
                                            geo("Scarf", "box", (0.05, 0.2, -0.21), (0.06, 0.05, 0.24), "#c0202a",
                                                rot=(-35, 15, 0))],
                                torso_extra=[geo("Sash", "cylinder", (0, -0.05, 0), (0.46, 0.05, 0.28), "#c0202a")])))

    steel = "#b8c0cc"
    looks.append(("Knight", Look(shirt=steel, sleeve=steel, forearm=steel, pants="#6f7783", shoes="#5a616b", gloves="#5a616b",
                                 hair_style="none", width=1.15, scale=1.04,
                                 head_extra=hat_helmet(steel, visor="#1a1a1a") + [
                                     geo("Plume", "box", (0, 0.45, -0.04), (0.05, 0.14, 0.26), "#c62828")],
                                 shoulder_extra=shoulder_pads("#8d96a3"),
                                 torso_extra=[geo("Tabard", "box", (0, 0.06, 0.135), (0.24, 0.36, 0.02), "#2956b2")])))

    looks.append(("Pirate", Look(skin="#d9a066", shirt="#f5f0e6", pants="#6b4a2e", shoes="#1b1b1b", hair="#1b1b1b",
                                 head_extra=[geo("Bandana", "sphere", (0, 0.27, -0.02), (0.39, 0.24, 0.39), "#c0392b"),
                                             geo("Eyepatch", "box", (0.075, 0.19, 0.18), (0.09, 0.07, 0.02), "#111111")]
                                 + beard("#1b1b1b"),
                                 torso_extra=[geo("Belt", "cylinder", (0, -0.05, 0), (0.46, 0.06, 0.28), "#3a2a1a"),
                                              geo("Buckle", "box", (0, -0.05, 0.14), (0.07, 0.06, 0.02), "#f2c230")])))

    looks.append(("Cowboy", Look(shirt="#e8d6a8", pants="#41608f", shoes="#7b4a22", hair="#8a5a2b", scale=1.02,
                                 head_extra=hat_cowboy("#9c6b3c"),
                                 torso_extra=[geo("Vest", "roundedbox", (0, 0.1, 0.005), (0.46, 0.3, 0.27), "#8b5a2b"),
                                              geo("Badge", "sphere", (-0.1, 0.16, 0.14), (0.06, 0.06, 0.02), "#f2c230",
                                                  emission="#201800")])))

    robe = "#5b3a9e"
    looks.append(("Wizard", Look(skin="#f0c8a0", shirt=robe, forearm=robe, pants=robe, shoes="#3a2466", hair="#e6e6e6",
                                 limbs=0.9, scale=0.98, hair_style="long",
                                 head_extra=hat_cone(robe, 0.55, "WizardHat") + beard("#efefef", long=True),
                                 hips_extra=[geo("RobeSkirt", "cone", (0, -0.3, 0), (0.56, 0.62, 0.46), robe)])))

    looks.append(("Viking", Look(skin="#f0b48a", shirt="#7a5c3a", sleeve="#f0b48a", pants="#4a4a4a", shoes="#5c3d22",
                                 hair="#d2691e", width=1.25, limbs=1.2, scale=1.08, hair_style="long",
                                 head_extra=hat_helmet("#8e949c", horns="#f2ead8") + beard("#d2691e"),
                                 torso_extra=[geo("Fur", "roundedbox", (0, 0.25, 0), (0.52, 0.1, 0.3), "#c9b79c")])))

    metal = "#9aa4ad"
    looks.append(("Robot", Look(skin=metal, shirt="#6f7a85", sleeve=metal, pants="#6f7a85", shoes="#4b535b", eyes="#39e6ff",
                                hair_style="none", head_shape="box",
                                head_extra=[geo("VisorGlow", "box", (0, 0.19, 0.17), (0.27, 0.06, 0.02), "#39e6ff",
                                                emission="#0a5a66"),
                                            geo("Antenna", "cylinder", (0, 0.38, 0), (0.02, 0.14, 0.02), "#4b535b"),
                                            geo("AntennaTip", "sphere", (0, 0.46, 0), (0.06, 0.06, 0.06), "#ff4040",
                                                emission="#600000")],
                                torso_extra=[geo("ChestLight", "sphere", (0, 0.12, 0.13), (0.08, 0.08, 0.03), "#39e6ff",
                                                 emission="#0a5a66")])))

    looks.append(("Chef", Look(shirt="#fafafa", sleeve="#fafafa", pants="#5f5f5f", shoes="#2b2b2b", belly=1.35,
                               width=1.15, head_extra=[
                                   geo("ChefBand", "cylinder", (0, 0.3, 0), (0.34, 0.1, 0.34), "#ffffff"),
                                   geo("ChefPuff", "sphere", (0, 0.45, 0), (0.44, 0.26, 0.44), "#ffffff")],
                               torso_extra=[geo("Neckerchief", "cone", (0, 0.22, 0.12), (0.16, 0.12, 0.04), "#d32f2f",
                                                rot=(180, 0, 0)),
                                            geo("Buttons", "box", (0, 0.05, 0.135), (0.03, 0.22, 0.01), "#bdbdbd")])))

    looks.append(("Punk", Look(skin="#f1c27d", shirt="#1e1e1e", sleeve="#1e1e1e", forearm="#f1c27d", pants="#8e1b1b",
                               shoes="#111111", hair_style="none", limbs=0.92, scale=0.97,
                               head_extra=mohawk("#39d353"), shoulder_extra=shoulder_spikes("#d8d8d8"))))

    looks.append(("King", Look(skin="#f0c8a0", shirt="#b3122e", sleeve="#b3122e", forearm="#b3122e", pants="#7d0c20",
                               shoes="#3a1a10", gloves="#f4f4f4", hair="#bdbdbd", width=1.2, belly=1.25, scale=1.04,
                               head_extra=hat_crown() + beard("#d6d6d6"),
                               torso_extra=[geo("Cape", "box", (0, -0.05, -0.16), (0.5, 0.75, 0.03), "#7d0c20",
                                                rot=(-8, 0, 0)),
                                            geo("Collar", "cylinder", (0, 0.27, 0), (0.5, 0.08, 0.32), "#f4f4f4")])))
    return looks


# ---- enemies and bosses -------------------------------------------------------------------------


def alt_heads(base_look, variants):
    """Head_A, Head_B, Head_C... below the Head bone, only the first shown."""
    heads = []
    for i, extra in enumerate(variants):
        letter = chr(ord("A") + i)
        look = Look(**{**base_look.__dict__, "head_extra": extra.get("extra", []),
                       "hair_style": extra.get("hair", base_look.hair_style),
                       "hair": extra.get("hairColor", base_look.hair),
                       "skin": extra.get("skin", base_look.skin)})
        heads.append(node("Head_" + letter, active=(i == 0), children=head_nodes(look, prefix=letter)))
    return heads


def enemy_looks():
    """(name, look, head variants, kind) of each enemy kind, bosses last."""
    enemies = []
    thug = Look(skin="#e0ac69", shirt="#6d7278", forearm="#6d7278", pants="#55595e", shoes="#222222", hair="#2b2b2b")
    enemies.append(("Thug", thug, [{"hair": "none"},
                                   {"extra": [geo("Beanie", "sphere", (0, 0.3, -0.01), (0.4, 0.3, 0.4), "#333a44")]},
                                   {"extra": hat_cap("#b71c1c")}], "enemy"))
    brawler = Look(skin="#c68642", shirt="#b0413e", sleeve="#c68642", pants="#37474f", shoes="#1b1b1b", hair="#111111",
                   limbs=1.3, width=1.15)
    enemies.append(("Brawler", brawler, [{"hair": "none", "extra": mohawk("#ff6f00")},
                                         {"hair": "flat"},
                                         {"extra": [geo("Bandana", "sphere", (0, 0.27, -0.02), (0.39, 0.24, 0.39),
                                                        "#1565c0")]}], "enemy"))
    rogue = Look(skin="#d9a066", shirt="#2e4a3a", forearm="#2e4a3a", pants="#263238", shoes="#1b1b1b", limbs=0.85,
                 scale=0.97)
    enemies.append(("Rogue", rogue, [{"extra": [geo("Hood", "sphere", (0, 0.2, -0.03), (0.44, 0.44, 0.44), "#2e4a3a")]},
                                     {"extra": [geo("Mask", "sphere", (0, 0.13, 0.01), (0.375, 0.22, 0.36), "#1b1b1b")]},
                                     {"extra": [geo("Goggles", "box", (0, 0.2, 0.17), (0.3, 0.08, 0.04), "#ffb300")]}],
                    "enemy"))
    heavy = Look(skin="#f0b48a", shirt="#4b5d7a", sleeve="#f0b48a", pants="#4b5d7a", shoes="#3e2723", width=1.4,
                 belly=1.5, limbs=1.25, scale=1.08, hair="#5d4037")
    enemies.append(("Heavy", heavy, [{"hair": "none", "extra": [
                                          geo("HardHat", "sphere", (0, 0.28, 0), (0.42, 0.28, 0.42), "#fbc02d"),
                                          geo("HardHatBrim", "cylinder", (0, 0.26, 0), (0.48, 0.02, 0.48), "#fbc02d")]},
                                     {"hair": "none", "extra": beard("#5d4037")},
                                     {"extra": [geo("Bucket", "cylinder", (0, 0.3, 0), (0.36, 0.2, 0.36), "#9e9e9e")]}],
                     "enemy"))
    thrower = Look(skin="#8d5524", shirt="#d9822b", sleeve="#8d5524", pants="#5d4037", shoes="#212121", hair="#1b1b1b")
    enemies.append(("Thrower", thrower, [{"extra": hat_cap("#2e7d32")},
                                         {"extra": [geo("Turban", "sphere", (0, 0.3, -0.01), (0.42, 0.28, 0.42),
                                                        "#fafafa")]},
                                         {"extra": hat_headband("#fdd835")}], "enemy"))
    ogre = Look(skin="#6aa84f", shirt="#6aa84f", sleeve="#6aa84f", pants="#6d4c41", shoes="#4e342e", eyes="#ffeb3b",
                width=1.4, limbs=1.45, belly=1.4, head=1.1, scale=1.7, hair_style="none",
                hips_extra=[geo("Loincloth", "box", (0, -0.16, 0.1), (0.3, 0.28, 0.03), "#6d4c41")])
    enemies.append(("Ogre", ogre, [{"extra": hat_helmet("#5d4037", horns="#eeeeee")},
                                   {"extra": [geo("TuskL", "cone", (-0.07, 0.06, 0.16), (0.04, 0.1, 0.04), "#fff8e1"),
                                              geo("TuskR", "cone", (0.07, 0.06, 0.16), (0.04, 0.1, 0.04), "#fff8e1")]},
                                   {"extra": [geo("SpikeHelm", "sphere", (0, 0.24, 0), (0.42, 0.34, 0.42), "#455a64")]
                                    + mohawk("#b0bec5")}], "boss"))
    warlord = Look(skin="#d7a27a", shirt="#4a2030", sleeve="#4a2030", forearm="#4a2030", pants="#2b1018",
                   shoes="#1b1b1b", gloves="#c9a227", width=1.3, limbs=1.25, scale=1.6, hair_style="none",
                   shoulder_extra=shoulder_pads("#c9a227"),
                   torso_extra=[geo("WarCape", "box", (0, -0.05, -0.16), (0.55, 0.8, 0.03), "#7f0000", rot=(-8, 0, 0))])
    enemies.append(("Warlord", warlord, [{"extra": [geo("SkullMask", "sphere", (0, 0.16, 0.04), (0.38, 0.36, 0.34),
                                                        "#efebe9"),
                                                    geo("SkullEyes", "box", (0, 0.2, 0.2), (0.2, 0.05, 0.02), "#b71c1c",
                                                        emission="#400000")]},
                                         {"extra": hat_crown("#c9a227") + beard("#3e2723")},
                                         {"extra": hat_helmet("#37474f", horns="#c9a227", visor="#ff3d00")}], "boss"))
    return enemies


# ---- weapons ------------------------------------------------------------------------------------
# A weapon template is placed at a hand holder (the fighter's `rightHand` / `leftHand`). The right
# holder sits under Hand_R turned (0, 90, -90), so its -y axis is the hand's +z; the left holder
# is unturned. Blades run from the grip along -y (right) or +z (left); attack poses cock the wrist so
# the weapon extends the arm.
RIGHT_GRIP = (0.086, -0.006, -0.064)
LEFT_GRIP = (0.064, -0.034, 0.006)


def along_right(d):
    """The point at offset d along a right-hand weapon's axis from the grip (negative: towards the tip)."""
    return (RIGHT_GRIP[0], RIGHT_GRIP[1] + d, RIGHT_GRIP[2])


def along_left(d):
    """The point at offset d along a left-hand weapon's axis (positive: towards the tip)."""
    return (LEFT_GRIP[0], LEFT_GRIP[1], LEFT_GRIP[2] + d)


def right_part(name, mesh, d, size, color, emission=None, side=0.0):
    """A part centred at offset d along the weapon; `size` is (across, along, thickness). Cones point
    towards the tip."""
    x, y, z = along_right(d)
    rot = (180, 0, 0) if mesh == "cone" else None
    return geo(name, mesh, (x, y, z + side), size, color, rot=rot, emission=emission)


def left_part(name, mesh, d, size, color, emission=None, side=0.0):
    """A part centred d along a left-hand weapon; `size` is (across, along, thickness)."""
    x, y, z = along_left(d)
    # Turned a quarter about x, so the part's length (its y) runs along +z.
    return geo(name, mesh, (x, y + side, z), size, color, rot=(90, 0, 0), emission=emission)


STEEL = "#d5dce4"
WOOD = "#8d5a2b"
GOLD = "#f2c230"


def weapon_models():
    """name -> (hand (0 right, 1 left), parts). Every weapon kind uses one or two of these."""
    w = {}
    gx, gy, gz = RIGHT_GRIP
    # The wrist lies towards the holder's -x on the right, +y on the left.
    w["glove_r"] = (0, [geo("Glove", "sphere", (gx, gy, gz), (0.17, 0.17, 0.17), "#e53935"),
                        geo("Cuff", "cylinder", (gx - 0.08, gy, gz), (0.12, 0.05, 0.12), "#fafafa", rot=(0, 0, 90))])
    lx, ly, lz = LEFT_GRIP
    w["glove_l"] = (1, [geo("Glove", "sphere", (lx, ly, lz), (0.17, 0.17, 0.17), "#e53935"),
                        geo("Cuff", "cylinder", (lx, ly + 0.08, lz), (0.12, 0.05, 0.12), "#fafafa")])
    w["sword"] = (0, [right_part("Handle", "cylinder", 0.0, (0.035, 0.16, 0.035), "#4e342e"),
                      right_part("Guard", "box", -0.09, (0.05, 0.03, 0.2), GOLD),
                      right_part("Blade", "box", -0.46, (0.016, 0.72, 0.075), STEEL),
                      right_part("Tip", "cone", -0.85, (0.05, 0.08, 0.016), STEEL)])
    w["axe"] = (0, [right_part("Haft", "cylinder", -0.22, (0.04, 0.7, 0.04), WOOD),
                    right_part("AxeHead", "box", -0.5, (0.03, 0.18, 0.2), STEEL, side=0.1),
                    right_part("AxeBack", "box", -0.5, (0.03, 0.08, 0.07), "#9aa4ad", side=-0.04)])
    w["hammer"] = (0, [right_part("Haft", "cylinder", -0.2, (0.045, 0.66, 0.045), WOOD),
                       right_part("HammerHead", "roundedbox", -0.56, (0.16, 0.16, 0.3), "#78909c"),
                       right_part("HammerBand", "box", -0.56, (0.17, 0.04, 0.31), GOLD)])
    w["spear"] = (0, [right_part("Shaft", "cylinder", -0.35, (0.035, 1.5, 0.035), WOOD),
                      right_part("SpearHead", "cone", -1.18, (0.08, 0.2, 0.04), STEEL),
                      right_part("Tassel", "sphere", -1.04, (0.07, 0.07, 0.07), "#e53935")])
    w["twinblade_r"] = (0, [right_part("Handle", "cylinder", 0.0, (0.03, 0.12, 0.03), "#263238"),
                            right_part("Blade", "box", -0.3, (0.014, 0.46, 0.06), "#b3e5fc", emission="#0a2a3a")])
    w["twinblade_l"] = (1, [left_part("Handle", "cylinder", 0.0, (0.03, 0.12, 0.03), "#263238"),
                            left_part("Blade", "box", 0.3, (0.06, 0.46, 0.014), "#b3e5fc", emission="#0a2a3a")])
    w["staff"] = (0, [right_part("Pole", "cylinder", -0.2, (0.04, 1.6, 0.04), "#6d4c41"),
                      right_part("OrbTop", "sphere", -1.02, (0.13, 0.13, 0.13), "#7c4dff", emission="#2a1060"),
                      right_part("OrbBottom", "sphere", 0.62, (0.08, 0.08, 0.08), "#7c4dff", emission="#2a1060")])
    w["boomerang"] = (0, [right_part("WingA", "roundedbox", -0.12, (0.05, 0.3, 0.07), "#ff8f00", side=0.05),
                          geo("WingB", "roundedbox", (RIGHT_GRIP[0], RIGHT_GRIP[1] - 0.02, RIGHT_GRIP[2] + 0.16),
                              (0.05, 0.07, 0.3), "#ff8f00")])
    w["gun"] = (0, [geo("GunGrip", "box", (RIGHT_GRIP[0], RIGHT_GRIP[1], RIGHT_GRIP[2]), (0.04, 0.12, 0.05), "#37474f"),
                    geo("GunBody", "box", (RIGHT_GRIP[0] - 0.06, RIGHT_GRIP[1] - 0.08, RIGHT_GRIP[2]),
                        (0.09, 0.2, 0.06), "#546e7a"),
                    geo("Barrel", "cylinder", (RIGHT_GRIP[0] - 0.08, RIGHT_GRIP[1] - 0.24, RIGHT_GRIP[2]),
                        (0.04, 0.16, 0.04), "#263238"),
                    geo("Muzzle", "sphere", (RIGHT_GRIP[0] - 0.08, RIGHT_GRIP[1] - 0.33, RIGHT_GRIP[2]),
                        (0.05, 0.05, 0.05), "#ffca28", emission="#3a2a00")])
    w["legendary"] = (0, [right_part("Handle", "cylinder", 0.0, (0.04, 0.2, 0.04), "#311b92"),
                          right_part("Guard", "roundedbox", -0.11, (0.06, 0.05, 0.28), GOLD, emission="#3a2a00"),
                          right_part("Gem", "sphere", -0.11, (0.07, 0.07, 0.07), "#00e5ff", emission="#006070"),
                          right_part("Blade", "box", -0.6, (0.02, 0.95, 0.12), "#80deea", emission="#0b4f57"),
                          right_part("Edge", "box", -0.6, (0.024, 0.9, 0.03), "#ffffff", emission="#406070",
                                     side=0.055),
                          right_part("Tip", "cone", -1.12, (0.08, 0.12, 0.02), "#80deea", emission="#0b4f57")])
    return w


# The weapon kinds by index: display name, models, and the attack states of their two attacks.
WEAPON_KINDS = [
    ("Fists", ["glove_r", "glove_l"], "Fist"),
    ("Sword", ["sword"], "Sword"),
    ("Axe", ["axe"], "Axe"),
    ("Hammer", ["hammer"], "Hammer"),
    ("Spear", ["spear"], "Spear"),
    ("Twin Blades", ["twinblade_r", "twinblade_l"], "Twin"),
    ("Staff", ["staff"], "Staff"),
    ("Boomerang", ["boomerang"], "Boomerang"),
    ("Gun", ["gun"], "Gun"),
    ("Legendary Blade", ["legendary"], "Legend"),
]


def weapon_template(name, hand, parts):
    return node(name, children=parts)
