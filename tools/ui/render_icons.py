#!/usr/bin/env python3
"""Renders the collection icons from the model templates into content/sprites/.

    python3 tools/ui/render_icons.py [--size 128]

One PNG per skin (skin_00 ... skin_11: the whole figure) and per weapon index (weapon_0 ...
weapon_9: the models of that index's weapon set, as the player template lists them), on a
transparent background, framed to fill the picture. Uses the software renderer of
tools/anim/preview_models.py, four samples per pixel. Run it again after changing a model.
"""
import argparse
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "anim"))
import preview_models as pm  # noqa: E402

CONTENT = pm.CONTENT
OUT = os.path.join(CONTENT, "sprites")
YAW = math.radians(200)
PITCH = math.radians(-12)
LIGHT = (0.4, 0.8, 0.45)


def model_triangles(names, spread=0.0):
    tris = []
    for i, name in enumerate(names):
        root = pm.Node(pm.load_json(os.path.join(CONTENT, name + ".json")))
        # A pair of hand weapons side by side.
        offset = ((i - (len(names) - 1) / 2) * spread, 0, 0)
        pm.collect(root, offset, (1, 0, 0, 0), (1, 1, 1), tris)
    return tris


def project(p, yaw, pitch):
    x, y, z = p
    cx = x * math.cos(yaw) + z * math.sin(yaw)
    cz = -x * math.sin(yaw) + z * math.cos(yaw)
    cy = y * math.cos(pitch) - cz * math.sin(pitch)
    cz = y * math.sin(pitch) + cz * math.cos(pitch)
    return (cx, cy, cz)


def roll(p, angle):
    c, s = math.cos(angle), math.sin(angle)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])


def render(tris, size, yaw=YAW, pitch=PITCH, turn=0.0):
    s = size * 2
    color = [[None] * s for _ in range(s)]
    zbuf = [[1e9] * s for _ in range(s)]
    cams = [([roll(project(v, yaw, pitch), turn) for v in tri], c, e) for tri, c, e in tris]
    xs = [v[0] for t, _, _ in cams for v in t]
    ys = [v[1] for t, _, _ in cams for v in t]
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1e-6)
    zoom = s * 0.86 / span
    mx, my = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    for cam, base, emission in cams:
        a, b, c = cam
        n = ((b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
             (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
             (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
        ln = math.sqrt(sum(k * k for k in n)) or 1
        shade = abs(sum(k / ln * q for k, q in zip(n, LIGHT)))
        col = tuple(min(1.0, ch * (0.4 + 0.6 * shade) + e) for ch, e in zip(base, emission))
        pts = [(s / 2 + (p[0] - mx) * zoom, s / 2 - (p[1] - my) * zoom, p[2]) for p in cam]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        bounds = (max(int(min(xs)), 0), min(int(max(xs)) + 1, s - 1), max(int(min(ys)), 0), min(int(max(ys)) + 1, s - 1))
        pm.fill_triangle(pts, bounds, zbuf, color, col)
    rows = []
    for y in range(size):
        row = bytearray(b"\x00")
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for dy in (0, 1):
                for dx in (0, 1):
                    c = color[2 * y + dy][2 * x + dx]
                    if c:
                        cover += 1
                        acc = [a + ch for a, ch in zip(acc, c)]
            if cover:
                row += bytes(int(max(0, min(1, a / cover)) * 255) for a in acc) + bytes([cover * 255 // 4])
            else:
                row += b"\x00\x00\x00\x00"
        rows.append(bytes(row))
    return b"".join(rows)


def write_png(path, size, raw):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def player_sets():
    player = pm.load_json(os.path.join(CONTENT, "templates", "fighters", "player.json"))
    found = {}

    def walk(o):
        if isinstance(o, dict):
            for k, v in o.items():
                if k in ("weaponGroups", "skin") and isinstance(v, list):
                    found[k] = v
                walk(v)
        elif isinstance(o, list):
            for x in o:
                walk(x)
    walk(player)
    return found["skin"], found["weaponGroups"]


def model_of(ref):
    """The model template behind a fighter-part template reference ("@templates/fighters/...")."""
    doc = pm.load_json(os.path.join(CONTENT, ref.lstrip("@") + ".json"))
    return doc.get("template", ref.lstrip("@"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", type=int, default=128)
    args = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    skins, groups = player_sets()
    for i, ref in enumerate(skins):
        path = os.path.join(OUT, "skin_%02d.png" % i)
        write_png(path, args.size, render(model_triangles([model_of(ref)]), args.size))
        print(path)
    for i, group in enumerate(groups):
        models = [model_of(w["obj"]) for w in group["weapon"]]
        tris = model_triangles(models, spread=0.35)
        path = os.path.join(OUT, "weapon_%d.png" % i)
        # Long weapons lie on the diagonal, grip at the bottom left, to fill the square.
        turn = math.radians(135) if len(models) == 1 else 0.0
        write_png(path, args.size, render(tris, args.size, yaw=math.radians(90), pitch=math.radians(-20), turn=turn))
        print(path)


if __name__ == "__main__":
    main()
