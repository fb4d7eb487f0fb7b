/*
 * Builds a complete, fixed scene from literal positions and colours, with no assets beyond named
 * sprites and no game code. Small helpers make one primitive or one widget each, and larger ones
 * combine them into figures, the route, the gold box and the HUD. World objects use world units
 * with the route's surface at y 0, while the HUD uses canvas units measured from anchors. Every
 * builder only adds objects to the scene it is given, so a second call on the same scene would
 * double everything.
 */
#pragma once
// A showcase scene built in code: a stage with fighter-like figures made of 15 primitives each, blob
// shadows, a gold box with its multiplier, effects, and a HUD with Korean and English text. Used by
// the screenshot test and the render benchmark.
#include <string>

#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace testing_support {

// Reads "#rrggbb" and gives an opaque colour. The first character is skipped and the digits at 1
// to 6 are read without checks, so the string must have all seven characters. In "#ffd3b0" the
// green pair d3 is 13 * 16 + 3 = 211, which becomes 211 / 255, about 0.83.
inline engine::Color hex(const char* s) {
    auto h = [&](int i) {
        // Setting bit 32 turns an upper-case letter into its lower-case one, so "A" and "a" both
        // give 10.
        auto d = [](char c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
        return static_cast<float>(d(s[i]) * 16 + d(s[i + 1])) / 255.0f;
    };
    return engine::Color(h(1), h(3), h(5), 1.0f);
}

// Position, scale and angles are local to the parent. With a null parent the object is a scene
// root, so the same values are world ones. The object is returned so that callers can hang more
// parts or components on it.
inline engine::GameObject* primitive(engine::Scene& scene, engine::GameObject* parent, engine::PrimitiveType type,
                                     engine::Vector3 position, engine::Vector3 scale, engine::Color color,
                                     engine::Vector3 euler = engine::Vector3(0.0f)) {
    engine::GameObject* o = scene.createObject(engine::primitiveName(type), parent);
    o->transform().setLocalPosition(position);
    o->transform().setLocalScale(scale);
    o->transform().setLocalEulerAngles(euler);
    auto* r = o->addComponent<engine::MeshRenderer>();
    r->mesh = type;
    r->material.color = color;
    return o;
}

// Filled by braces in field order, so callers give body and accent and keep the default skin and
// dark. Moving the first two fields would silently swap colours at those calls.
struct FigureLook {
    engine::Color body;
    engine::Color accent;
    engine::Color skin = hex("#ffd3b0");
    engine::Color dark = hex("#2d2a3e");
};

// A fighter-like figure of exactly 15 primitives with a blob shadow.
inline engine::GameObject* figure(engine::Scene& scene, engine::Vector3 position, float yaw, const FigureLook& look,
                                  float size = 1.0f) {
    using engine::PrimitiveType;
    using engine::Vector3;
    // The root carries the place, turn and size for the whole figure. The parts below are given in
    // its local space, with the feet near y 0 and the face towards +z, so the same numbers serve
    // every figure.
    engine::GameObject* root = scene.createObject("Figure");
    root->transform().setPosition(position);
    root->transform().setLocalEulerAngles(Vector3(0, yaw, 0));
    root->transform().setLocalScale(Vector3(size));
    // The radius is multiplied by size by hand, so the shadow grows with the figure: 0.88 for the
    // player's 1.1.
    root->addComponent<engine::BlobShadow>()->radius = 0.8f * size;
    // Parts that come in pairs mirror x, and the arms also mirror their tilt. Adding or removing a
    // part changes the count promised above, and with it the load of every figure in the scene.
    primitive(scene, root, PrimitiveType::Capsule, {0, 1.02f, 0}, {0.72f, 0.42f, 0.56f}, look.body);
    primitive(scene, root, PrimitiveType::Sphere, {0, 1.72f, 0}, {0.66f, 0.62f, 0.62f}, look.skin);
    primitive(scene, root, PrimitiveType::Sphere, {-0.13f, 1.76f, 0.27f}, {0.1f, 0.13f, 0.08f}, look.dark);
    primitive(scene, root, PrimitiveType::Sphere, {0.13f, 1.76f, 0.27f}, {0.1f, 0.13f, 0.08f}, look.dark);
    primitive(scene, root, PrimitiveType::Cone, {0, 2.1f, -0.02f}, {0.62f, 0.36f, 0.62f}, look.accent);
    primitive(scene, root, PrimitiveType::Capsule, {-0.47f, 1.05f, 0.02f}, {0.2f, 0.27f, 0.2f}, look.body, {0, 0, -18});
    primitive(scene, root, PrimitiveType::Capsule, {0.47f, 1.05f, 0.02f}, {0.2f, 0.27f, 0.2f}, look.body, {0, 0, 18});
    primitive(scene, root, PrimitiveType::Sphere, {-0.58f, 0.74f, 0.06f}, {0.24f, 0.24f, 0.24f}, look.skin);
    primitive(scene, root, PrimitiveType::Sphere, {0.58f, 0.74f, 0.06f}, {0.24f, 0.24f, 0.24f}, look.skin);
    primitive(scene, root, PrimitiveType::Capsule, {-0.19f, 0.38f, 0}, {0.25f, 0.27f, 0.25f}, look.dark);
    primitive(scene, root, PrimitiveType::Capsule, {0.19f, 0.38f, 0}, {0.25f, 0.27f, 0.25f}, look.dark);
    primitive(scene, root, PrimitiveType::RoundedBox, {-0.19f, 0.07f, 0.07f}, {0.27f, 0.14f, 0.38f}, look.accent);
    primitive(scene, root, PrimitiveType::RoundedBox, {0.19f, 0.07f, 0.07f}, {0.27f, 0.14f, 0.38f}, look.accent);
    primitive(scene, root, PrimitiveType::Cylinder, {0, 0.8f, 0}, {0.76f, 0.05f, 0.6f}, look.accent);
    // The weapon, a thin tall box held by the hand at +x and tipped 35 degrees about the x axis.
    primitive(scene, root, PrimitiveType::Box, {0.62f, 1.05f, 0.32f}, {0.09f, 0.9f, 0.09f}, hex("#d8dee9"), {35, 0, 0});
    return root;
}

inline void stage(engine::Scene& scene) {
    using namespace engine;
    GameObject* cam = scene.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition(Vector3(0, 10.5f, -10.5f));
    // From 10.5 up, the view drops 9.9 over 12.7 units of depth, which is about 38 degrees
    // downward.
    cam->transform().lookAt(Vector3(0, 0.6f, 2.2f));
    Camera* c = cam->addComponent<Camera>();
    c->fieldOfView = 46;
    c->backgroundColor = hex("#8fd4ff");
    // The player at the origin is about 14.8 units from the camera and so stays clear of the fog.
    // The last tile, at z 18, is about 30 away and lies part way into it.
    c->fogStart = 18;
    c->fogEnd = 45;
    GameObject* sun = scene.createObject("Sun");
    sun->transform().setLocalEulerAngles(Vector3(52, -35, 0));
    sun->addComponent<Light>();

    // Lies 0.05 below the tiles' top face, so the two surfaces do not flicker through each other.
    // The tiles are 0.2 thick and centred at -0.1, which puts their top at y 0, where the figures
    // stand.
    primitive(scene, nullptr, PrimitiveType::Plane, {0, -0.05f, 8}, {60, 1, 80}, hex("#8ed27a"));
    // The route: a strip of alternating tiles with low walls.
    for (int i = 0; i < 9; ++i)
        primitive(scene, nullptr, PrimitiveType::RoundedBox, {0, -0.1f, -6.0f + i * 3.0f}, {7.6f, 0.2f, 2.9f},
                  i % 2 ? hex("#e9cf9f") : hex("#dcbd88"));
    // The walls use the same nine z steps as the tiles, from -6 to 18. Each is 2.8 long on a step
    // of 3, which leaves a gap of 0.2 between neighbours.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 9; ++i)
            primitive(scene, nullptr, PrimitiveType::RoundedBox, {side * 4.2f, 0.3f, -6.0f + i * 3.0f},
                      {0.6f, 0.8f, 2.8f}, hex("#b88b5a"));
    for (int i = 0; i < 4; ++i) {
        // Trees alternate sides outside the walls at 4.2: x -6.5 at z 1, 6.5 at z 6, -6.5 at z 11
        // and 6.5 at z 16.
        const float x = i % 2 ? 6.5f : -6.5f, z = 1.0f + i * 5.0f;
        primitive(scene, nullptr, PrimitiveType::Cylinder, {x, 0.6f, z}, {0.35f, 0.6f, 0.35f}, hex("#8a5a3c"));
        primitive(scene, nullptr, PrimitiveType::Cone, {x, 2.0f, z}, {1.8f, 2.2f, 1.8f}, hex("#3f9b5a"));
    }
    // A barrel.
    primitive(scene, nullptr, PrimitiveType::Cylinder, {-2.6f, 0.55f, 5.5f}, {0.9f, 0.55f, 0.9f}, hex("#c0643a"));
}

// The player stands at the origin, a little larger than the rest, and looks down the route at the
// four enemies.
inline void fighters(engine::Scene& scene) {
    using engine::Vector3;
    figure(scene, {0, 0, 0}, 10, {hex("#3d7bfd"), hex("#ffd23f")}, 1.1f);
    const FigureLook enemies[] = {{hex("#e84a5f"), hex("#5b2a3a")}, {hex("#ff9f43"), hex("#7a3b10")},
                                  {hex("#8e5cf7"), hex("#2d1b5e")}, {hex("#2ec4b6"), hex("#114b45")}};
    const Vector3 places[] = {{-2.0f, 0, 3.6f}, {1.9f, 0, 4.2f}, {-0.6f, 0, 6.8f}, {2.4f, 0, 8.2f}};
    // The yaws come out as 150, 170, 190 and 210 degrees, so the enemies face back towards the
    // player in a fan. Both arrays need an entry for each of the four turns of the loop.
    for (int i = 0; i < 4; ++i) figure(scene, places[i], 180.0f + (i - 1.5f) * 20.0f, enemies[i]);
}

inline void goldBox(engine::Scene& scene) {
    using namespace engine;
    // Half of the 1.1 height is 0.55, so the box rests on the route.
    GameObject* box = primitive(scene, nullptr, PrimitiveType::RoundedBox, {2.5f, 0.55f, 2.2f}, {1.1f, 1.1f, 1.1f},
                                hex("#ffc93c"), {0, 25, 0});
    box->getComponent<MeshRenderer>()->material.emission = Color(0.15f, 0.1f, 0.0f, 0.0f);
    box->addComponent<BlobShadow>()->radius = 0.8f;
    // The band is a child and turns with the box. Being 1.04 times as wide, it stands slightly
    // proud of the sides, so their faces do not coincide.
    primitive(scene, box, PrimitiveType::Box, {0, 0.1f, 0}, {1.04f, 0.18f, 1.04f}, hex("#c98512"));
    // The label is a root object placed above the box, not its child, so the box's turn of 25
    // degrees and its scale do not affect the text.
    GameObject* label = scene.createObject("Multiplier");
    label->transform().setPosition(Vector3(2.5f, 1.9f, 2.2f));
    auto* t = label->addComponent<TextMesh>();
    t->text = "x15";
    t->characterSize = 0.75f;
    t->color = hex("#fff3a0");
    GameObject* sparks = scene.createObject("Sparkles");
    sparks->transform().setPosition(Vector3(2.5f, 1.0f, 2.2f));
    auto* ps = sparks->addComponent<ParticleSystem>();
    ps->startColor = Color(1.0f, 0.9f, 0.4f, 1.0f);
    // The end colour has zero alpha, so each sparkle fades from yellow to orange and out instead
    // of vanishing at once.
    ps->endColor = Color(1.0f, 0.6f, 0.1f, 0.0f);
    ps->rateOverTime = 40;
    ps->startSpeed = Vector2(1.0f, 2.2f);
    ps->shape = ParticleShape::Hemisphere;
    ps->additive = true;
    GameObject* blade = scene.createObject("Trail");
    // Close to the player's weapon, whose centre is at about (0.68, 1.16, 0.35) once scaled by 1.1
    // and before the player's small turn.
    blade->transform().setPosition(Vector3(0.7f, 1.4f, 0.4f));
    auto* trail = blade->addComponent<TrailRenderer>();
    trail->time = 0.6f;
    trail->startColor = Color(1.0f, 1.0f, 1.0f, 0.85f);
}

// A widget under `parent` with anchors, pivot, position and size in canvas units.
inline engine::GameObject* widget(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                  engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                                  engine::Vector2 pivot = engine::Vector2(0.5f)) {
    engine::GameObject* o = scene.createObject(name, parent);
    auto* rt = o->addComponent<engine::RectTransform>();
    // Both anchors share one point, so sizeDelta is the widget's real size and the position is the
    // offset from that point to the pivot. The coin counter, anchored top left at (190, -70) with
    // size 300 by 84, starts 40 from the left edge and 28 below the top.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return o;
}

// A radius of half the height gives fully round ends, as with 42 on the 84 high coin counter. The
// image is returned so that callers can add a gradient or an outline.
inline engine::Image* panel(engine::GameObject* o, engine::Color color, float radius, float shadow = 0) {
    auto* img = o->addComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = radius;
    img->shadowSoftness = shadow;
    return img;
}

// The position is the centre of the text's box relative to the parent's centre, and align then
// places the text within that box. The counter's left-aligned "12,450" has its box at 28 with
// width 200, so it begins at -72.
inline engine::Text* label(engine::Scene& scene, engine::GameObject* parent, const std::string& text, float size,
                           engine::Vector2 position, engine::Vector2 box, engine::Color color = engine::Color(1.0f),
                           engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool bold = true) {
    engine::GameObject* o = widget(scene, parent, "Label", engine::Vector2(0.5f), position, box);
    auto* t = o->addComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    return t;
}

// The sprite's name also names the object. The box is square, and preserveAspect keeps a sprite of
// another shape from being stretched to fill it.
inline void icon(engine::Scene& scene, engine::GameObject* parent, const char* sprite, engine::Vector2 position,
                 float size) {
    engine::GameObject* o = widget(scene, parent, sprite, engine::Vector2(0.5f), position, engine::Vector2(size));
    auto* img = o->addComponent<engine::Image>();
    img->sprite = engine::SpriteLibrary::find(sprite);
    img->preserveAspect = true;
}

inline engine::GameObject* upgradeButton(engine::Scene& scene, engine::GameObject* parent, engine::Vector2 position,
                                         const char* sprite, const char* title, const char* level, const char* price,
                                         engine::Color color) {
    using namespace engine;
    // The title serves as the object's name as well as its caption. Everything inside is placed
    // from the button's centre for this fixed 300 by 190 size, so a new size means moving the
    // parts too.
    GameObject* b = widget(scene, parent, title, Vector2(0.5f), position, Vector2(300, 190));
    Image* bg = panel(b, color, 28, 14);
    bg->gradient = 0.25f;
    bg->outlineWidth = 4;
    bg->outlineColor = Color(1, 1, 1, 0.55f);
    b->addComponent<Button>();
    icon(scene, b, sprite, Vector2(-92, 30), 86);
    label(scene, b, title, 36, Vector2(40, 46), Vector2(190, 50));
    label(scene, b, level, 30, Vector2(40, 6), Vector2(190, 40), hex("#fff3c4"));
    // The pill spans y -86 to -30, inside the button's lower edge at -95. The coin and the price
    // are its children and move with it.
    GameObject* pill = widget(scene, b, "Price", Vector2(0.5f), Vector2(0, -58), Vector2(250, 56));
    panel(pill, Color(0, 0, 0, 0.28f), 28);
    icon(scene, pill, "coin", Vector2(-78, 0), 40);
    label(scene, pill, price, 32, Vector2(18, 0), Vector2(160, 50));
    return b;
}

// Each group is anchored to its own edge or corner of the canvas, so the groups keep their
// distance from the edges when the canvas has another shape.
inline engine::GameObject* hud(engine::Scene& scene) {
    using namespace engine;
    GameObject* canvasObject = scene.createObject("Canvas");
    canvasObject->addComponent<Canvas>();
    const Color glass(0.12f, 0.14f, 0.24f, 0.62f);

    GameObject* coins = widget(scene, canvasObject, "Coins", Vector2(0, 1), Vector2(190, -70), Vector2(300, 84));
    panel(coins, glass, 42, 10);
    icon(scene, coins, "coin", Vector2(-102, 0), 64);
    label(scene, coins, "12,450", 44, Vector2(28, 0), Vector2(200, 70), Color(1.0f), TextAnchor::MiddleLeft);

    GameObject* gear = widget(scene, canvasObject, "Options", Vector2(1, 1), Vector2(-70, -70), Vector2(96, 96));
    Image* gearBg = panel(gear, hex("#8893a8"), 24, 10);
    gearBg->gradient = 0.2f;
    gear->addComponent<Button>();
    icon(scene, gear, "gear", Vector2(0), 64);

    // The top of this group is at -195, below the health bar's lower edge at -170, so it clears
    // the two groups on the left.
    GameObject* stageInfo = widget(scene, canvasObject, "Stage", Vector2(0.5f, 1), Vector2(0, -250), Vector2(520, 110));
    // One string mixes Hangul and Latin letters, so a single Text has to draw both scripts.
    Text* stageLabel = label(scene, stageInfo, "스테이지 12  STAGE 12", 40, Vector2(0, 26), Vector2(520, 54));
    stageLabel->outlineWidth = 4;
    stageLabel->outlineColor = hex("#2d2a3e");
    GameObject* bar = widget(scene, stageInfo, "Bar", Vector2(0.5f), Vector2(0, -28), Vector2(400, 30));
    panel(bar, Color(0, 0, 0, 0.35f), 15);
    // Anchor and pivot are both on the left, so a change of width moves only the right end. With a
    // margin of 4 on each side the full width would be 392, and 260 shows the stage about two
    // thirds done.
    GameObject* fill = widget(scene, bar, "Fill", Vector2(0, 0.5f), Vector2(4, 0), Vector2(260, 22), Vector2(0, 0.5f));
    panel(fill, hex("#ffd23f"), 11)->gradient = 0.3f;
    for (float side : {-1.0f, 1.0f}) {
        // The numbers sit 232 from the centre, outside the bar's half width of 200; their boxes,
        // 60 wide, begin 2 units past its ends.
        Text* n = label(scene, bar, side < 0 ? "12" : "13", 30, Vector2(side * 232, 0), Vector2(60, 36));
        n->outlineWidth = 3;
        n->outlineColor = hex("#2d2a3e");
    }

    GameObject* hp = widget(scene, canvasObject, "Health", Vector2(0, 1), Vector2(190, -150), Vector2(300, 40));
    panel(hp, glass, 20);
    icon(scene, hp, "heart", Vector2(-130, 0), 50);
    // Starts 44 from the left, at the heart's right edge, and like the stage bar it is pinned on
    // the left.
    GameObject* hpFill = widget(scene, hp, "Fill", Vector2(0, 0.5f), Vector2(44, 0), Vector2(200, 24), Vector2(0, 0.5f));
    panel(hpFill, hex("#ff4d5e"), 12)->gradient = 0.3f;
    Text* hpText = label(scene, hp, "820", 26, Vector2(108, 0), Vector2(80, 36));
    hpText->shadowOffset = Vector2(0, -2);

    // Centred 210 above the bottom edge with a height of 380, the sheet covers 20 to 400.
    GameObject* sheet = widget(scene, canvasObject, "Upgrade", Vector2(0.5f, 0), Vector2(0, 210), Vector2(680, 380));
    panel(sheet, Color(1, 1, 1, 0.93f), 40, 24);
    // Anchored to the middle of the sheet's top edge with a centred pivot, so the ribbon stands
    // half above the sheet, by 38 units.
    GameObject* title = widget(scene, sheet, "Title", Vector2(0.5f, 1), Vector2(0, 0), Vector2(360, 76));
    panel(title, hex("#ff7a45"), 38, 8)->gradient = 0.2f;
    label(scene, title, "업그레이드 UPGRADE", 36, Vector2(0), Vector2(360, 60));
    // At 165 either side of the centre and 300 wide, the two buttons leave 30 between them and 25
    // to each side of the sheet.
    upgradeButton(scene, sheet, Vector2(-165, 30), "sword", "공격력", "ATTACK Lv.5", "350", hex("#ff5f6d"));
    upgradeButton(scene, sheet, Vector2(165, 30), "shield", "방어력", "DEFENSE Lv.3", "250", hex("#3d7bfd"));
    label(scene, sheet, "Touch and drag to move, release to attack!", 26, Vector2(0, -150), Vector2(640, 40),
          hex("#5b6275"), TextAnchor::MiddleCenter, false);
    return canvasObject;
}

// The parts share nothing but the scene, so a test can also call one of them alone; the camera and
// the light come from stage.
inline void demoScene(engine::Scene& scene) {
    stage(scene);
    fighters(scene);
    goldBox(scene);
    hud(scene);
}

}  // namespace testing_support
