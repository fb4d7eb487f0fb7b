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

struct Extent {
    Vector3 lo{1e9f}, hi{-1e9f};
};

Extent extentOf(const MeshData& m) {
    Extent e;
    for (const MeshVertex& v : m.vertices) e.lo = glm::min(e.lo, v.position), e.hi = glm::max(e.hi, v.position);
    return e;
}

TEST(PrimitiveTest, EveryMeshHasItsSizeAndOutwardUnitNormals) {
    struct Case {
        PrimitiveType type;
        Vector3 lo, hi;
        bool convex;
    };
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
    for (const Case& c : cases) {
        const MeshData& m = primitiveMesh(c.type);
        SCOPED_TRACE(primitiveName(c.type));
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.vertices.size() % 3, 0u);
        const Extent e = extentOf(m);
        EXPECT_NEAR(glm::length(e.lo - c.lo), 0, 0.02f);
        EXPECT_NEAR(glm::length(e.hi - c.hi), 0, 0.02f);
        for (size_t i = 0; i < m.vertices.size(); i += 3) {
            const Vector3 n = m.vertices[i].normal;
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4);
            const Vector3 centroid = (m.vertices[i].position + m.vertices[i + 1].position + m.vertices[i + 2].position) / 3.0f;
            const Vector3 wound = glm::cross(m.vertices[i + 1].position - m.vertices[i].position,
                                             m.vertices[i + 2].position - m.vertices[i].position);
            EXPECT_GT(glm::dot(wound, n), 0) << "winding agrees with the normal";
            if (c.convex) EXPECT_GT(glm::dot(n, centroid), 0) << "faces point outwards";
        }
    }
    EXPECT_EQ(primitiveMesh(PrimitiveType::Plane).vertices[0].normal, Vector3(0, 1, 0));
    EXPECT_EQ(primitiveMesh(PrimitiveType::Quad).vertices[0].normal, Vector3(0, 0, -1));
    PrimitiveType t;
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
    EXPECT_EQ(FieldCodec<Material>::write(m), Json("material:gold"));
    FieldCodec<Material>::read(Json("#ff000080"), m, ctx);
    EXPECT_FLOAT_EQ(m.color.r, 1.0f);
    EXPECT_TRUE(m.transparent());
    FieldCodec<Material>::read(Json::parse(R"({"color": [0, 1, 0], "emission": "#202020", "unlit": true})"), m, ctx);
    EXPECT_TRUE(m.unlit);
    EXPECT_FALSE(m.transparent());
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
    const auto& batch = frame.batches[static_cast<size_t>(PrimitiveType::RoundedBox) * 2];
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
    EXPECT_NE(badError.find("mesh"), std::string::npos);
}

// Hundreds of primitives cost one draw call per mesh kind.
TEST(InstancingTest, TwoHundredFiguresBatchIntoFewDrawCalls) {
    Screen::reset();
    Scene scene;
    testing_support::stage(scene);
    for (int i = 0; i < 200; ++i)
        testing_support::figure(scene, Vector3((i % 10) - 4.5f, 0, (i / 10) * 1.2f - 2), 180,
                                {testing_support::hex("#e84a5f"), testing_support::hex("#5b2a3a")}, 0.5f);
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    size_t instances = 0;
    for (const auto& b : frame.batches) instances += b.instances.size();
    EXPECT_GE(instances, 200u * 15u / 2) << "most figures are in view";
    EXPECT_LE(frame.expectedDrawCalls(), 10);
    EXPECT_EQ(frame.shadows.size() > 0, true);

    // Objects behind the camera and inactive objects are not drawn.
    frame.clear();
    for (GameObject* root : scene.roots())
        if (root->name == "Figure") root->setActive(false);
    scene.system<RenderWorld>().buildWorld(frame);
    size_t left = 0;
    for (const auto& b : frame.batches) left += b.instances.size();
    EXPECT_LT(left, 80u);
    EXPECT_TRUE(frame.shadows.empty());
}

TEST(InstancingTest, CullingDropsWhatTheCameraCannotSee) {
    Scene scene;
    GameObject* cam = scene.createObject("Camera");
    cam->addComponent<Camera>();
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {0, 0, 5}, Vector3(1), Color(1));
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {0, 0, -5}, Vector3(1), Color(1));
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {50, 0, 5}, Vector3(1), Color(1));
    testing_support::primitive(scene, nullptr, PrimitiveType::Box, {0, 0, 900}, Vector3(1), Color(1));
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    EXPECT_EQ(frame.batches[static_cast<size_t>(PrimitiveType::Box) * 2].instances.size(), 1u);
}

}  // namespace
