#!/usr/bin/env python3
"""Writes the stage archives of the read-only data folder from the stage design table.

    generate_stages.py --design content/stages/design.json --content content --out build/data

Stages 1 to 3 come as designed in the table; the others from its rules, drawn with a random source
seeded from the table's seed and the stage number, so every run writes the same bytes. Each stage is
an ordinary template document (see src/engine/scene/Template.h) whose root carries Stage and NavMesh.
The archive format is the one src/engine/storage/Archive.h reads.

A broken design table is an error (exit status 1, nothing written). Template names that are not (yet)
in the content folder are reported as warnings: the stage still refers to them and the engine names
them when it loads the stage.
"""
import argparse
import json
import math
import os
import re
import sys

ARCHIVE_MAGIC = "KNOCKOUT-ARCHIVE 1"
MASK64 = (1 << 64) - 1


class DesignError(Exception):
    pass


# ---- deterministic random source (splitmix64) ------------------------------------------------------

class Rng:
    def __init__(self, seed):
        self.state = seed & MASK64

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def random(self):
        return (self.next64() >> 11) / float(1 << 53)

    def uniform(self, a, b):
        return a + (b - a) * self.random()

    def randint(self, a, b):
        """Uniform integer in [a, b]."""
        if b <= a:
            return a
        return a + self.next64() % (b - a + 1)

    def choice(self, items):
        return items[self.randint(0, len(items) - 1)]


def stage_seed(seed, n):
    return Rng((seed * 1000003 + n * 7919) & MASK64).next64()


# ---- reading the table -----------------------------------------------------------------------------

def strip_comments(text):
    """Removes // line comments outside strings (the engine's JSON dialect)."""
    out, i, in_str = [], 0, False
    while i < len(text):
        c = text[i]
        if in_str:
            out.append(c)
            if c == "\\" and i + 1 < len(text):
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif text.startswith("//", i):
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def load_design(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.loads(strip_comments(f.read()))
    except OSError as e:
        raise DesignError("%s: cannot be read: %s" % (path, e))
    except json.JSONDecodeError as e:
        raise DesignError("%s: malformed JSON: %s" % (path, e))


def need(obj, key, where):
    if not isinstance(obj, dict) or key not in obj:
        raise DesignError("design table: %s lacks \"%s\"" % (where, key))
    return obj[key]


def row_for(rows, n, where):
    for r in rows:
        if n <= need(r, "upTo", where):
            return r
    raise DesignError("design table: %s has no row for stage %d" % (where, n))


# ---- the stage plan: sections from the table or from the rules ------------------------------------

def kinds_for(rules, n):
    """The kinds unlocked at stage n, oldest first, and the stage the newest one joined."""
    rows = [k for k in need(rules, "kinds", "rules") if n >= need(k, "from", "rules.kinds")]
    if not rows:
        raise DesignError("design table: no enemy kind for stage %d" % n)
    return [need(k, "kind", "rules.kinds") for k in rows], rows[-1]["from"]


def pick_kinds(rng, available, favour_newest):
    """One to three kinds; a kind that joined lately is favoured for a few stages."""
    count = min(len(available), rng.randint(1, 3))
    chosen = [available[-1]] if favour_newest and rng.random() < 0.6 else []
    while len(chosen) < count:
        k = rng.choice(available)
        if k not in chosen:
            chosen.append(k)
    return chosen


def fight_from_rules(rng, rules, n, last, fights):
    e = need(rules, "enemies", "rules")
    boss = need(rules, "boss", "rules")
    boss_fight = last and n % boss["every"] == 0
    count = e["base"] + n // e["perStages"] + rng.randint(-e["jitter"], e["jitter"])
    count = max(2, min(e["max"], count))
    if boss_fight:
        # The boss comes with an escort on top of the usual crowd: boss stages are a step up.
        count += int(boss.get("escort", 0))
    kinds, newest_from = kinds_for(rules, n)
    section = {"type": "fight", "kinds": pick_kinds(rng, kinds, n - newest_from < rules["favourNewestFor"])}
    rnd = need(rules, "random", "rules")
    chance = min(rnd["max"], rnd["chance"] + rnd["perStage"] * n) if n >= rnd["from"] else 0.0
    if rng.random() < chance:
        section.update(placement="random", count=count, width=round(rng.uniform(*rnd["width"]), 1),
                       depth=round(rng.uniform(*rnd["depth"]), 1))
    else:
        cols = min(e["maxCols"], max(2, int(math.ceil(math.sqrt(count * 1.5)))))
        rows = max(1, count // cols)
        section.update(placement="straight", cols=cols, rows=rows, term=round(rng.uniform(*rules["term"]), 1))
    sp = need(rules, "specials", "rules")
    if n >= sp["from"] and rng.random() < sp["chance"]:
        count = 1 + n // sp["countPerStages"]
        section["special"] = {"kind": sp["kind"], "count": min(count, int(sp.get("maxCount", count)))}
    if boss_fight:
        kind = boss["kinds"][(n // boss["every"] - 1) % len(boss["kinds"])]
        bcount = 1
        for from_stage, c in sorted(((int(k), v) for k, v in boss.get("countFrom", {}).items())):
            if n >= from_stage:
                bcount = c
        section["boss"] = {"kind": kind, "count": bcount}
    section["barrels"] = rng.randint(*rules["barrels"])
    return section


def coins_from_rules(rng, rules):
    g = need(rules, "coinGrid", "rules")
    return {"type": "coins", "x": rng.randint(*g["x"]), "z": rng.randint(*g["z"]), "term": g["term"]}


def plan_from_rules(rng, design, n):
    rules = need(design, "rules", "design table")
    fr = row_for(need(rules, "fights", "rules"), n, "rules.fights")
    fights = rng.randint(fr["min"], fr["max"])
    width = row_for(need(rules, "width", "rules"), n, "rules.width")["width"]
    sections = [{"type": "start", "checkpoint": True}]
    for i in range(fights):
        if rng.random() < rules["coinChance"]:
            sections.append(coins_from_rules(rng, rules))
        sections.append(fight_from_rules(rng, rules, n, i == fights - 1, fights))
        if fights >= rules["midCheckpointFrom"] and i == fights // 2 - 1:
            sections.append({"type": "checkpoint"})
    sections.append({"type": "reward"})
    return {"width": width, "sections": sections}


def plan_time_attack(rng, design):
    ta = need(design, "timeAttack", "design table")
    rules = need(design, "rules", "design table")
    sections = [{"type": "start", "checkpoint": False}]
    for i in range(ta["fights"]):
        if ta.get("coinsBetween"):
            sections.append(coins_from_rules(rng, rules))
        count = ta["enemies"]
        cols = 3
        sections.append({"type": "fight", "kinds": pick_kinds(rng, ta["kinds"], False), "placement": "straight",
                         "cols": cols, "rows": max(1, count // cols), "term": 2.5,
                         "barrels": rng.randint(*ta["barrels"])})
    sections.append({"type": "finish"})
    return {"width": ta["width"], "sections": sections}


# ---- building the template document ---------------------------------------------------------------

def r3(v):
    return round(float(v), 3) + 0.0


def vec(*v):
    return [r3(x) for x in v]


def hex_to_rgb(h, where):
    if not isinstance(h, str) or not re.fullmatch(r"#[0-9a-fA-F]{6}", h):
        raise DesignError("design table: %s: \"%s\" is not a #rrggbb colour" % (where, h))
    return [int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5)]


def rgb_to_hex(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v * 255)))) for v in c)


def shade(c, f):
    return [v * f for v in c]


def mix(a, b, t):
    return [x + (y - x) * t for x, y in zip(a, b)]


class Look:
    """The colours of one stage band: ground, arena and path tiles with a little variation per tile,
    walls with a lighter cap, the ground outside the walls and the sky."""

    def __init__(self, design, n, rng):
        look = need(design, "look", "design table")
        self.rng = rng
        self.jitter = float(look.get("jitter", 0.05))
        self.margin = float(look.get("outsideMargin", 14))
        band = row_for(need(look, "bands", "look"), n, "look.bands")
        where = "look band %s" % band.get("name", band["upTo"])
        self.name = band.get("name", "")
        self.ground = [hex_to_rgb(c, where) for c in need(band, "ground", where)]
        self.arena = [hex_to_rgb(c, where) for c in need(band, "arena", where)]
        self.path = hex_to_rgb(need(band, "path", where), where)
        self.wall = hex_to_rgb(need(band, "wall", where), where)
        self.cap = hex_to_rgb(need(band, "cap", where), where)
        self.outside = hex_to_rgb(need(band, "outside", where), where)
        sky = need(band, "sky", where)
        if not isinstance(sky, list) or len(sky) != 2:
            raise DesignError("design table: %s: sky is [horizon, top]" % where)
        self.horizon, self.top = hex_to_rgb(sky[0], where), hex_to_rgb(sky[1], where)

    def vary(self, colours):
        c = colours[self.rng.randint(0, len(colours) - 1)]
        return rgb_to_hex(shade(c, 1.0 + self.rng.uniform(-self.jitter, self.jitter)))


class StageBuilder:
    def __init__(self, design, rng, plan, name, time_attack, look=None):
        self.design = design
        self.look = look
        self.parts = need(design, "parts", "design table")
        self.layout = need(design, "layout", "design table")
        self.enemies = need(design, "enemies", "design table")
        self.rng = rng
        self.plan = plan
        self.name = name
        self.time_attack = time_attack
        self.width = float(need(plan, "width", name))
        tile = float(self.layout["tileSize"])
        if self.width <= 0 or self.width % tile:
            raise DesignError("design table: %s: width %s is not a positive multiple of the tile size %s"
                              % (name, self.width, tile))
        self.sections_node = []
        self.fighting_spans = []
        self.z = 0.0
        self.counters = {}
        self.start_node = None
        self.reward_node = None
        self.finish_node = None
        self.fights = 0

    def unique(self, base):
        i = self.counters.get(base, 0)
        self.counters[base] = i + 1
        return "%s%d" % (base, i)

    def length_of(self, key):
        return float(self.layout["sectionLength"][key])

    def add(self, node):
        self.sections_node.append(node)

    def enemy_ref(self, kind):
        if kind not in self.enemies:
            raise DesignError("design table: %s: unknown enemy kind \"%s\"" % (self.name, kind))
        return self.enemies[kind]

    # -- sections --

    def section_start(self, s):
        length = self.length_of("start")
        self.start_node = {"name": "StartPos", "position": vec(0, 0, self.z + 3), "rotation": vec(0, 0, 0)}
        self.add({"name": "StartPad", "template": self.parts["startPad"], "position": vec(0, 0, self.z + 3)})
        for i, page in enumerate(s.get("tutor", [])):
            self.tutor_at(self.z + 6 + 2 * i, page)
        if s.get("checkpoint"):
            self.checkpoint_at(self.z + length - 4)
        self.z += length

    def tutor_at(self, z, page):
        self.add({"name": self.unique("Tutor"), "template": self.parts["tutor"], "position": vec(0, 0, z),
                  "scale": vec(self.width, 1, 1), "set": {"ShowTutor": {"tutorIndex": int(page), "playOnetime": True}}})

    def checkpoint_at(self, z):
        self.add({"name": self.unique("CheckPoint"), "template": self.parts["checkpoint"], "position": vec(0, 0, z),
                  "scale": vec(self.width, 1, 1)})

    def section_tutor(self, s):
        length = self.length_of("tutor")
        self.tutor_at(self.z + length / 2, need(s, "page", self.name + " tutor"))
        self.z += length

    def section_checkpoint(self, s):
        length = self.length_of("checkpoint")
        self.checkpoint_at(self.z + length / 2)
        self.z += length

    def section_coins(self, s):
        length = self.length_of("coins")
        x, zc, term = int(s["x"]), int(s["z"]), float(s["term"])
        span_x, span_z = (x - 1) * term, (zc - 1) * term
        self.add({"name": self.unique("Coins"), "position": vec(-span_x / 2, 0, self.z + (length - span_z) / 2),
                  "components": [{"type": "ItemMaker", "item": self.parts["coin"], "xCount": x, "zCount": zc,
                                  "term": term, "realTimeGen": True}]})
        self.z += length

    def section_fight(self, s):
        where = "%s fight" % self.name
        kinds = need(s, "kinds", where)
        if not kinds:
            raise DesignError("design table: %s has no enemy kinds" % where)
        placement = need(s, "placement", where)
        area = {"type": "Area", "realTimeGen": True, "templateObj": [self.enemy_ref(k) for k in kinds],
                "eyeDir": vec(0, 0, -1)}
        if placement == "straight":
            cols, rows, term = int(need(s, "cols", where)), int(need(s, "rows", where)), float(need(s, "term", where))
            span_w, span_d = (cols - 1) * term, (rows - 1) * term
            area.update(enemyPos=0, enemyCountX=cols, enemyCountZ=rows, term=term,
                        areaWidth=r3(max(span_w, 4.0)), areaDepth=r3(max(span_d, 3.0)))
        elif placement == "random":
            count, w, d = int(need(s, "count", where)), float(need(s, "width", where)), float(need(s, "depth", where))
            # A random area draws countX x countZ points; one row of `count` columns draws `count`.
            area.update(enemyPos=1, enemyCountX=count, enemyCountZ=1, term=2.0, areaWidth=r3(w), areaDepth=r3(d))
        else:
            raise DesignError("design table: %s: unknown placement \"%s\"" % (where, placement))
        if area["areaWidth"] > self.width - 3:
            raise DesignError("design table: %s: enemy rectangle %.1f m wide does not fit the %.0f m route"
                              % (where, area["areaWidth"], self.width))
        if "special" in s:
            area.update(limitEnemy=self.enemy_ref(s["special"]["kind"]), limitEnemyCount=int(s["special"]["count"]))
        if "boss" in s:
            area.update(limitEnemy2=self.enemy_ref(s["boss"]["kind"]), limitEnemyCount2=int(s["boss"]["count"]))
        depth = area["areaDepth"]
        length = depth + self.length_of("fightMargin")
        length = math.ceil(length / 2.0) * 2.0
        zc = self.z + length / 2
        # The anchor is the rectangle's corner; the straight grid is centred in the rectangle.
        if placement == "straight":
            ax, az = -span_w / 2, -span_d / 2
        else:
            ax, az = -area["areaWidth"] / 2, -depth / 2
        self.add({"name": self.unique("Area"), "layer": "Event", "position": vec(0, 0, zc),
                  "components": [area, {"type": "BoxCollider", "isTrigger": True, "size": vec(self.width, 4, length),
                                        "center": vec(0, 2, 0)}],
                  "children": [{"name": "anchor", "position": vec(ax, 0, az)}]})
        self.fighting_spans.append((self.z, self.z + length))
        for i in range(int(s.get("barrels", 0))):
            side = -1 if (i + self.fights) % 2 == 0 else 1
            bx = side * (self.width / 2 - 1.8)
            bz = zc + self.rng.uniform(-length / 4, length / 4)
            self.add({"name": self.unique("Barrel"), "template": self.parts["barrel"], "position": vec(bx, 0, bz)})
        self.fights += 1
        self.z += length

    def section_reward(self, s):
        length = self.length_of("reward")
        self.reward_node = {"name": "RewardArea", "template": self.parts["reward"],
                            "position": vec(0, 0, self.z + length / 2)}
        self.z += length

    def section_finish(self, s):
        length = self.length_of("finish")
        self.finish_node = {"name": "FinishFlag", "template": self.parts["finish"],
                            "position": vec(0, 0, self.z + length / 2), "scale": vec(self.width / 8.0, 1, 1)}
        self.z += length

    # -- the frame around the sections --

    def in_fight(self, z):
        return any(a <= z < b for a, b in self.fighting_spans)

    def ground(self, length):
        tile = float(self.layout["tileSize"])
        cols = int(self.width / tile)
        rows = int(math.ceil(length / tile))
        plain = self.layout["plainTileChance"]
        kinds = self.parts["tiles"]
        tiles = []
        for r in range(rows):
            z = r * tile + tile / 2
            arena = self.in_fight(z)
            for c in range(cols):
                # As TileGenerator.genGround chooses: the plain tile most of the time, else a variant.
                if arena:
                    kind = self.parts["arenaTile"]
                elif len(kinds) < 2 or self.rng.random() < plain:
                    kind = kinds[0]
                else:
                    kind = kinds[self.rng.randint(1, len(kinds) - 1)]
                x = -self.width / 2 + c * tile + tile / 2
                if self.look is None:
                    tiles.append({"template": kind, "position": vec(x, 0, z)})
                    continue
                # Coloured slabs: the band's ground, arena or path colour, each tile a shade apart.
                if arena:
                    colour = self.look.vary(self.look.arena)
                elif kind == kinds[0]:
                    colour = self.look.vary(self.look.ground)
                else:
                    colour = self.look.vary([self.look.path])
                tiles.append({"name": "T", "position": vec(x, -0.1, z), "scale": vec(tile, 0.2, tile),
                              "components": [{"type": "MeshRenderer", "mesh": "box", "material": colour}]})
        if self.look is not None:
            tiles.extend(self.outside(length))
        return {"name": "Ground", "children": tiles}

    def outside(self, length):
        """The ground beyond the walls, a shade darker at the far edges, so the stage sits in a field."""
        m = self.look.margin
        full_w = self.width + 2 * m
        nodes = []
        for side in (-1, 1):
            x = side * (self.width / 2 + m / 2)
            nodes.append({"name": "Outside", "position": vec(x, -0.16, length / 2),
                          "scale": vec(m, 0.2, length + 2 * m),
                          "components": [{"type": "MeshRenderer", "mesh": "box",
                                          "material": rgb_to_hex(self.look.outside)}]})
        for z in (-m / 2, length + m / 2):
            nodes.append({"name": "Outside", "position": vec(0, -0.16, z), "scale": vec(self.width, 0.2, m),
                          "components": [{"type": "MeshRenderer", "mesh": "box",
                                          "material": rgb_to_hex(shade(self.look.outside, 0.94))}]})
        return nodes

    def sky(self, length):
        """A stepped gradient far behind the finish, from the horizon colour up to the top colour:
        what the camera sees above the ground in the dance and boss shots."""
        bands = 5
        nodes = []
        for i in range(bands):
            colour = rgb_to_hex(mix(self.look.horizon, self.look.top, i / (bands - 1.0)))
            nodes.append({"name": "Sky%d" % i, "position": vec(0, -4 + 10 * i + 5, length + 70),
                          "scale": vec(400, 10, 1),
                          "components": [{"type": "MeshRenderer", "mesh": "box",
                                          "material": {"color": colour, "unlit": True}}]})
        return {"name": "Sky", "children": nodes}

    def walls(self, length):
        t = float(self.layout["wallThickness"])
        seg = float(self.layout["wallSegment"])
        lo, hi = self.layout["wallHeight"]
        nodes = []
        for side in (-1, 1):
            x = side * (self.width / 2 + t / 2)
            z = 0.0
            while z < length:
                l = min(seg, length - z)
                h = self.rng.uniform(lo, hi)
                nodes.append(self.wall_node(vec(x, h / 2, z + l / 2), vec(t, h, l)))
                if self.look is not None:
                    nodes.append(self.cap_node(vec(x, h + 0.07, z + l / 2), vec(t + 0.24, 0.14, l)))
                z += l
        full = self.width + 2 * t
        for z in (-t / 2, length + t / 2):
            nodes.append(self.wall_node(vec(0, lo / 2, z), vec(full, lo, t)))
            if self.look is not None:
                nodes.append(self.cap_node(vec(0, lo + 0.07, z), vec(full + 0.24, 0.14, t + 0.24)))
        gap = float(self.layout["boundsGap"])
        # Out-of-bounds volumes outside the walls, for fighters thrown over them.
        for side in (-1, 1):
            x = side * (self.width / 2 + t + gap + 2)
            nodes.append({"name": self.unique("Bounds"), "template": self.parts["bounds"],
                          "position": vec(x, 2, length / 2), "scale": vec(4, 8, length + 2 * (t + gap + 4))})
        for z in (-(t + gap + 2), length + t + gap + 2):
            nodes.append({"name": self.unique("Bounds"), "template": self.parts["bounds"],
                          "position": vec(0, 2, z), "scale": vec(full + 2 * (gap + 4), 8, 4)})
        return {"name": "Walls", "children": nodes}

    def wall_node(self, position, scale):
        node = {"name": self.unique("Wall"), "template": self.parts["wall"], "position": position, "scale": scale}
        if self.look is not None:
            node["set"] = {"MeshRenderer": {"material": self.look.vary([self.look.wall])}}
        return node

    def cap_node(self, position, scale):
        return {"name": self.unique("Cap"), "position": position, "scale": scale,
                "components": [{"type": "MeshRenderer", "mesh": "box", "material": rgb_to_hex(self.look.cap)}]}

    def scenery(self, length):
        chunk = float(self.layout["propsChunk"])
        depth = float(self.layout["propsDepth"])
        lo, hi = self.layout["propsCount"]
        t = float(self.layout["wallThickness"])
        makers = []
        z = 0.0
        i = 0
        while z < length:
            l = min(chunk, length - z)
            for side, name in ((-1, "L"), (1, "R")):
                inner = self.width / 2 + t + 1.0
                x0, x1 = (-(inner + depth), -inner) if side < 0 else (inner, inner + depth)
                makers.append({"name": "%s%d" % (name, i), "position": vec(0, 0, 0),
                               "components": [{"type": "SidePropsMaker", "props": self.parts["props"],
                                               "tl": "#Scenery/%s%d/tl" % (name, i),
                                               "br": "#Scenery/%s%d/br" % (name, i),
                                               "minCount": lo, "maxCount": hi, "lookdir": vec(-side, 0, 0)}],
                               "children": [{"name": "tl", "position": vec(x0, 0, z + l)},
                                            {"name": "br", "position": vec(x1, 0, z)}]})
            z += l
            i += 1
        return {"name": "Scenery", "children": makers}

    def build(self):
        for s in need(self.plan, "sections", self.name):
            kind = need(s, "type", self.name + " section")
            fn = getattr(self, "section_" + str(kind), None)
            if fn is None:
                raise DesignError("design table: %s: unknown section type \"%s\"" % (self.name, kind))
            fn(s)
        if self.start_node is None:
            raise DesignError("design table: %s has no start section" % self.name)
        if self.fights == 0:
            raise DesignError("design table: %s has no fight" % self.name)
        if self.time_attack and self.finish_node is None:
            raise DesignError("design table: %s (time attack) has no finish section" % self.name)
        if not self.time_attack and self.reward_node is None:
            raise DesignError("design table: %s has no reward section" % self.name)
        length = self.z
        children = [self.start_node, self.ground(length), self.walls(length), self.scenery(length)]
        if self.look is not None:
            children.append(self.sky(length))
        children.extend(self.sections_node)
        stage = {"type": "Stage", "startPos": "#StartPos"}
        if self.reward_node:
            children.append(self.reward_node)
            stage["rewardArea"] = "#RewardArea:RewardArea"
        if self.finish_node:
            children.append(self.finish_node)
            stage["finishFlag"] = "#FinishFlag:FinishFlag"
        nav = dict(self.layout["navMesh"])
        components = [stage, {"type": "NavMesh", "settings": nav}]
        if self.look is not None:
            components.append({"type": "StageLook", "band": self.look.name,
                               "backgroundColor": rgb_to_hex(self.look.top)})
        return {"name": self.name, "components": components, "children": children}


def build_stage(design, n, name, time_attack=False):
    seed = int(need(design, "seed", "design table"))
    rng = Rng(stage_seed(seed, 0 if time_attack else n))
    hand = design.get("stages", {}).get(str(n)) if not time_attack else None
    if time_attack:
        plan = plan_time_attack(rng, design)
    elif hand is not None:
        plan = hand
    else:
        plan = plan_from_rules(rng, design, n)
    look = None
    if "look" in design:
        # A random source of its own: colours never shift the placement of anything else.
        look = Look(design, 1 if time_attack else n, Rng(stage_seed(seed, n) ^ 0x5EED10C4))
    return StageBuilder(design, rng, plan, name, time_attack, look).build()


# ---- checking references and writing archives -----------------------------------------------------

def template_names(node, out):
    """Every template name a document refers to: "template" keys and "@templates/..." references."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k == "template" and isinstance(v, str):
                out.add(v.lstrip("@"))
            else:
                template_names(v, out)
    elif isinstance(node, list):
        for v in node:
            template_names(v, out)
    elif isinstance(node, str) and node.startswith("@"):
        out.add(node[1:].split(":")[0])


def missing_templates(docs, content_dir):
    names = set()
    for d in docs:
        template_names(d, names)
    return sorted(n for n in names if not os.path.isfile(os.path.join(content_dir, n + ".json")))


def fnv1a(data):
    h = 14695981039346656037
    for b in data:
        h ^= b
        h = (h * 1099511628211) & MASK64
    return h


def archive_bytes(name, templates):
    entries, payload, offset = [], [], 0
    for tname, text in templates:
        data = text.encode("utf-8")
        entries.append({"name": tname, "offset": offset, "size": len(data), "fnv1a": "%016x" % fnv1a(data)})
        payload.append(data)
        offset += len(data)
    index = json.dumps({"name": name, "templates": entries}, separators=(",", ":")).encode("utf-8")
    return b"".join([(ARCHIVE_MAGIC + "\n").encode(), ("%d\n" % len(index)).encode(), index] + payload)


def write_file(path, data):
    """Writes through a temporary file, so a reader never sees half an archive."""
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def stage_documents(design):
    """(archive name, [(template name, document)]) for every archive of the table."""
    pattern = need(design, "stageName", "design table")
    out = []
    for a in need(design, "archives", "design table"):
        aname = need(a, "name", "archives")
        if a.get("timeAttack"):
            tname = need(design, "timeAttackName", "design table")
            out.append((aname, [(tname, build_stage(design, 0, tname, time_attack=True))]))
            continue
        lo, hi = int(need(a, "from", aname)), int(need(a, "to", aname))
        docs = []
        for n in range(lo, hi + 1):
            tname = pattern.replace("{n}", str(n))
            docs.append((tname, build_stage(design, n, tname)))
        out.append((aname, docs))
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--design", required=True)
    ap.add_argument("--content", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    try:
        design = load_design(args.design)
        archives = stage_documents(design)
    except DesignError as e:
        print("generate_stages: error: %s" % e, file=sys.stderr)
        return 1
    all_docs = [d for _, docs in archives for _, d in docs]
    for name in missing_templates(all_docs, args.content):
        print("generate_stages: warning: template \"%s\" is not in %s yet" % (name, args.content), file=sys.stderr)
    os.makedirs(args.out, exist_ok=True)
    for aname, docs in archives:
        texts = [(tname, json.dumps(doc, separators=(",", ":"))) for tname, doc in docs]
        write_file(os.path.join(args.out, aname), archive_bytes(aname, texts))
    print("generate_stages: %d archives, %d templates in %s" % (len(archives), len(all_docs), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
