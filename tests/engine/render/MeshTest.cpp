/*
 * Checks the path from primitive meshes and materials to the batches that get drawn. The first
 * test examines the geometry of the shapes, the material tests read JSON and templates, and the
 * instancing tests count what RenderWorld puts into a RenderFrame. Materials live in a static
 * library, so the fixture resets it around a test and adds the one material needed. A frame is a
 * snapshot: after a change to the scene it has to be cleared and built again.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/scene/Template.h"
#include "support/DemoScene.h"

using namespace engine;

namespace {

// Axis-aligned bounds. The start values are inverted so that the first vertex replaces both; a
// mesh without vertices would leave lo above hi.
struct Extent {
    Vector3 lo{1e9f}, hi{-1e9f};
};

Extent extentOf(const MeshData& m) {
    Extent e;
    // The comma joins both assignments into one loop body; with a semicolon, hi would fall outside
    // the loop.
    for (const Vector3& p : m.positions) e.lo = glm::min(e.lo, p), e.hi = glm::max(e.hi, p);
    return e;
}

TEST(PrimitiveTest, EveryMeshHasItsSizeAndOutwardUnitNormals) {
    struct Case {
        PrimitiveType type;
        Vector3 lo, hi;
        bool convex;
    };
    // The last field is false for the two flat shapes. They pass through the origin, so the dot
    // product of normal and centroid is 0 there and cannot tell outside from inside.
    const Case cases[] = {
        {PrimitiveType::Box, Vector3(-0.5f), Vector3(0.5f), true},
        {PrimitiveType::RoundedBox, Vector3(-0.5f), Vector3(0.5f), true},
        {PrimitiveType::Sphere, Vector3(-0.5f), Vector3(0.5f), true},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {PrimitiveType::Cone, Vector3(-0.5f), Vector3(0.5f), true},
        {PrimitiveType::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    for (const Case& c : cases)
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Low}) {
            const MeshData& m = primitiveMesh(c.type, detail);
            SCOPED_TRACE(std::string(primitiveName(c.type)) + (detail == MeshDetail::Low ? " low" : " full"));
            ASSERT_GT(m.triangleCount(), 0u);
            ASSERT_EQ(m.indices.size() % 3, 0u);
            // These are assertions that stop the test, because the normals and corners below are
            // looked up through the indices.
            for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
            const Extent e = extentOf(m);
            // Coarse meshes are inscribed in the full shape.
            const float tolerance = detail == MeshDetail::Full ? 0.03f : 0.15f;
            // The tolerance applies to the three axes together: a coarse sphere short by 0.08 on
            // each axis is off by 0.14 and still passes.
            EXPECT_NEAR(glm::length(e.lo - c.lo), 0, tolerance);
            EXPECT_NEAR(glm::length(e.hi - c.hi), 0, tolerance);
            for (size_t t = 0; t < m.triangleCount(); ++t) {
                const Vector3 n = m.faceNormal(t);
                EXPECT_NEAR(glm::length(n), 1.0f, 1e-4);
                const Vector3 centroid = (m.corner(t, 0) + m.corner(t, 1) + m.corner(t, 2)) / 3.0f;
                // The origin lies inside these shapes, so an outward normal points the same way as
                // the face's centroid. For the +x face of the box that gives 1 x 0.5 = 0.5; an
                // inward normal would give -0.5.
                if (c.convex) {
                    EXPECT_GT(glm::dot(n, centroid), 0) << "faces point outwards";
                }
            }
        }
    // Corners are shared: far fewer than three per triangle.
    EXPECT_LT(primitiveMesh(PrimitiveType::Sphere).positions.size(), 50u);
    EXPECT_LT(primitiveMesh(PrimitiveType::Sphere, MeshDetail::Low).triangleCount(),
              primitiveMesh(PrimitiveType::Sphere).triangleCount());
    EXPECT_EQ(primitiveMesh(PrimitiveType::Plane).faceNormal(0), Vector3(0, 1, 0));
    // The quad faces -z, towards an unrotated camera, which looks along +z.
    EXPECT_EQ(primitiveMesh(PrimitiveType::Quad).faceNormal(0), Vector3(0, 0, -1));
    PrimitiveType t;
    // Names match regardless of case and underscores; the template below writes the same shape as
    // "roundedbox".
    EXPECT_TRUE(primitiveFromName("Rounded_Box", t));
    EXPECT_EQ(t, PrimitiveType::RoundedBox);
    EXPECT_FALSE(primitiveFromName("torus", t));
}

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        MaterialLibrary::reset();
        MaterialLibrary::add("gold", Material{"", Color(1, 0.8f, 0.2f, 1), Color(0.1f, 0.05f, 0, 0), false});
        ctx.file = "test.json";
    }
    void TearDown() override { MaterialLibrary::reset(); }
    ReadContext ctx;
};

TEST_F(MaterialTest, MaterialsReadFromNamesColoursAndObjects) {
    Material m;
    FieldCodec<Material>::read(Json("material:gold"), m, ctx);
    EXPECT_EQ(m.name, "gold");
    EXPECT_FLOAT_EQ(m.emission.r, 0.1f);
    // A library material is written back as its name, so the reference survives a read and a
    // write.
    EXPECT_EQ(FieldCodec<Material>::write(m), Json("material:gold"));
    // The last two digits are alpha: 0x80 is 128 / 255, about 0.5, which makes the material
    // transparent.
    FieldCodec<Material>::read(Json("#ff000080"), m, ctx);
    EXPECT_FLOAT_EQ(m.color.r, 1.0f);
    EXPECT_TRUE(m.transparent());
    // The same m is read into again. The colour has only three components, and the result is
    // opaque, so the alpha of the previous read does not linger.
    FieldCodec<Material>::read(Json::parse(R"({"color": [0, 1, 0], "emission": "#202020", "unlit": true})"), m, ctx);
    EXPECT_TRUE(m.unlit);
    EXPECT_FALSE(m.transparent());
    // In order: an unknown library name, a misspelt key, a bare number and a colour with too few
    // digits.
    for (const char* bad : {R"("material:nope")", R"({"colour": "#fff"})", R"(12)", R"("#12")"})
        EXPECT_THROW(FieldCodec<Material>::read(Json::parse(bad), m, ctx), ContentError) << bad;
}

TEST_F(MaterialTest, RendererReadsFromATemplateAndSwapsMaterialsAtRunTime) {
    std::string error;
    GameObject* proto = TemplateStore::addFromText("tests/crate", R"({
        "name": "Crate", "components": [ { "type": "MeshRenderer", "mesh": "roundedbox", "material": "material:gold" } ] })",
                                                   &error);
    ASSERT_TRUE(proto) << error;
    Scene scene;
    GameObject* cam = scene.createObject("Camera");
    cam->transform().setPosition({0, 0, -5});
    cam->addComponent<Camera>();
    GameObject* crate = scene.instantiate(*proto);
    MeshRenderer* r = crate->getComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mesh, PrimitiveType::RoundedBox);
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    // This reference into the frame is read again after clear() and a second build, so clearing
    // must leave the batch object itself in place.
    const auto& batch = frame.batch(PrimitiveType::RoundedBox, MeshDetail::Full, false);
    ASSERT_EQ(batch.instances.size(), 1u);
    EXPECT_FLOAT_EQ(batch.instances[0].color.g, 0.8f);

    Material red;
    red.color = Color(1, 0, 0, 1);
    r->setMaterial(red);
    frame.clear();
    scene.system<RenderWorld>().buildWorld(frame);
    EXPECT_FLOAT_EQ(batch.instances[0].color.g, 0.0f);
    std::string badError;
    EXPECT_FALSE(TemplateStore::addFromText("tests/bad-mesh", R"({"name": "X", "components": [
        {"type": "MeshRenderer", "mesh": "teapot"}]})", &badError));
    // The message has to name the field at fault, so that a content author can find it.
    EXPECT_NE(badError.find("mesh"), std::string::npos);
}

// Hundreds of primitives cost one draw call per mesh kind.
TEST(InstancingTest, TwoHundredFiguresBatchIntoFewDrawCalls) {
    Screen::reset();
    Scene scene;
    testing_support::stage(scene);
    // Ten figures per row, with the integer division i / 10 picking the row: number 37 stands at x
    // 7 - 4.5 = 2.5 and z 3 x 1.2 - 2 = 1.6.
    for (int i = 0; i < 200; ++i)
        testing_support::figure(scene, Vector3((i % 10) - 4.5f, 0, (i / 10) * 1.2f - 2), 180,
                                {testing_support::hex("#e84a5f"), testing_support::hex("#5b2a3a")}, 0.5f);
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    // The floor is 1500 instances and the ceiling below 20 draw calls, which is at least 75
    // instances per call on average.
    EXPECT_GE(frame.meshInstances(), 200u * 15u / 2) << "most figures are in view";
    EXPECT_LE(frame.expectedDrawCalls(), 20);
    EXPECT_FALSE(frame.batch(PrimitiveType::Sphere, MeshDetail::Low, false).instances.empty())
        << "eyes and hands far away use the coarse sphere";
    EXPECT_EQ(frame.shadows.size() > 0, true);

    // Objects behind the camera and inactive objects are not drawn.
    frame.clear();
    for (GameObject* root : scene.roots())
        if (root->name == "Figure") root->setActive(false);
    scene.system<RenderWorld>().buildWorld(frame);
    EXPECT_LT(frame.meshInstances(), 80u);
    // With the figures off no shadow is left, so the ones counted earlier came from them and not
    // from the stage.
    EXPECT_TRUE(frame.shadows.empty());
}

TEST(InstancingTest, CullingDropsWhatTheCameraCannotSee) {
    Scene scene;
    GameObject* cam = scene.createObject("Camera");
    cam->addComponent<Camera>();
    // Only this first box is in view. The others are behind the camera, 50 to the side at depth 5
    // (84 degrees off the axis), and straight ahead but too far away.
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {0, 0, 5}, Vector3(1), Color(1));
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {0, 0, -5}, Vector3(1), Color(1));
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {50, 0, 5}, Vector3(1), Color(1));
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {0, 0, 900}, Vector3(1), Color(1));
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    EXPECT_EQ(frame.meshInstances(), 1u);
}

}  // namespace
