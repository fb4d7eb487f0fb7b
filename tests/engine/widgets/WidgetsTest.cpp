/*
 * Builds small widget trees under a canvas, drives them with touches and fixed frames, and
 * compares the resulting positions, hits, clicks and vertices with hand-worked numbers. The
 * fixture gives each test its own scene, while the screen size and the glyph atlas are shared by
 * the whole process, so the size is reset around each test. Most expected pixels rest on a 540x960
 * screen and a 720x1280 reference, which makes one canvas unit 0.75 px, with y growing upward and
 * the centre at (270, 480). A queued touch is followed by a step before its effect is checked,
 * because the frame is what processes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/scene/Template.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiGeometry.h"
#include "engine/widgets/UiSystem.h"
#include "support/DemoScene.h"

using namespace engine;
using testing_support::widget;

namespace {

// Records the calls it receives, so a test can tell whether a click bound by name arrived and with
// which arguments. The two methods cover a handler without parameters and one taking a string and
// an int.
class ClickCounter : public Component {
public:
    int plain = 0;
    std::string lastString;
    // Starts at a value that no binding here passes, so a call that never came can't look like a
    // real one.
    int lastInt = -1;
    // The names given here are the ones the JSON bindings use after the dot, as in
    // "ClickCounter.buy"; renaming one breaks the binding without a compile error.
    static void reflect(Reflector<ClickCounter>& r) {
        r.method("buy", &ClickCounter::buy).method("select", &ClickCounter::select);
    }
    void buy() { ++plain; }
    void select(const std::string& s, int i) {
        lastString = s;
        lastInt = i;
    }
};
KNOCKOUT_COMPONENT(ClickCounter);

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::reset();
        canvas = scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }
    void TearDown() override { Screen::reset(); }
    // The time step is fixed, so frame counts stand for durations: 30 steps are half a second and
    // 120 are two seconds.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60.0);
    }
    // The anchor is a fraction of the parent's rectangle ({0, 1} is its top left), while position
    // and size are in canvas units. The Image gives the widget something to draw and to be hit by
    // raycasts.
    GameObject* box(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* o = widget(scene, parent, name, anchor, pos, size);
        o->addComponent<Image>();
        return o;
    }
    std::string hitAt(Vector2 p) {
        Graphic* g = scene.system<UiSystem>().raycast(p);
        return g ? g->gameObject()->name : "-";
    }
    // The result is in screen pixels, so it can be passed on as a touch position. The object must
    // have a RectTransform, as the pointer isn't checked.
    Vector2 centreOf(GameObject* o) { return o->getComponent<RectTransform>()->worldCenter(); }

    Scene scene;
    GameObject* canvas = nullptr;
    // Must stay declared after the scene: members are initialised in declaration order, and this
    // reference is obtained from the scene.
    InputSystem& input = scene.system<InputSystem>();
};

TEST_F(WidgetsTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    struct Case {
        int w, h;
        float scale;
    };
    // All three sizes have the 9:16 shape of the reference, so width and height give the same
    // ratio (540 / 720 = 960 / 1280 = 0.75) and the canvas keeps its 720x1280 units.
    for (const Case c : {Case{540, 960, 0.75f}, Case{1080, 1920, 1.5f}, Case{720, 1280, 1.0f}}) {
        Screen::setSize(c.w, c.h);
        Canvas* cv = canvas->getComponent<Canvas>();
        EXPECT_NEAR(cv->scaleFactor(), c.scale, 1e-5);
        EXPECT_NEAR(cv->size().x, 720, 1e-3);
        EXPECT_NEAR(cv->size().y, 1280, 1e-3);
    }
    // Landscape: the height decides, so the whole 720x1280 reference stays on screen.
    Screen::setSize(1280, 720);
    Canvas* cv = canvas->getComponent<Canvas>();
    // The ratios are 1280 / 720 = 1.78 and 720 / 1280 = 0.5625. The smaller one wins, which leaves
    // the canvas about 2276 units wide.
    EXPECT_NEAR(cv->scaleFactor(), 720.0f / 1280, 1e-5);
    EXPECT_NEAR(cv->size().y, 1280, 1e-3);
    EXPECT_GE(cv->size().x, 720);
    // Without fitReference the scale blends matching the width and the height.
    cv->fitReference = false;
    // The blend is a geometric mean: 1.78 * 0.5625 is 1, so the scale is 1, where an arithmetic
    // mean would give about 1.17.
    EXPECT_NEAR(cv->scaleFactor(), std::sqrt((1280.0f / 720) * (720.0f / 1280)), 1e-5);
    // Zero takes the width ratio alone.
    cv->matchWidthOrHeight = 0;
    EXPECT_NEAR(cv->scaleFactor(), 1280.0f / 720, 1e-5);
}

TEST_F(WidgetsTest, AnchorsPivotAndStretchPlaceWidgetsInScreenPixels) {
    // The offset runs from the canvas corner to the widget's centre: x is 75 px, and y is 37.5 px
    // below the top edge at 960.
    GameObject* topLeft = box(canvas, "TopLeft", {0, 1}, {100, -50}, {120, 60});
    EXPECT_NEAR(centreOf(topLeft).x, 100 * 0.75f, 1e-3);
    EXPECT_NEAR(centreOf(topLeft).y, 960 - 50 * 0.75f, 1e-3);

    // With pivot x at 0 the left edge, not the centre, sits on the anchor at 270 px; the 400 units
    // then reach 300 px to the right.
    GameObject* bar = widget(scene, canvas, "Bar", {0.5f, 0.5f}, {0, 0}, {400, 40}, {0, 0.5f});
    EXPECT_NEAR(bar->getComponent<RectTransform>()->worldCorners()[0].x, 270, 1e-3) << "left pivot at the anchor";

    GameObject* strip = scene.createObject("Strip", canvas);
    auto* rt = strip->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {1, 0});
    // With the anchors apart in x, the delta is added to the distance between them: 720 - 40 =
    // 680. In y the anchors coincide, so 100 is the height itself.
    rt->setSizeDelta({-40, 100});
    EXPECT_NEAR(rt->size().x, 680, 1e-3) << "stretched: the canvas width less 40";
    GameObject* inner = box(strip, "Inner", {1, 1}, {0, 0}, {10, 10});
    const Vector2 before = centreOf(inner);
    // The width drops from 680 to 480 units around the centre, so the right edge, where Inner is
    // anchored, moves 100 units to the left.
    rt->setSizeDelta({-240, 100});
    EXPECT_NEAR(centreOf(inner).x, before.x - 100 * 0.75f, 1e-3) << "children follow a resized parent";
}

TEST_F(WidgetsTest, MovingTheTransformMovesTheAnchoredPositionAndResizeKeepsIt) {
    GameObject* handle = box(canvas, "Handle", {0.5f, 0.5f}, {0, 0}, {80, 80});
    auto* rt = handle->getComponent<RectTransform>();
    handle->transform().setPosition({300, 500, 0});  // screen pixels, as the joystick does
    // Pixels are turned back into units from the anchor at the canvas centre: 30 / 0.75 = 40 in x
    // and 20 / 0.75 = 26.67 in y.
    EXPECT_NEAR(rt->getAnchoredPosition().x, (300 - 270) / 0.75f, 1e-3);
    EXPECT_NEAR(rt->getAnchoredPosition().y, (500 - 480) / 0.75f, 1e-3);
    const Vector2 anchored = rt->getAnchoredPosition();
    // The scale becomes 1.5 and the centre 540, so the kept 40 units now put the handle at 600 px.
    // Keeping the pixel position instead would leave it at 300.
    Screen::setSize(1080, 1920);
    step();
    EXPECT_NEAR(rt->getAnchoredPosition().x, anchored.x, 1e-3);
    EXPECT_NEAR(centreOf(handle).x, 540 + anchored.x * 1.5f, 1e-2);
}

TEST_F(WidgetsTest, ReparentingKeepsOrResetsThePlacement) {
    GameObject* panel = box(canvas, "Panel", {0.5f, 0.5f}, {200, 0}, {300, 300});
    GameObject* icon = box(canvas, "Icon", {0.5f, 0.5f}, {-100, 50}, {50, 50});
    const Vector2 onScreen = centreOf(icon);
    // Keeping the place on screen means new local values: Icon is at 195 px and Panel's centre at
    // 420 px, so its anchored x has to become -225 / 0.75 = -300.
    icon->setParent(panel, true);
    step();
    EXPECT_NEAR(glm::length(centreOf(icon) - onScreen), 0, 1e-3) << "world placement kept";
    GameObject* other = box(canvas, "Other", {0.5f, 0.5f}, {-100, 50}, {50, 50});
    // Here the anchored x stays -100 but counts from Panel's centre, so the widget jumps from 195
    // px to 345 px.
    other->setParent(panel, false);
    step();
    EXPECT_NEAR(other->getComponent<RectTransform>()->getAnchoredPosition().x, -100, 1e-3) << "local values kept";
    EXPECT_NEAR(centreOf(other).x, 270 + (200 - 100) * 0.75f, 1e-3);
}

TEST_F(WidgetsTest, PointerOverUiFindsTheTopmostWidgetThatTakesEvents) {
    GameObject* panel = box(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {400, 400});
    GameObject* button = box(panel, "Button", {0.5f, 0.5f}, {0, 0}, {200, 100});
    GameObject* label = widget(scene, button, "Label", {0.5f, 0.5f}, {0, 0}, {180, 80});
    label->addComponent<Text>()->text = "OK";
    // Anchored to the button's top right corner, which is (100, 50) units from the centre; the
    // second case below aims there.
    box(button, "Badge", {1, 1}, {0, 0}, {60, 60});
    // Its centre is at (-150, -150) from the panel's centre and it covers -190 to -110 on both
    // axes, so the point (-120, -120) falls on it.
    GameObject* ghost = box(panel, "Ghost", {0, 0}, {50, 50}, {80, 80});
    ghost->getComponent<Image>()->raycastTarget = false;
    // The panel ends 200 units above its centre and this box starts at 270, so the two don't
    // overlap.
    box(panel, "Outside", {0.5f, 0.5f}, {0, 300}, {60, 60});
    const Vector2 c(270, 480);
    struct Case {
        Vector2 point;
        const char* hit;
    };
    const Case cases[] = {
        {c, "Button"},                                        // the label takes no events: the button does
        {c + Vector2(100, 50) * 0.75f, "Badge"},              // a later child draws on top
        {c + Vector2(-120, -120) * 0.75f, "Panel"},           // the ghost lets events through
        {c + Vector2(0, 300) * 0.75f, "Outside"},             // children outside their parent still count
        {c + Vector2(0, 420) * 0.75f, "-"},                   // nothing there
    };
    for (const Case& k : cases) EXPECT_EQ(hitAt(k.point), k.hit) << k.point.x << "," << k.point.y;

    button->setActive(false);
    EXPECT_EQ(hitAt(c), "Panel") << "inactive widgets take no events";
    button->setActive(true);
    // The group switches off the whole subtree: the button goes along with the panel, and nothing
    // is left under the point.
    panel->addComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(hitAt(c), "-");
    // Turned on again first, so that the miss below can only come from the mask.
    panel->getComponent<CanvasGroup>()->blocksRaycasts = true;
    panel->addComponent<RectMask>();
    EXPECT_EQ(hitAt(c + Vector2(0, 300) * 0.75f), "-") << "a mask clips what lies outside it";

    // A higher canvas covers a lower one.
    GameObject* overlay = scene.createObject("Overlay");
    overlay->addComponent<Canvas>()->sortingOrder = 5;
    box(overlay, "Dialog", {0.5f, 0.5f}, {0, 0}, {100, 100});
    EXPECT_EQ(hitAt(c), "Dialog");

    // The query goes by touch id: 7 is down on the dialog, while 8 never touched the screen.
    input.touchDown(7, c);
    step();
    EXPECT_TRUE(EventSystem::isPointerOverGameObject(7));
    EXPECT_FALSE(EventSystem::isPointerOverGameObject(8));
}

TEST_F(WidgetsTest, AClickBoundByNameInJsonReachesItsMethod) {
    std::string error;
    // An onClick string names an object, a component type and a method, as in
    // "#Handler:ClickCounter.select"; clickString and clickInt become that method's two arguments,
    // in this order.
    GameObject* proto = TemplateStore::addFromText("tests/shop", R"({
        "name": "Shop", "components": [ { "type": "Canvas" } ],
        "children": [
          { "name": "Handler", "components": [ { "type": "ClickCounter" } ] },
          { "name": "Buy", "components": [
              { "type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [0, -200] },
              { "type": "Image", "color": "#3d7bfd", "cornerRadius": 20 },
              { "type": "Button", "onClick": "#Handler:ClickCounter.buy" } ] },
          { "name": "Slot", "components": [
              { "type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [0, 200] },
              { "type": "Image" },
              { "type": "Button", "onClick": "#Handler:ClickCounter.select", "clickString": "skin", "clickInt": 4 } ] } ] })",
                                                   &error);
    // Stops the test on a null result, with the parser's message, before the template is
    // dereferenced below.
    ASSERT_TRUE(proto) << error;
    GameObject* shop = scene.instantiate(*proto);
    auto* counter = shop->findChild("Handler")->getComponent<ClickCounter>();
    GameObject* buyObject = shop->findChild("Buy");
    auto* buy = buyObject->getComponent<Button>();
    const Vector2 p = centreOf(buyObject);

    input.touchDown(0, p);
    step();
    EXPECT_TRUE(buy->pressed());
    EXPECT_LT(buyObject->getComponent<Image>()->tint.r, 1.0f) << "pressed tint";
    input.touchUp(0, p);
    step();
    // The click counts on release: the press alone only set the pressed state and the tint.
    EXPECT_EQ(counter->plain, 1);
    EXPECT_FALSE(buy->pressed());

    input.touchDown(0, p);
    step();
    // 300 px are 400 units, exactly the distance from Buy at -200 to Slot at 200, so the finger is
    // lifted over the other button. Buy must not count that as its click.
    input.touchMove(0, p + Vector2(0, 300));
    step();
    EXPECT_FALSE(buy->pressed()) << "the finger slid off";
    input.touchUp(0, p + Vector2(0, 300));
    step();
    EXPECT_EQ(counter->plain, 1) << "released outside: no click";

    buy->setInteractable(false);
    input.touchDown(0, p);
    step();
    input.touchUp(0, p);
    step();
    EXPECT_EQ(counter->plain, 1) << "not clickable";

    const Vector2 slot = centreOf(shop->findChild("Slot"));
    // A different finger id from the presses above, so clicks are shown to work for a touch other
    // than 0.
    input.touchDown(1, slot);
    step();
    input.touchUp(1, slot);
    step();
    EXPECT_EQ(counter->lastString, "skin");
    EXPECT_EQ(counter->lastInt, 4);

    // A click whose target is gone does nothing.
    scene.destroy(shop->findChild("Handler"));
    step();
    EXPECT_FALSE(shop->findChild("Slot")->getComponent<Button>()->onClick.invoke());
}

TEST_F(WidgetsTest, ScrollingContentDragsGlidesAndSpringsBack) {
    GameObject* view = box(canvas, "View", {0.5f, 0.5f}, {0, 0}, {400, 600});
    view->addComponent<RectMask>();
    auto* scroll = view->addComponent<ScrollRect>();
    // Anchor and pivot are both at the top, so the content grows downward as the layout makes it
    // taller and its top edge stays at the top of the view.
    GameObject* content = widget(scene, view, "Content", {0.5f, 1}, {0, 0}, {400, 100}, {0.5f, 1});
    auto* layout = content->addComponent<LayoutGroup>();
    layout->spacing = Vector2(0, 10);
    // The layout replaces the zero positions given here and the content's height of 100: twelve
    // slots and eleven gaps make 1790 units, against 600 visible, so 1190 can be scrolled.
    for (int i = 0; i < 12; ++i) box(content, "Slot" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {380, 140});
    GameObject* slotButton = content->findChild("Slot1");
    slotButton->addComponent<Button>();
    scroll->content = content->getComponent<RectTransform>();
    step();
    EXPECT_NEAR(content->getComponent<RectTransform>()->size().y, 12 * 140 + 11 * 10, 1e-3) << "the list grows";
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4) << "starts at the top";
    const float slot1 = centreOf(slotButton).y;

    const Vector2 start = centreOf(slotButton);
    input.touchDown(0, start);
    step();
    EXPECT_TRUE(slotButton->getComponent<Button>()->pressed());
    for (int i = 1; i <= 10; ++i) {
        // Each offset is measured from the start of the touch, not from the last move, so the
        // finger ends 300 px up after ten frames.
        input.touchMove(0, start + Vector2(0, 30.0f * i));
        step();
    }
    EXPECT_FALSE(slotButton->getComponent<Button>()->pressed()) << "a drag cancels the press";
    // The content may lag behind the finger because the first few pixels only decide that this is
    // a drag; anything from 268 to 308 px passes. The full range is 1190 * 0.75 = 892 px, so the
    // end isn't reached.
    EXPECT_NEAR(centreOf(slotButton).y - slot1, 300 - 12, 20);
    input.touchUp(0, start + Vector2(0, 300));
    step();
    const float released = centreOf(slotButton).y;
    // Half a second without any touch: further movement can only come from the speed the drag left
    // behind.
    step(30);
    EXPECT_GT(centreOf(slotButton).y, released) << "it glides on";
    // The slot moved along with the finger, so the release happened over this very button. What
    // prevents the click is the cancelled press, not a miss.
    EXPECT_EQ(slotButton->getComponent<Button>()->clickCount(), 0);

    // Dragged down past the top, it springs back.
    scroll->setVerticalNormalizedPosition(1.0f);
    input.touchDown(0, start);
    step();
    for (int i = 1; i <= 6; ++i) {
        input.touchMove(0, start - Vector2(0, 40.0f * i));
        step();
    }
    input.touchUp(0, start - Vector2(0, 240));
    step(120);
    EXPECT_NEAR(centreOf(slotButton).y, slot1, 1.0f);
}

TEST_F(WidgetsTest, GeometryHonoursFillAlphaAndGroups) {
    GameObject* bar = box(canvas, "Bar", {0.5f, 0.5f}, {0, 0}, {200, 20});
    Image* img = bar->getComponent<Image>();
    img->fillHorizontal = true;
    img->fillAmount = 0.25f;
    std::vector<UiVertex> out;
    scene.system<UiSystem>().buildGeometry(out);
    // One quad is two triangles of three vertices. The bar is the only widget with something to
    // draw, so the count is exact.
    ASSERT_EQ(out.size(), 6u);
    float lo = 1e9f, hi = -1e9f;
    // The extremes give the width whatever the order of the corners: a quarter of 200 units is 50,
    // or 37.5 px.
    for (const UiVertex& v : out) lo = std::min(lo, v.position.x), hi = std::max(hi, v.position.x);
    EXPECT_NEAR(hi - lo, 50 * 0.75f, 1e-3);

    img->setAnimatedProperty(AnimatedProperty::Alpha, Vector3(0.0f));
    out.clear();
    scene.system<UiSystem>().buildGeometry(out);
    EXPECT_TRUE(out.empty()) << "fully transparent widgets add nothing";

    // Opaque again, so the 0.5 checked below comes from the group alone; both alphas are
    // multiplied into the vertex colour.
    img->setAlpha(1);
    bar->addComponent<CanvasGroup>()->setAlpha(0.5f);
    out.clear();
    scene.system<UiSystem>().buildGeometry(out);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out[0].color.a, 0.5f, 1e-5);

    // The animated position is in canvas units from the anchor, so 40 units become 30 px.
    bar->getComponent<RectTransform>()->setAnimatedProperty(AnimatedProperty::Position, Vector3(40, 0, 0));
    EXPECT_NEAR(centreOf(bar).x, 270 + 30, 1e-3);
}

TEST_F(WidgetsTest, TextIsLaidOutOncePerChangeOfTextStyleRectangleOrScale) {
    if (!GlyphAtlas::shared().available()) GTEST_SKIP() << "no Hangul font";
    GameObject* o = widget(scene, canvas, "Label", {0.5f, 0.5f}, {0, 0}, {300, 60});
    Text* t = o->addComponent<Text>();
    t->setText("스테이지 1");
    std::vector<UiVertex> out;
    // Builds the geometry without stepping the scene, and empties the list each time so that its
    // size describes a single draw.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            out.clear();
            scene.system<UiSystem>().buildGeometry(out);
        }
    };
    frames(3);
    EXPECT_EQ(t->layoutCount(), 1u) << "three draws, one layout";
    const size_t vertices = out.size();
    EXPECT_GT(vertices, 0u);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Applied one after another on the same label. Each must add exactly one layout over three
    // draws: none would leave stale text on screen, more would repeat the work in unchanged
    // frames.
    const Change changes[] = {
        {"text", [&] { t->setText("스테이지 2"); }},
        {"style", [&] { t->setFontSize(44); }},
        {"alignment", [&] { t->alignment = TextAnchor::UpperLeft; }},
        {"rectangle", [&] { o->getComponent<RectTransform>()->setSizeDelta(Vector2(320, 60)); }},
        {"scale", [&] { o->getComponent<RectTransform>()->setLocalScale(Vector3(2, 2, 1)); }},
    };
    uint64_t expected = 1;
    for (const Change& c : changes) {
        c.apply();
        frames(3);
        // The increment sits inside the check, which evaluates its arguments once; a failed step
        // therefore doesn't shift the count expected of the next.
        EXPECT_EQ(t->layoutCount(), ++expected) << c.what;
    }
    t->setText("스테이지 2");  // the same text again
    frames(2);
    EXPECT_EQ(t->layoutCount(), expected);
}

// A full glyph atlas starts afresh; quads built earlier in that frame pointed at erased glyphs, so
// the frame is built again and every text's quads point at its glyphs where they are now.
TEST_F(WidgetsTest, QuadsBuiltBeforeAnAtlasClearInTheSameFrameAreRebuilt) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    if (!atlas.available()) GTEST_SKIP() << "no Hangul font";
    // Created before the big text, so its quads come first in the frame; the check at the end
    // relies on that order.
    GameObject* small = widget(scene, canvas, "Small", {0.5f, 0.5f}, {0, 200}, {200, 60});
    Text* a = small->addComponent<Text>();
    a->setText("가");
    a->fontSize = 30;
    GameObject* big = widget(scene, canvas, "Big", {0.5f, 0.5f}, {0, -200}, {8000, 600});
    Text* b = big->addComponent<Text>();
    b->fontSize = 512;  // the largest glyphs the atlas makes: about 16 fit
    RenderWorld& world = scene.system<RenderWorld>();
    // Goes through RenderWorld instead of calling buildGeometry directly, because the quads under
    // test are those of the finished frame.
    auto collect = [&] {
        world.setUiBuilder([&](std::vector<UiVertex>& out) { scene.system<UiSystem>().buildGeometry(out); });
        world.collectFrame();
    };
    collect();  // the small text is laid out; its glyph sits in the atlas
    // Each round asks for fifteen new large glyphs, so within a round or two one of them
    // fills the atlas in the middle of a frame, after the small text's quads were made.
    char32_t next = 0xB098;
    bool cleared = false;
    // Ends with the first clear, so the frame examined afterwards is the very one in which it
    // happened.
    for (int round = 0; round < 6 && !cleared; ++round) {
        std::u32string glyphs;
        for (int i = 0; i < 15; ++i) glyphs += next++;
        std::string utf8;
        for (char32_t c : glyphs) {
            // Three-byte UTF-8, which fits every character used here: 0xB098 becomes EB 82 98.
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        b->setText(utf8);
        const uint64_t before = atlas.clears();
        collect();
        cleared = atlas.clears() > before;
    }
    ASSERT_TRUE(cleared) << "the atlas never filled up";
    FontKey key;  // the small text's glyphs are made at its size in screen pixels
    // 30 * 0.75 = 22.5 rounds to 23. The key must equal the one the text itself used, or the
    // lookup would concern a different glyph from the one its quad points at.
    key.pixelSize = static_cast<int>(std::lround(30 * canvas->getComponent<Canvas>()->scaleFactor()));
    const GlyphAtlas::Glyph& where = atlas.glyph(key, 0xAC00);
    ASSERT_GT(where.w, 0);
    const Vector2 uvMin(static_cast<float>(where.x) / GlyphAtlas::kSize, static_cast<float>(where.y) / GlyphAtlas::kSize);
    // The small text comes first in the frame: its first glyph quad.
    bool found = false;
    float nearest = 1e9f;
    // Six vertices are the first quad. One of its corners must carry the glyph's minimum uv, and
    // searching for it avoids relying on the corner order.
    for (size_t i = 0; i < world.frame().ui.size() && i < 6; ++i) {
        const Vector2 uv = world.frame().ui[i].uv;
        nearest = std::min(nearest, glm::length(uv - uvMin));
        if (glm::length(uv - uvMin) < 1e-6f) found = true;
    }
    EXPECT_TRUE(found) << "the small text's quad points " << nearest * GlyphAtlas::kSize << " px away from its glyph";
}

// The scene's searches by type answer what a dynamic_cast over every component answers: base classes
// (a Graphic finds its Images and Texts), a second base outside Component, inactive objects only when
// asked, removed components never, and the scene's order.
TEST_F(WidgetsTest, SceneSearchesByTypeFindWhatADynamicCastFinds) {
    GameObject* a = box(canvas, "A", {0.5f, 0.5f}, {0, 0}, {10, 10});
    GameObject* b = widget(scene, canvas, "B", {0.5f, 0.5f}, {0, 0}, {10, 10});
    b->addComponent<Text>();
    b->addComponent<Button>();
    GameObject* off = box(canvas, "Off", {0.5f, 0.5f}, {0, 0}, {10, 10});
    off->addComponent<Text>();
    off->setActive(false);
    GameObject* gone = box(canvas, "Gone", {0.5f, 0.5f}, {0, 0}, {10, 10});
    // Only the component is destroyed; the object keeps its RectTransform, which the searches must
    // still find.
    scene.destroy(gone->getComponent<Image>());
    a->addComponent<ClickCounter>();
    step();
    // The pointer is always null and only carries the type to search for, since a lambda's
    // template argument is awkward to pass explicitly.
    auto expect = [&](auto* typed, bool includeInactive, const char* what) {
        using T = std::remove_pointer_t<decltype(typed)>;
        std::vector<T*> all;
        // Must list every object in the scene; one added above but left out here would be found by
        // the search and not expected.
        for (GameObject* o : {canvas, a, b, off, gone})
            for (const auto& c : o->components())
                if (!c->removed() && (includeInactive || o->activeInHierarchy()))
                    if (T* t = dynamic_cast<T*>(c.get())) all.push_back(t);
        std::vector<T*> found = scene.findComponents<T>(includeInactive);
        std::sort(all.begin(), all.end());
        std::vector<T*> sorted = found;
        // The sets are compared sorted by address, because the two walks may differ in order. The
        // unsorted result is kept, since the single search must return its first element.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, all) << what << (includeInactive ? " (inactive included)" : "");
        EXPECT_EQ(scene.findComponent<T>(includeInactive), found.empty() ? nullptr : found.front()) << what;
        // Two empty lists would agree without proving anything, so each type needs a live, active
        // instance in the setup.
        EXPECT_FALSE(all.empty()) << what;
    };
    for (bool inactive : {false, true}) {
        expect(static_cast<Graphic*>(nullptr), inactive, "graphics");
        expect(static_cast<Image*>(nullptr), inactive, "images");
        expect(static_cast<Text*>(nullptr), inactive, "texts");
        expect(static_cast<RectTransform*>(nullptr), inactive, "rectangles");
        expect(static_cast<PropertyAnimatable*>(nullptr), inactive, "a base outside Component");
        expect(static_cast<Button*>(nullptr), inactive, "buttons");
        expect(static_cast<ClickCounter*>(nullptr), inactive, "a test component");
        expect(static_cast<Component*>(nullptr), inactive, "every component");
    }
    // A fixed count, independent of the dynamic_cast walk used as the yardstick above.
    EXPECT_EQ(scene.findComponents<Image>(true).size(), 2u) << "A and Off: Gone's image was removed";
}

}  // namespace
