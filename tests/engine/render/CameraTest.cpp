/*
 * Checks how a camera maps world points to the viewport, to pixels and back, and which camera
 * counts as the main one. The fixture's helper builds cameras in its own scene, while the window
 * size is static state in Screen and so is reset before and after a test. The last test builds a
 * separate scene per window size, because the canvas has to be laid out at that size.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::reset(); }
    void TearDown() override { Screen::reset(); }
    Camera* camera(Vector3 position, Vector3 euler, const std::string& tag = "MainCamera") {
        GameObject* o = scene.createObject("Camera");
        o->tag = tag;
        o->transform().setPosition(position);
        o->transform().setLocalEulerAngles(euler);
        return o->addComponent<Camera>();
    }
    Scene scene;
};

TEST_F(CameraTest, WorldToViewportHasItsOriginBottomLeft) {
    Camera* c = camera({0, 0, -10}, {0, 0, 0});
    // Half the view height at depth 10 for a 60 degree vertical field of view: tan 30 x 10 = 5.77.
    // The 540 x 960 window then gives a half width of 3.25.
    const float halfH = std::tan(30.0f * kDeg2Rad) * 10.0f;
    const float halfW = halfH * 540.0f / 960.0f;
    struct Case {
        Vector3 world, viewport;
    };
    // The viewport z is the distance in front of the camera. From z -10, world z 0 gives 10 and
    // world z -15, behind the camera, gives -5.
    const Case cases[] = {{{0, 0, 0}, {0.5f, 0.5f, 10}},
                          {{0, halfH, 0}, {0.5f, 1.0f, 10}},
                          {{-halfW, -halfH, 0}, {0.0f, 0.0f, 10}},
                          {{halfW * 0.5f, 0, 0}, {0.75f, 0.5f, 10}},
                          {{0, 0, -15}, {0.5f, 0.5f, -5}}};
    for (const Case& k : cases) {
        const Vector3 v = c->worldToViewportPoint(k.world);
        EXPECT_NEAR(v.x, k.viewport.x, 1e-4) << k.world.x << "," << k.world.y;
        EXPECT_NEAR(v.y, k.viewport.y, 1e-4) << k.world.x << "," << k.world.y;
        EXPECT_NEAR(v.z, k.viewport.z, 1e-4);
    }
    const Vector3 s = c->worldToScreenPoint({0, halfH, 0});
    EXPECT_NEAR(s.x, 270, 1e-2);
    EXPECT_NEAR(s.y, 960, 1e-2);
}

TEST_F(CameraTest, TurnedCameraAndWritableFieldOfView) {
    // Yawed 90 degrees the camera looks down +x; its right is -z.
    Camera* c = camera({0, 0, 0}, {0, 90, 0});
    EXPECT_NEAR(c->worldToViewportPoint({10, 0, 0}).x, 0.5f, 1e-4);
    EXPECT_GT(c->worldToViewportPoint({10, 0, -1}).x, 0.5f);
    // The point starts at 0.5 + 2 / (2 x 10 x tan 30) = 0.67 of the height; at 30 degrees, tan 15
    // moves it to 0.87.
    const float before = c->worldToViewportPoint({10, 2, 0}).y;
    c->setFieldOfView(30);
    EXPECT_GT(c->worldToViewportPoint({10, 2, 0}).y, before) << "a narrower view magnifies";
    const Vector3 world(10, 1.5f, -2.0f);
    // The way back works because z still holds the depth; x and y alone would only fix a ray.
    const Vector3 back = c->viewportToWorldPoint(c->worldToViewportPoint(world));
    EXPECT_NEAR(glm::length(back - world), 0, 1e-3);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedEnabledOne) {
    Camera* plain = camera({0, 0, 0}, {0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::main(), plain);
    Camera* tagged = camera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), tagged);
    // A disabled camera loses to an enabled one in spite of its tag.
    tagged->setEnabled(false);
    EXPECT_EQ(Camera::main(), plain);
    plain->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// The placement of a UI mark over a world point: (vx W - W/2 - half its width, vy H - H/2) on the
// canvas puts the mark's centre on the point's screen position, at any window size.
TEST_F(CameraTest, CanvasPlacementFormulaPutsAMarkOverTheWorldPoint) {
    for (Vector2 screen : {Vector2(540, 960), Vector2(1080, 1920), Vector2(720, 960), Vector2(600, 1200)}) {
        Screen::setSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Scene s;
        GameObject* camObject = s.createObject("Camera");
        camObject->tag = "MainCamera";
        camObject->transform().setPosition({0, 8, -8});
        camObject->transform().lookAt({0, 0, 2});
        Camera* cam = camObject->addComponent<Camera>();
        GameObject* canvasObject = s.createObject("Canvas");
        Canvas* canvas = canvasObject->addComponent<Canvas>();
        GameObject* mark = s.createObject("HPBar", canvasObject);
        auto* rt = mark->addComponent<RectTransform>();
        // With the pivot at x 0, the anchored position sets the mark's left edge, hence the half
        // width taken off below. On a canvas 540 wide with vp.x 0.75 that gives 405 - 270 - 60 =
        // 75.
        rt->pivot = Vector2(0, 0.5f);
        rt->sizeDelta = Vector2(120, 16);
        const Vector3 world(1.5f, 2.0f, 3.0f);
        const Vector3 vp = cam->worldToViewportPoint(world);
        const Vector2 size = canvas->size();
        rt->setAnchoredPosition(
            Vector2(vp.x * size.x - size.x * 0.5f - rt->size().x * 0.5f, vp.y * size.y - size.y * 0.5f));
        const Vector3 expected = cam->worldToScreenPoint(world);
        const Vector2 centre = rt->worldCenter();
        EXPECT_NEAR(centre.x, expected.x, 0.05f) << screen.x << "x" << screen.y;
        EXPECT_NEAR(centre.y, expected.y, 0.05f) << screen.x << "x" << screen.y;
    }
}

}  // namespace
