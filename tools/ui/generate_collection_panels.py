#!/usr/bin/env python3
"""Writes the two collection panel templates, content/templates/ui/panel_skin.json and
panel_weapon.json, from the tables below: one slot per skin or weapon index (id = position), the
stage from which it unlocks, its icon (content/sprites, see render_icons.py) and its label.

    python3 tools/ui/generate_collection_panels.py

Layout on the 720 x 1280 reference canvas: a dimmed screen with a window holding the title, a
preview of the selected entry, the scrolling grid of slots (three columns, 200 x 192 cells with a
top-left pivot, so that the selection frame sits at a slot's position + (100, -96)) and the close
button.
"""
import json
import os

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

# Three skins from the start (the store announces 3 at the first run), then one every few stages.
SKIN_UNLOCK = [1, 1, 1, 3, 6, 9, 13, 17, 22, 28, 35, 45]
# One weapon every ten stages, as the next-weapon widget counts: weapon k from stage 10 k + 1.
WEAPON_UNLOCK = [1, 11, 21, 31, 41, 51, 61, 71, 81, 91]

CELL = (200, 192)
GAP = (5, 10)
COLUMNS = 3
VIEW = (620, 600)


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(value, size, color="#ffffff", lang=None, **extra):
    comps = [dict({"type": "Text", "text": value, "fontSize": size, "fontStyle": "bold", "outlineWidth": 2,
                   "alignment": "middle-center", "color": color, "raycastTarget": False}, **extra)]
    if lang:
        comps.append({"type": "GxLocalizeText", "id": lang})
    return comps


def slot(kind, index, unlock, panel_type):
    col, row = index % COLUMNS, index // COLUMNS
    pos = (5 + col * (CELL[0] + GAP[0]), -(10 + row * (CELL[1] + GAP[1])))
    icon = "sprite:%s" % (("skin_%02d" if kind == "skin" else "weapon_%d") % index)
    label = ("skin_%d" if kind == "skin" else "weapon_%d") % index
    at = "#Window/View/Content/Slot%d" % index
    return {
        "name": "Slot%d" % index,
        "components": [
            rect(pos, CELL, anchor=(0, 1), pivot=(0, 1)),
            {"type": "Image", "color": "#2c3550", "cornerRadius": 22, "outlineWidth": 2, "outlineColor": "#48557a"},
            {"type": "Button", "onClick": at + ":Slot.setSelect"},
            {"type": "Slot", "master": "#:" + panel_type, "id": index, "unlockLevel": unlock,
             "button": at + ":Button", "imgLock": at + "/Lock:Image",
             "textLevel": at + "/Level:Text", "icon": at + "/Icon:Image"},
        ],
        "children": [
            {"name": "Icon", "components": [rect((0, 14), (136, 136)),
                                            {"type": "Image", "sprite": icon, "raycastTarget": False,
                                             "preserveAspect": True}]},
            {"name": "Name", "components": [rect((0, -74), (190, 36))] + text("", 24, "#dfe6ff", lang=label)},
            {"name": "Lock", "active": False,
             "components": [rect((0, 14), (200, 192 - 28)),
                            {"type": "Image", "color": "#0b0e1acc", "cornerRadius": 22, "raycastTarget": False}],
             "children": [{"name": "Symbol", "components": [rect((0, 18), (72, 72)),
                                                            {"type": "Image", "sprite": "sprite:lock",
                                                             "raycastTarget": False}]}]},
            {"name": "Level", "active": False, "components": [rect((0, -40), (190, 40))] + text("", 30, "#ffd23f")},
        ],
    }


def panel(kind, unlock, panel_type, title_id, changer_field):
    rows = (len(unlock) + COLUMNS - 1) // COLUMNS
    content_h = 20 + rows * CELL[1] + (rows - 1) * GAP[1]
    slots = [slot(kind, i, lvl, panel_type) for i, lvl in enumerate(unlock)]
    frame = {"name": "Selected", "active": False,
             "components": [rect((100, -96), CELL, anchor=(0, 1)),
                            {"type": "Image", "color": "#ffd23f38", "outlineWidth": 6, "outlineColor": "#ffd23f",
                             "cornerRadius": 22, "raycastTarget": False}]}
    return {
        "name": "Panel" + kind.capitalize(), "active": False,
        "components": [
            stretch(),
            {"type": "Image", "color": "#0b0e1ab8"},
            {"type": panel_type,
             "textTitle": "#Window/Title:Text", "imgSelected": "#Window/View/Content/Selected:Image",
             "content": "#Window/View/Content:RectTransform", "textDone": "#Window/Done/Label:Text",
             "imgPreview": "#Window/Preview/Icon:Image"},
        ],
        "children": [{
            "name": "Window",
            "components": [rect((0, 0), (660, 1060)),
                           {"type": "Image", "color": "#1f2740f2", "cornerRadius": 32, "shadowSoftness": 16,
                            "outlineWidth": 3, "outlineColor": "#ffd23f"}],
            "children": [
                {"name": "Title", "components": [rect((0, 470), (600, 80))] + text(kind.upper(), 60, "#ffd23f",
                                                                                   lang=title_id)},
                {"name": "Preview",
                 "components": [rect((0, 330), (180, 180)),
                                {"type": "Image", "color": "#2c3550", "circle": True, "raycastTarget": False}],
                 "children": [{"name": "Icon", "components": [rect((0, 0), (160, 160)),
                                                              {"type": "Image", "raycastTarget": False,
                                                               "preserveAspect": True}]}]},
                {"name": "View",
                 "components": [rect((0, -90), VIEW),
                                {"type": "Image", "color": "#00000040", "cornerRadius": 20},
                                {"type": "RectMask"},
                                {"type": "ScrollRect", "content": "#Window/View/Content:RectTransform",
                                 "horizontal": False, "vertical": True}],
                 "children": [{"name": "Content",
                               "components": [rect((0, 0), (VIEW[0], content_h), anchor=(0, 1), pivot=(0, 1))],
                               "children": slots + [frame]}]},
                {"name": "Done",
                 "components": [rect((0, -460), (320, 96)),
                                {"type": "Image", "color": "#2fbf71", "cornerRadius": 28, "gradient": 0.2,
                                 "shadowSoftness": 10},
                                {"type": "Button", "onClick": "#:%s.panelClose" % panel_type}],
                 "children": [{"name": "Label", "components": [rect((0, 0), (300, 90))] + text("CLOSE", 40,
                                                                                                lang="close")}]},
            ],
        }],
    }


def write(name, doc, comment):
    path = os.path.join(CONTENT, "templates", "ui", name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        f.write("// Generated by tools/ui/generate_collection_panels.py; edit the generator, not this file.\n")
        f.write("// " + comment + "\n")
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(path)


def main():
    write("panel_skin", panel("skin", SKIN_UNLOCK, "PanelSkin", "skin", "skinChanger"),
          "The skin collection: %d skins, unlocked from stages %s." % (len(SKIN_UNLOCK), SKIN_UNLOCK))
    write("panel_weapon", panel("weapon", WEAPON_UNLOCK, "PanelWeapon", "weapon", "weaponChanger"),
          "The weapon collection: %d weapons, unlocked from stages %s." % (len(WEAPON_UNLOCK), WEAPON_UNLOCK))


if __name__ == "__main__":
    main()
