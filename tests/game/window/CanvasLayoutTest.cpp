// The play scene's interface on the screen shapes players have: every panel fits inside the safe
// area (tall and wide phones, a notch and a home bar), and the HUD never overlaps itself at any stage
// number in either language.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiSystem.h"
#include "game/cycle/CycleFixture.h"
#include "ui/PanelUI.h"

namespace {

using namespace cycle_test;

// One screen to lay out: its size in pixels and the margins that the safe area leaves out.
struct Shape {
    int width, height;
    SafeInsets insets;
};

// Labels a failure with the size and then the insets in the order top, bottom, left, right.
std::string describe(const Shape& s) {
    std::ostringstream o;
    o << s.width << "x" << s.height << " safe " << s.insets.top << "," << s.insets.bottom << "," << s.insets.left << ","
      << s.insets.right;
    return o.str();
}

// Builds the path from the object up to its root, so a failure names the widget even where several
// share a name.
std::string pathOf(const GameObject* o) {
    std::string p = o->name;
    for (const GameObject* q = o->parent(); q; q = q->parent()) p = q->name + "/" + p;
    return p;
}

// Screen-pixel bounds of a widget (its four corners, whatever the scale).
struct Bounds {
    float x0, y0, x1, y1;
    // Pieces that touch, or overlap by no more than the slack, do not count. With ranges 0 to 100
    // and 99.6 to 200, 99.6 is not below 99.5, so they are apart; a start at 99 would intersect.
    bool intersects(const Bounds& o, float slack = 0.5f) const {
        return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
    }
    // Here the slack works the other way and lets the inner box stick out by half a pixel on each
    // side, which absorbs rounding.
    bool contains(const Bounds& o, float slack = 0.5f) const {
        return o.x0 >= x0 - slack && o.x1 <= x1 + slack && o.y0 >= y0 - slack && o.y1 <= y1 + slack;
    }
};

Bounds boundsOf(const RectTransform& rt) {
    // Starts inside out, so the first corner replaces all four values. Taking the extremes of
    // every corner also keeps the box right for a rotated widget.
    Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vector2& c : rt.worldCorners()) {
        b.x0 = std::min(b.x0, c.x);
        b.y0 = std::min(b.y0, c.y);
        b.x1 = std::max(b.x1, c.x);
        b.y1 = std::max(b.y1, c.y);
    }
    return b;
}

// Looks only at the object's own enabled graphics, not at its children or at whether it is active;
// callers check activity themselves.
bool drawsSomething(const GameObject* o) {
    for (const auto& c : o->components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->enabled()) return true;
    return false;
}

// Bounds of the text as laid out (glyph extents), placed in its rectangle by the alignment's
// centre; a text that fits draws within its rectangle.
bool textFits(Text& text) {
    // An empty text has nothing to draw, so it fits a rectangle of any size.
    if (text.getText().empty()) return true;
    const Vector2 used = text.preferredSize();
    const Vector2 room = text.rectTransform()->size();
    return used.x <= room.x + 0.5f && used.y <= room.y + 0.5f;
}

class CanvasLayoutTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        // The archives are written before the services are created and the scene is loaded.
        // UIManager::instance is read only after a few frames in the play scene.
        writeArchives({1});
        createServices();
        loadPlay();
        step(5);
        ASSERT_TRUE(UIManager::instance);
        canvas = UIManager::instance->gameObject()->getComponent<Canvas>();
        ASSERT_TRUE(canvas);
    }
    void TearDown() override {
        // The size and insets are static and would carry over into the next test.
        Screen::reset();
        CycleTest::TearDown();
    }
    void applyShape(const Shape& s) {
        Screen::setSize(s.width, s.height);
        Screen::setSafeInsets(s.insets);
        // Lays out at once, so bounds can be read without stepping a frame; otherwise they would
        // still belong to the previous shape.
        scene.system<UiSystem>().layout();
    }
    // Every panel and the HUD: the canvas's own children that keep to the safe area.
    std::vector<GameObject*> panels() {
        std::vector<GameObject*> out;
        for (GameObject* c : canvas->gameObject()->children())
            if (auto* rt = c->getComponent<RectTransform>(); rt && !rt->ignoreSafeArea) out.push_back(c);
        return out;
    }
    void collect(GameObject* o, std::vector<GameObject*>& out) {
        // An inactive object ends the walk, so its whole subtree is left out.
        if (!o->activeInHierarchy()) return;
        out.push_back(o);
        for (GameObject* c : o->children()) collect(c, out);
    }

    Canvas* canvas = nullptr;
};

TEST_F(CanvasLayoutTest, EveryPanelLiesInsideTheSafeScreenOnEveryShape) {
    const Shape shapes[] = {
        {540, 960, {}},
        {540, 1170, {}},
        {1080, 2400, {}},
        {960, 540, {}},
        {540, 1170, {88, 68, 0, 0}},    // a notch and a home bar
        {1080, 2400, {140, 100, 0, 0}},
        {960, 540, {0, 42, 88, 88}},    // landscape: the notch on a side
    };
    std::vector<GameObject*> all = panels();
    ASSERT_GE(all.size(), 4u) << "the HUD, the joystick layer and the panels";
    // collect() skips inactive objects, so a closed panel would pass unchecked. Panels covering
    // one another do not matter here, as each widget is compared with the screen alone.
    for (GameObject* p : all) p->setActive(true);
    for (const Shape& shape : shapes) {
        applyShape(shape);
        // Read after applyShape(), since it depends on the size and insets just set.
        const PixelRect safe = Screen::safeArea();
        const Bounds screen{safe.x, safe.y, safe.x + safe.width, safe.y + safe.height};
        int checked = 0;
        for (GameObject* p : all) {
            std::vector<GameObject*> nodes;
            collect(p, nodes);
            for (GameObject* o : nodes) {
                auto* rt = o->getComponent<RectTransform>();
                // Pure containers may reach past the safe area; only what draws has to stay
                // inside.
                if (!rt || !drawsSomething(o)) continue;
                ++checked;
                const Bounds b = boundsOf(*rt);
                EXPECT_TRUE(screen.contains(b)) << describe(shape) << ": " << pathOf(o) << " at (" << b.x0 << ", "
                                                << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
            }
        }
        // Guards against a pass that comes from having found almost nothing to check.
        EXPECT_GT(checked, 20) << describe(shape);
    }
}

// The scale is the smaller of safe width / 720 and safe height / 1280, while the canvas size is
// the whole screen divided by that scale. For 540x960 with 160 pixels cut off the height, 540 /
// 720 = 0.75 and 800 / 1280 = 0.625, so 0.625 wins and the canvas is 864 by 1536.
TEST_F(CanvasLayoutTest, TheReferenceLayoutFitsByWidthOnTallScreensAndByHeightOnWideOnes) {
    struct Case {
        Shape shape;
        float scale, width, height;
    };
    for (const Case& c : {Case{{540, 960, {}}, 0.75f, 720, 1280}, Case{{540, 1170, {}}, 0.75f, 720, 1560},
                          Case{{1080, 2400, {}}, 1.5f, 720, 1600}, Case{{960, 540, {}}, 540.0f / 1280, 2275.6f, 1280},
                          Case{{540, 1170, {90, 60, 0, 0}}, 0.75f, 720, 1560},
                          Case{{540, 960, {0, 160, 0, 0}}, 800.0f / 1280, 864, 1536}}) {
        applyShape(c.shape);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-3) << describe(c.shape);
        EXPECT_NEAR(canvas->size().x, c.width, 0.5) << describe(c.shape);
        EXPECT_NEAR(canvas->size().y, c.height, 0.5) << describe(c.shape);
        const UiRect safe = canvas->safeRect();
        // Whatever the shape, the safe part keeps at least the 720 by 1280 reference area; the
        // last case has 864 by 1280.
        EXPECT_GE(safe.width, 720 - 0.5f) << describe(c.shape);
        EXPECT_GE(safe.height, 1280 - 0.5f) << describe(c.shape);
    }
}

// The pieces of the HUD that must not cover each other: each widget that draws, taken with what it
// holds (a pill with its icon and number is one piece). A piece that lies wholly inside another (the
// gauge's fill on its track) belongs to it.
TEST_F(CanvasLayoutTest, TheHudNeverOverlapsItselfAtAnyStageInEitherLanguage) {
    PanelUI* hud = UIManager::instance->panelUI.get();
    ASSERT_TRUE(hud);
    GameObject* root = hud->gameObject();
    std::vector<GameObject*> pieces;
    // Stops at the first widget that draws on each branch, so its children count as part of that
    // piece; containers that draw nothing are searched further. A std::function lets the lambda
    // call itself.
    std::function<void(GameObject*)> gather = [&](GameObject* o) {
        for (GameObject* c : o->children()) {
            if (!c->activeInHierarchy()) continue;
            if (drawsSomething(c) && c->getComponent<RectTransform>())
                pieces.push_back(c);
            else
                gather(c);
        }
    };
    gather(root);
    ASSERT_GE(pieces.size(), 6u);
    std::vector<Text*> texts;
    // Unlike gather, this goes below drawing widgets and into inactive ones, so labels inside a
    // piece are measured too.
    std::function<void(GameObject*)> gatherTexts = [&](GameObject* o) {
        if (auto* t = o->getComponent<Text>()) texts.push_back(t);
        for (GameObject* c : o->children()) gatherTexts(c);
    };
    gatherTexts(root);

    for (const char* lang : {"en", "ko"}) {
        Device::setLanguageOverride(lang);
        for (const Shape& shape : {Shape{540, 960, {}}, Shape{540, 1170, {88, 68, 0, 0}}, Shape{960, 540, {}}}) {
            applyShape(shape);
            // Covers every label length from one to four digits; the coin count grows along, from
            // 1234 to 12338766.
            for (int stageNumber : {1, 10, 100, 1000, 9999}) {
                hud->setStage(stageNumber);
                hud->setCoin(stageNumber * 1234);
                hud->setHPBar(99999, 99999);
                if (hud->angerGauge) hud->angerGauge->gameObject()->setActive(true);
                const std::string where = describe(shape) + " stage " + std::to_string(stageNumber) +
                                          " " + lang;
                for (size_t i = 0; i < pieces.size(); ++i)
                    for (size_t j = i + 1; j < pieces.size(); ++j) {
                        // Measured anew for each stage and language, as the bounds may follow the
                        // content.
                        const Bounds a = boundsOf(*pieces[i]->getComponent<RectTransform>());
                        const Bounds b = boundsOf(*pieces[j]->getComponent<RectTransform>());
                        if (a.contains(b) || b.contains(a)) continue;
                        EXPECT_FALSE(a.intersects(b)) << where << ": " << pathOf(pieces[i]) << " and " << pathOf(pieces[j]);
                    }
                for (Text* t : texts)
                    EXPECT_TRUE(textFits(*t)) << where << ": \"" << t->getText() << "\" runs out of "
                                              << pathOf(t->gameObject());
            }
        }
        // The label still holds the last stage of the loop. The exact words also prove that the
        // language really switched, so the checks did not run twice on the same texts.
        EXPECT_EQ(hud->textCurStage->getText(), std::string(lang) == "ko" ? "스테이지 9999" : "STAGE 9999");
    }
    Device::setLanguageOverride("");
}

}  // namespace
