// The UI system's per-frame layout and pointer tests, through whole scene frames: where nested
// widgets end up on screen and which widget a touch reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiSystem.h"
#include "support/DemoScene.h"

using namespace engine;
using testing_support::widget;

namespace {

// Gives each test a canvas that has already been through one frame. Sizes and offsets are passed
// in canvas units while the expected corners are pixels, hence the factor kScale. With the notch
// the canvas is 768 units wide, 720 / 0.9375.
class UiLayout : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::reset();
        // 720x1280 with an 80-pixel notch: the canvas scale is 1200 / 1280 = 0.9375.
        Screen::setSize(720, 1280);
        Screen::setSafeInsets(SafeInsets{80, 0, 0, 0});
        canvas = scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
        step();
    }
    // The screen's size and insets are static state, so they are reset here for the tests that
    // follow.
    void TearDown() override { Screen::reset(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60.0);
    }
    // With the anchors on two opposite corners of the parent, the size is the parent's size plus
    // sizeDelta. An inset of 20 therefore needs a sizeDelta of -40, which takes 20 units off each
    // side.
    GameObject* stretched(GameObject* parent, const std::string& name, Vector2 inset) {
        GameObject* o = scene.createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {1, 1});
        rt->setSizeDelta(-inset * 2.0f);
        return o;
    }
    static RectTransform* rt(GameObject* o) { return o->getComponent<RectTransform>(); }
    // Bottom left and top right on screen, in pixels.
    static Vector4 corners(GameObject* o) {
        // Corner 0 is the bottom left and corner 2 the top right; together they describe an
        // upright rectangle fully.
        const auto c = rt(o)->worldCorners();
        return Vector4(c[0], c[2]);
    }
    static void expectCorners(GameObject* o, Vector4 expected, const char* what) {
        const Vector4 got = corners(o);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-3) << what << " corner value " << i;
    }

    static constexpr float kScale = 0.9375f;
    // The scene must stay declared above input, whose initialiser takes the system out of it.
    Scene scene;
    GameObject* canvas = nullptr;
    InputSystem& input = scene.system<InputSystem>();
};

TEST_F(UiLayout, NestedWidgetsFollowTheSafeAreaTheirParentsAndDirectFieldWrites) {
    GameObject* panel = stretched(canvas, "Panel", {0, 0});
    GameObject* inner = stretched(panel, "Inner", {20, 20});
    GameObject* corner = widget(scene, inner, "Corner", {1, 1}, {0, 0}, {100, 50}, {1, 1});
    GameObject* fade = stretched(canvas, "Fade", {0, 0});
    rt(fade)->ignoreSafeArea = true;
    GameObject* folder = widget(scene, inner, "Folder", {0, 0}, {0, 0}, {200, 200}, {0, 0});
    GameObject* item = widget(scene, folder, "Item", {1, 1}, {0, 0}, {10, 10}, {1, 1});
    // Switched off before the first layout, so the checks below also cover a widget that has not
    // been active in any frame.
    folder->setActive(false);
    step();

    // 20 units are 18.75 pixels. The corner widget shares its top right point with the inner one:
    // it ends at x 701.25 and starts 93.75 pixels before that, at 607.5.
    const float in = 20 * kScale;
    expectCorners(panel, {0, 0, 720, 1200}, "a stretched child of the canvas fills the safe area");
    expectCorners(fade, {0, 0, 720, 1280}, "ignoreSafeArea fills the screen");
    expectCorners(inner, {in, in, 720 - in, 1200 - in}, "inset by its negative size");
    expectCorners(corner, {720 - in - 100 * kScale, 1200 - in - 50 * kScale, 720 - in, 1200 - in},
                  "pinned to the top right of its parent");

    // Fields written straight into a parent, without a setter, reach the children at the next frame.
    rt(panel)->sizeDelta = Vector2(-200, 0);
    rt(inner)->anchorMax = Vector2(0.5f, 1);
    step();
    // A sizeDelta of -200 takes 100 units, 93.75 pixels, off each side of the panel, which then
    // runs from 93.75 to 626.25.
    const float panelLeft = 100 * kScale, panelRight = 720 - 100 * kScale;
    // The right anchor now sits halfway across the 532.5-pixel panel, at 360, and the inset brings
    // the inner edge to 341.25. The left edge stays at 112.5.
    const float innerRight = panelLeft + (panelRight - panelLeft) * 0.5f - in;
    expectCorners(inner, {panelLeft + in, in, innerRight, 1200 - in}, "after direct writes");
    expectCorners(corner, {innerRight - 100 * kScale, 1200 - in - 50 * kScale, innerRight, 1200 - in},
                  "the grandchild follows");
    expectCorners(folder, {panelLeft + in, in, panelLeft + in + 200 * kScale, in + 200 * kScale},
                  "an inactive widget is still placed in its parent");

    folder->setActive(true);
    step();
    const float folderTop = in + 200 * kScale;
    // The item hangs in the top right of a folder 200 units wide, so it covers the folder's units
    // 190 to 200: pixels 290.625 to 300.
    expectCorners(item, {panelLeft + in + 190 * kScale, folderTop - 10 * kScale, panelLeft + in + 200 * kScale, folderTop},
                  "its children are placed once it is active");

    // A new notch moves everything inside the safe area at the next frame.
    Screen::setSafeInsets(SafeInsets{0, 0, 0, 0});
    step();
    expectCorners(fade, {0, 0, 720, 1280}, "the full-screen layer after the notch went");
    // Scale 1 now: the panel is 520 wide from x 100, the inner half of it inset by 20.
    expectCorners(corner, {240, 1210, 340, 1260}, "the grandchild after the notch went");
}

TEST_F(UiLayout, ATouchReachesTheTopmostTargetAndSkipsWhatCannotTakeIt) {
    GameObject* panel = widget(scene, canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {600, 600});
    panel->addComponent<Image>();
    // Made after the panel, so this layer and its bars lie above the panel and the button. The
    // layer itself has no graphic, which is what lets a touch through where there is no bar.
    GameObject* bars = stretched(canvas, "Bars", {0, 0});
    // Many markers that take no events, over the panel, as the health bars are.
    for (int i = 0; i < 20; ++i) {
        GameObject* bar = widget(scene, bars, "Bar", {0.5f, 0.5f}, {0, 0}, {300, 300});
        bar->addComponent<Image>()->raycastTarget = false;
        // Left at its defaults: a text does not take touches unless told to.
        bar->addComponent<Text>();
        GameObject* gauge = widget(scene, bar, "Gauge", {0, 0.5f}, {0, 0}, {200, 200});
        gauge->addComponent<Image>()->raycastTarget = false;
    }
    // Twenty images and twenty texts lie over the middle of this button, and the raycast has to
    // pass them all.
    GameObject* button = widget(scene, panel, "Button", {0.5f, 0.5f}, {0, 0}, {200, 100});
    Image* buttonImage = button->addComponent<Image>();
    auto* click = button->addComponent<Button>();
    GameObject* badge = widget(scene, button, "Badge", {1, 1}, {0, 0}, {40, 40});
    // Two graphics on one object share a rectangle; the one added later counts as the upper one.
    Image* under = badge->addComponent<Image>();
    Image* over = badge->addComponent<Image>();
    step();
    UiSystem& ui = scene.system<UiSystem>();
    const Vector2 centre = rt(button)->worldCenter();
    // Inside the badge and, just, inside the button's top right corner under it.
    const Vector2 badgeCentre = rt(badge)->worldCenter() - Vector2(2, 2);
    // 200 units above the middle is past the button's 50 and the bars' 150 but within the panel's
    // 300.
    const Vector2 panelOnly = rt(panel)->worldCenter() + Vector2(0, 200 * kScale);

    struct Case {
        const char* what;
        Vector2 point;
        const Graphic* hit;
    };
    const Case cases[] = {
        {"the bars above take no events", centre, buttonImage},
        {"the last graphic of an object is on top", badgeCentre, over},
        {"the panel around the button", panelOnly, panel->getComponent<Image>()},
        {"nothing off the panel", Vector2(5, 5), nullptr},
    };
    for (const Case& k : cases) EXPECT_EQ(ui.raycast(k.point), k.hit) << k.what;

    // The badge is now taken apart layer by layer at one point, and the hit moves from over to
    // under and then to the button. No frame runs in between, so raycast has to see each change by
    // itself.
    over->raycastTarget = false;
    EXPECT_EQ(ui.raycast(badgeCentre), under) << "a graphic that stops taking events lets the one below it";
    over->raycastTarget = true;
    over->setEnabled(false);
    EXPECT_EQ(ui.raycast(badgeCentre), under) << "a disabled graphic takes none";
    badge->getComponent<RectTransform>()->setLocalScale({0, 0, 1});
    EXPECT_EQ(ui.raycast(badgeCentre), buttonImage) << "a widget scaled to nothing takes none";
    // The touch does not stop at the blocked button but goes on to the panel beneath it. The group
    // is switched back on for the click test that follows.
    button->addComponent<CanvasGroup>()->interactable = false;
    EXPECT_EQ(ui.raycast(centre), panel->getComponent<Image>()) << "a group that is not interactable blocks its tree";
    button->getComponent<CanvasGroup>()->interactable = true;

    // A press and release over the button clicks it; the bars never take the touch.
    int clicks = 0;
    click->addListener([&] { ++clicks; });
    // A touch takes effect in a frame, so each change of the finger is followed by a step. The
    // first step presses the button; the click counts once the release has been handled.
    input.touchDown(3, centre);
    step();
    EXPECT_TRUE(click->pressed());
    EXPECT_TRUE(EventSystem::isPointerOverGameObject(3));
    input.touchUp(3, centre);
    step();
    EXPECT_EQ(clicks, 1);
    // This point lies outside the panel, so only the empty layer and the canvas are there. Neither
    // has a graphic, so the finger is not over the UI.
    input.touchDown(4, Vector2(5, 5));
    step();
    EXPECT_FALSE(EventSystem::isPointerOverGameObject(4)) << "the full-screen bar layer lets touches through";
    input.touchUp(4, Vector2(5, 5));
    step();
}

// A touch never reaches into a switched-off branch, however deep the graphic under the point is and
// whether or not the branch's own object has a graphic; switched on again, the branch takes touches
// from the same moment.
TEST_F(UiLayout, ASwitchedOffBranchTakesNoTouchesAnywhereBelowIt) {
    GameObject* panel = widget(scene, canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {600, 600});
    Image* panelImage = panel->addComponent<Image>();
    GameObject* cover = widget(scene, panel, "Cover", {0.5f, 0.5f}, {0, 0}, {400, 400});
    Image* coverImage = cover->addComponent<Image>();
    GameObject* holder = widget(scene, panel, "Holder", {0.5f, 0.5f}, {0, 0}, {400, 400});
    GameObject* middle = widget(scene, holder, "Middle", {0.5f, 0.5f}, {0, 0}, {300, 300});
    GameObject* deep = widget(scene, middle, "Deep", {0.5f, 0.5f}, {0, 0}, {100, 100});
    Image* deepImage = deep->addComponent<Image>();
    step();
    UiSystem& ui = scene.system<UiSystem>();
    const Vector2 centre = rt(deep)->worldCenter();
    const Vector2 coverOnly = rt(deep)->worldCenter() + Vector2(120, 0) * kScale;

    struct Case {
        const char* what;
        GameObject* off;  // switched off for the case, null for none
        Vector2 point;
        const Graphic* hit;
    };
    const Case cases[] = {
        {"all on: the deepest graphic is on top", nullptr, centre, deepImage},
        {"all on: the cover beside it", nullptr, coverOnly, coverImage},
        {"the graphic's own object off: the cover below it", deep, centre, coverImage},
        {"its parent off", middle, centre, coverImage},
        {"a graphicless holder two levels up off", holder, centre, coverImage},
        {"the holder off leaves the cover beside it", holder, coverOnly, coverImage},
        {"the cover off: the panel under it", cover, coverOnly, panelImage},
        {"the cover off: the deep graphic still takes its own", cover, centre, deepImage},
        {"the panel off: nothing", panel, centre, nullptr},
    };
    for (const Case& k : cases) {
        if (k.off) k.off->setActive(false);
        EXPECT_EQ(ui.raycast(k.point), k.hit) << k.what;
        step();
        EXPECT_EQ(ui.raycast(k.point), k.hit) << k.what << ", after a pass";
        if (k.off) k.off->setActive(true);
        EXPECT_EQ(ui.raycast(centre), deepImage) << k.what << ", switched on again";
    }
}

// The passes keep each canvas's tree between frames: objects and components that join, move or
// leave it must count from the very next pass.
TEST_F(UiLayout, WidgetsAndComponentsThatJoinMoveOrLeaveCountFromTheNextPass) {
    // Without the notch the scale is 1, so the units in this test are also pixels.
    Screen::setSafeInsets(SafeInsets{0, 0, 0, 0});
    GameObject* left = widget(scene, canvas, "Left", {0, 0}, {0, 0}, {300, 600}, {0, 0});
    GameObject* right = widget(scene, canvas, "Right", {1, 1}, {0, 0}, {300, 600}, {1, 1});
    step();  // scale 1 without the notch

    GameObject* late = widget(scene, left, "Late", {1, 1}, {0, 0}, {100, 100}, {1, 1});
    step();
    expectCorners(late, {200, 500, 300, 600}, "a widget made after the first pass is placed in its parent");

    // With false the widget keeps its anchors and offset instead of its place on screen, so it
    // jumps to the top right corner of the new parent.
    late->setParent(right, false);
    step();
    expectCorners(late, {620, 1180, 720, 1280}, "a moved widget follows its new parent");

    Image* image = late->addComponent<Image>();
    UiSystem& ui = scene.system<UiSystem>();
    // The middle of the moved widget, which covers 620 to 720 by 1180 to 1280.
    const Vector2 inLate(670, 1230);
    EXPECT_EQ(ui.raycast(inLate), image) << "a graphic added between passes takes touches at once";

    // Both items have the same anchor, pivot and offset, so they overlap until the list sets them
    // apart.
    GameObject* listed = widget(scene, left, "Listed", {0, 1}, {0, 0}, {300, 100}, {0, 1});
    GameObject* second = widget(scene, left, "Second", {0, 1}, {0, 0}, {300, 100}, {0, 1});
    step();
    expectCorners(second, {0, 500, 300, 600}, "before the list: both at the top");
    auto* list = left->addComponent<LayoutGroup>();
    list->spacing = Vector2(0, 20);
    // With fitting on, the group would size its own rectangle to the items, 2 * 100 + 20 = 220
    // units high. As that rectangle stands on its bottom left corner, the items would then hang
    // from 220 and not from 600.
    list->fitContent = false;
    step();
    expectCorners(listed, {0, 500, 300, 600}, "the first item of a list added between passes");
    // The second top edge is 600 - 100 - 20 = 480.
    expectCorners(second, {0, 380, 300, 480}, "the second item below it");

    // The list must stop counting the item by the next frame, which moves the second one back up
    // by 120.
    scene.destroy(listed);
    step();
    expectCorners(second, {0, 500, 300, 600}, "the list closes up once an item is destroyed");

    scene.destroy(late);
    step();
    // The parent under this point has no graphic of its own, so nothing else can take the touch.
    EXPECT_EQ(ui.raycast(inLate), nullptr) << "a destroyed widget takes no touches";
}

// A pass leaves an element alone only while it already stands where its anchors put it and its
// transform has not been written since. Each kind of change to a widget that stood still over a
// quiet frame, among many that keep standing still, must still reach it at the next pass: afterwards
// laying any element out again by itself moves nothing and takes over nothing.
TEST_F(UiLayout, EachKindOfChangeToAWidgetThatStoodStillReachesItAtTheNextPass) {
    struct Case {
        const char* what;
        std::function<void(GameObject* panel, GameObject* target, GameObject* hidden, GameObject* unwoken)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](GameObject*, GameObject*, GameObject*, GameObject*) {}},
        {"its transform written directly",
         [](GameObject*, GameObject* t, GameObject*, GameObject*) { t->transform().setLocalPosition(t->transform().localPosition() + Vector3(5, 7, 0)); }},
        {"its anchors written as fields",
         [](GameObject*, GameObject* t, GameObject*, GameObject*) { rt(t)->anchorMin = rt(t)->anchorMax = Vector2(0, 0); }},
        {"its pivot written as a field", [](GameObject*, GameObject* t, GameObject*, GameObject*) { rt(t)->pivot = Vector2(0, 0); }},
        {"its parent resized by a field",
         [](GameObject* p, GameObject*, GameObject*, GameObject*) { rt(p)->sizeDelta = Vector2(-100, -40); }},
        {"its parent's anchor written as a field",
         [](GameObject* p, GameObject*, GameObject*, GameObject*) { rt(p)->anchorMax = Vector2(0.5f, 1); }},
        {"the safe area changed", [](GameObject*, GameObject*, GameObject*, GameObject*) { Screen::setSafeInsets(SafeInsets{0, 0, 0, 0}); }},
        {"an inactive child's anchors written as fields",
         [](GameObject*, GameObject*, GameObject* h, GameObject*) { rt(h)->anchorMin = rt(h)->anchorMax = Vector2(0, 1); }},
        {"an inactive widget never woken given an offset",
         [](GameObject*, GameObject*, GameObject*, GameObject* u) { rt(u)->anchoredPosition = Vector2(30, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::setSafeInsets(SafeInsets{80, 0, 0, 0});
        GameObject* panel = stretched(canvas, "Panel", {0, 0});
        std::vector<GameObject*> laidOut{panel};
        for (int i = 0; i < 30; ++i) {  // health bars: an active marker over two hidden parts
            GameObject* bar = widget(scene, panel, "Bar", {0.5f, 0.5f}, {float(i), 0}, {100, 10});
            GameObject* bg = widget(scene, bar, "Bg", {0, 0.5f}, {0, 0}, {100, 10}, {0, 0.5f});
            GameObject* gauge = widget(scene, bar, "Gauge", {0, 0.5f}, {0, 0}, {100, 10}, {0, 0.5f});
            bg->setActive(false);
            gauge->setActive(false);
            laidOut.insert(laidOut.end(), {bar, bg, gauge});
        }
        GameObject* target = widget(scene, panel, "Target", {1, 1}, {-10, -20}, {100, 50}, {1, 1});
        GameObject* tip = widget(scene, target, "Tip", {0, 0}, {3, 4}, {10, 10}, {0, 0});
        GameObject* hidden = widget(scene, target, "Hidden", {1, 0}, {-3, 4}, {10, 10}, {1, 0});
        hidden->setActive(false);
        GameObject* unwoken = scene.createObject("Unwoken", panel);
        unwoken->setActive(false);
        unwoken->addComponent<RectTransform>();
        laidOut.insert(laidOut.end(), {target, tip, hidden, unwoken});
        step(2);  // the second frame finds everything standing still

        c.change(panel, target, hidden, unwoken);
        step();
        for (GameObject* o : laidOut) {
            const Vector3 before = o->transform().localPosition();
            const Vector2 offset = rt(o)->anchoredPosition;
            rt(o)->layout();
            EXPECT_EQ(o->transform().localPosition(), before) << o->name << " was left where it stood";
            EXPECT_EQ(rt(o)->anchoredPosition, offset) << o->name << "'s moved transform was not taken over";
        }
        scene.destroy(panel);
        step();
    }
}

// A tree rebuilt after a change keeps the entries of every subtree that did not change. Through a run
// of changes deep inside one branch among unchanged ones, the kept tree must answer every touch as a
// tree built from nothing does: the same topmost target at every point of the screen.
TEST_F(UiLayout, ATreeRebuiltAroundAChangedBranchAnswersTouchesAsAFreshOne) {
    Screen::setSafeInsets(SafeInsets{0, 0, 0, 0});
    std::vector<GameObject*> branches;
    for (int b = 0; b < 4; ++b) {
        GameObject* branch = widget(scene, canvas, "Branch", {0.5f, 0.5f}, {b * 60.0f - 90, b * 90.0f - 135}, {400, 500});
        branch->addComponent<Image>();
        for (int i = 0; i < 3; ++i) {
            GameObject* leaf = widget(scene, branch, "Leaf", {float(i) / 2, 0.5f}, {0, i * 40.0f}, {160, 220});
            leaf->addComponent<Image>()->raycastTarget = i != 1;
            widget(scene, leaf, "Tip", {1, 1}, {0, 0}, {60, 60}, {1, 1})->addComponent<Image>();
            // A switched-off leaf hides its tip from touches, and the tip is still laid out in it.
            if (i == 0 && b >= 2) leaf->setActive(false);
        }
        branches.push_back(branch);
    }
    step();
    GameObject* canvasObject = canvas;
    auto leaf = [&](int b, int i) { return branches[b]->child(i); };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    GameObject* spare = nullptr;
    const Change changes[] = {
        {"a graphic added deep in one branch", [&] { leaf(1, 2)->child(0)->addComponent<Image>(); }},
        {"a graphic added to a leaf that took no touches", [&] { leaf(2, 1)->addComponent<Image>(); }},
        {"a graphic removed", [&] { scene.destroy(leaf(1, 0)->getComponent<Image>()); }},
        {"a middle leaf destroyed", [&] { scene.destroy(leaf(2, 1)); }},
        {"a new leaf in the middle branch",
         [&] { spare = widget(scene, branches[1], "New", {0, 0}, {0, 0}, {300, 300}, {0, 0}); spare->addComponent<Image>(); }},
        {"a leaf moved to another branch", [&] { leaf(0, 0)->setParent(branches[3], false); }},
        {"a branch emptied and filled again",
         [&] {
             while (branches[2]->childCount() > 0) {
                 GameObject* c = branches[2]->child(0);
                 c->setParent(nullptr, false);
                 scene.destroy(c);
             }
             for (int i = 0; i < 2; ++i) widget(scene, branches[2], "Again", {0.5f, 0}, {i * 30.0f, 0}, {200, 200}, {0.5f, 0})->addComponent<Image>();
         }},
        {"a whole branch destroyed", [&] { scene.destroy(branches[0]); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        step();
        UiSystem fresh(scene);
        fresh.canvases.add(canvasObject->getComponent<Canvas>());
        std::vector<std::pair<GameObject*, Vector3>> placed;
        for (GameObject* b : canvasObject->children())
            for (GameObject* l : b->children()) {
                placed.emplace_back(l, l->transform().localPosition());
                for (GameObject* tip : l->children()) placed.emplace_back(tip, tip->transform().localPosition());
            }
        fresh.layout();
        for (const auto& [o, at] : placed) EXPECT_EQ(o->transform().localPosition(), at) << o->name << " was laid out where a fresh tree puts it";
        int hits = 0;
        for (float x = 5; x < 720; x += 20)
            for (float y = 5; y < 1280; y += 20) {
                Graphic* kept = scene.system<UiSystem>().raycast(Vector2(x, y));
                ASSERT_EQ(kept, fresh.raycast(Vector2(x, y))) << "at " << x << ", " << y;
                hits += kept != nullptr;
            }
        EXPECT_GT(hits, 100);
    }
}

}  // namespace
