#!/usr/bin/env python3
"""A quick look at model templates and clips without the game: a tiny software renderer.

    python3 tools/anim/preview_models.py OUT.png MODEL[@CLIP[:TIME]] ...

MODEL is a template name under content/ ("templates/models/skins/skin_03"), CLIP a clip name
("fighter_sword_attack") and TIME seconds into it. Each model gets a panel, seen from the front-left.
Weapons can be held: MODEL+templates/models/weapons/sword puts the weapon at the right hand's holder.
Only for authoring; the game draws with the engine's renderer.
"""
import json
import math
import os
import re
import struct
import sys
import zlib

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def fill_triangle(pts, bounds, zbuf, img, col):
    """Fills a screen-space triangle (x, y, depth) within bounds (x0, x1, y0, y1), nearest depth wins."""
    (ax, ay, az), (bx, by, bz), (qx, qy, qz) = pts
    den = (by - qy) * (ax - qx) + (qx - bx) * (ay - qy)
    if abs(den) < 1e-9:
        return
    x0, x1, y0, y1 = bounds
    for py in range(y0, y1 + 1):
        for px in range(x0, x1 + 1):
            l1 = ((by - qy) * (px - qx) + (qx - bx) * (py - qy)) / den
            l2 = ((qy - ay) * (px - qx) + (ax - qx) * (py - qy)) / den
            l3 = 1 - l1 - l2
            if l1 < 0 or l2 < 0 or l3 < 0:
                continue
            depth = l1 * az + l2 * bz + l3 * qz
            if depth < zbuf[py][px]:
                zbuf[py][px] = depth
                img[py][px] = col

def load_json(path):
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"^\s*//.*$", "", text, flags=re.M)
    return json.loads(text)


# ---- math ---------------------------------------------------------------------------------------


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)


def qaxis(deg, axis):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def qeuler(e):
    return qmul(qmul(qaxis(e[1], (0, 1, 0)), qaxis(e[0], (1, 0, 0))), qaxis(e[2], (0, 0, 1)))


def qrot(q, v):
    w, x, y, z = q
    p = (0, v[0], v[1], v[2])
    r = qmul(qmul(q, p), (w, -x, -y, -z))
    return (r[1], r[2], r[3])


def qslerp(a, b, t):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b = tuple(-x for x in b)
        d = -d
    if d > 0.9995:
        r = tuple(x + (y - x) * t for x, y in zip(a, b))
    else:
        th = math.acos(d)
        s = math.sin(th)
        r = tuple(x * math.sin((1 - t) * th) / s + y * math.sin(t * th) / s for x, y in zip(a, b))
    n = math.sqrt(sum(x * x for x in r))
    return tuple(x / n for x in r)


class Node:
    def __init__(self, j):
        self.name = j.get("name", "")
        self.pos = tuple(j.get("position", (0, 0, 0)))
        self.rot = qeuler(j.get("rotation", (0, 0, 0)))
        self.scale = tuple(j.get("scale", (1, 1, 1)))
        self.active = j.get("active", True)
        self.mesh = None
        for c in j.get("components", []):
            if c.get("type") == "MeshRenderer":
                mat = c.get("material", "#ffffff")
                color = mat if isinstance(mat, str) else mat.get("color", "#ffffff")
                emission = "#000000" if isinstance(mat, str) else mat.get("emission", "#000000")
                self.mesh = (c.get("mesh", "box"), hexcolor(color), hexcolor(emission))
        self.children = [Node(c) for c in j.get("children", [])]

    def find(self, name):
        for c in self.children:
            if c.name == name:
                return c
            f = c.find(name)
            if f:
                return f
        return None


def hexcolor(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def sample(keys, t, interp, rotation):
    if t <= keys[0][0]:
        k = keys[0][1:]
        return qeuler(k) if rotation else tuple(k)
    if t >= keys[-1][0]:
        k = keys[-1][1:]
        return qeuler(k) if rotation else tuple(k)
    for a, b in zip(keys, keys[1:]):
        if a[0] <= t <= b[0]:
            f = (t - a[0]) / (b[0] - a[0]) if b[0] > a[0] else 1
            if interp == "smooth":
                f = f * f * (3 - 2 * f)
            elif interp == "step":
                f = 0
            if rotation:
                return qslerp(qeuler(a[1:]), qeuler(b[1:]), f)
            return tuple(x + (y - x) * f for x, y in zip(a[1:], b[1:]))


def apply_clip(root, clip, t):
    for path, track in clip.get("bones", {}).items():
        n = root.find(path.split("/")[-1])
        if not n:
            continue
        interp = track.get("interpolation", "linear")
        if "rotation" in track:
            n.rot = sample(track["rotation"], t, interp, True)
        if "position" in track:
            n.pos = sample(track["position"], t, interp, False)


# ---- meshes -------------------------------------------------------------------------------------


def box():
    tris = []
    for axis in range(3):
        for sgn in (-0.5, 0.5):
            u, v = [(a) for a in range(3) if a != axis]
            corners = []
            for du, dv in ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)):
                p = [0, 0, 0]
                p[axis], p[u], p[v] = sgn, du, dv
                corners.append(tuple(p))
            tris.append((corners[0], corners[1], corners[2]))
            tris.append((corners[0], corners[2], corners[3]))
    return tris


def lathe(profile, segments=10):
    """Triangles of a surface of revolution about y from a (radius, y) profile."""
    tris = []
    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        for (r0, y0), (r1, y1) in zip(profile, profile[1:]):
            p00 = (r0 * math.cos(a0), y0, r0 * math.sin(a0))
            p01 = (r0 * math.cos(a1), y0, r0 * math.sin(a1))
            p10 = (r1 * math.cos(a0), y1, r1 * math.sin(a0))
            p11 = (r1 * math.cos(a1), y1, r1 * math.sin(a1))
            tris.append((p00, p10, p11))
            tris.append((p00, p11, p01))
    return tris


MESHES = {
    "box": box(), "roundedbox": box(),
    "sphere": lathe([(0.5 * math.sin(math.pi * k / 6), -0.5 * math.cos(math.pi * k / 6)) for k in range(7)]),
    "capsule": lathe([(0, -1)] + [(0.5 * math.sin(math.pi / 2 * k / 3), -0.5 - 0.5 * math.cos(math.pi / 2 * k / 3))
                                  for k in range(1, 4)] +
                     [(0.5 * math.cos(math.pi / 2 * k / 3), 0.5 + 0.5 * math.sin(math.pi / 2 * k / 3))
                      for k in range(0, 4)]),
    "cylinder": lathe([(0, -1), (0.5, -1), (0.5, 1), (0, 1)]),
    "cone": lathe([(0, -0.5), (0.5, -0.5), (0, 0.5)]),
}


def collect(node, parent_pos, parent_rot, parent_scale, out):
    if not node.active:
        return
    pos = tuple(p + d for p, d in zip(parent_pos, qrot(parent_rot, tuple(a * b for a, b in zip(parent_scale, node.pos)))))
    rot = qmul(parent_rot, node.rot)
    scale = tuple(a * b for a, b in zip(parent_scale, node.scale))
    if node.mesh:
        kind, color, emission = node.mesh
        for tri in MESHES.get(kind, MESHES["box"]):
            out.append(([tuple(p + d for p, d in zip(pos, qrot(rot, tuple(a * b for a, b in zip(scale, v)))))
                         for v in tri], color, emission))
    for c in node.children:
        collect(c, pos, rot, scale, out)


# ---- raster -------------------------------------------------------------------------------------


def render(panels, out_path, w=220, h=300):
    W = w * len(panels)
    img = [[(0.86, 0.91, 0.96)] * W for _ in range(h)]
    zbuf = [[1e9] * W for _ in range(h)]
    yaw = math.radians(200)
    pitch = math.radians(-8)
    light = (0.4, 0.8, 0.45)
    for index, tris in enumerate(panels):
        if not tris:
            continue
        ys = [v[1] for t, _, _ in tris for v in t]
        top = max(ys)
        zoom = (h * 0.85) / max(2.0, top + 0.1)
        for tri, color, emission in tris:
            cam = []
            for x, y, z in tri:
                # Yaw about y, then pitch; the camera looks down -z with screen x = camera x.
                cx = x * math.cos(yaw) + z * math.sin(yaw)
                cz = -x * math.sin(yaw) + z * math.cos(yaw)
                cy = y * math.cos(pitch) - cz * math.sin(pitch)
                cz = y * math.sin(pitch) + cz * math.cos(pitch)
                cam.append((cx, cy, cz))
            a, b, c = cam
            n = (
                (b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
            ln = math.sqrt(sum(k * k for k in n)) or 1
            n = tuple(k / ln for k in n)
            shade = abs(sum(p * q for p, q in zip(n, light)))
            col = tuple(min(1.0, ch * (0.35 + 0.65 * shade) + e) for ch, e in zip(color, emission))
            pts = [(index * w + w / 2 + p[0] * zoom, h - 10 - p[1] * zoom, p[2]) for p in cam]
            xs = [p[0] for p in pts]
            ys2 = [p[1] for p in pts]
            x0, x1 = max(int(min(xs)), index * w), min(int(max(xs)) + 1, (index + 1) * w - 1)
            y0, y1 = max(int(min(ys2)), 0), min(int(max(ys2)) + 1, h - 1)
            fill_triangle(pts, (x0, x1, y0, y1), zbuf, img, col)
    raw = b"".join(b"\x00" + bytes(int(max(0, min(1, ch)) * 255) for px in row for ch in px) for row in img)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, h, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(out_path, "wb").write(png)


def attach(root, weapon_name, hand_name, offset, euler):
    hand = root.find(hand_name)
    holder = Node({"name": "holder", "position": offset, "rotation": euler})
    holder.children.append(Node(load_json(os.path.join(CONTENT, weapon_name + ".json"))))
    hand.children.append(holder)


def main():
    out = sys.argv[1]
    panels = []
    for entry in sys.argv[2:]:
        weapons = entry.split("+")
        entry = weapons.pop(0)
        clip = None
        t = 0.0
        if "@" in entry:
            entry, clip = entry.split("@")
            if ":" in clip:
                clip, ts = clip.split(":")
                t = float(ts)
        root = Node(load_json(os.path.join(CONTENT, entry + ".json")))
        for wname in weapons:
            if wname.endswith("_l"):
                attach(root, wname, "Hand_L", (-0.064, -0.026, -0.006), (0, 0, 0))
            else:
                attach(root, wname, "Hand_R", (0.064, 0.026, -0.006), (0, 90, -90))
        if clip:
            apply_clip(root, load_json(os.path.join(CONTENT, "animation", "clips", clip + ".json")), t)
        tris = []
        collect(root, (0, 0, 0), (1, 0, 0, 0), (1, 1, 1), tris)
        panels.append(tris)
    render(panels, out)


if __name__ == "__main__":
    main()
