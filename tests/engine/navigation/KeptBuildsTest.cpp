// Kept and prepared navigation mesh builds: a mesh made from one is the very mesh a fresh build makes,
// and only the same geometry and settings take one.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <string>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

// A floor with a few obstacles; `shift` moves one of them.
NavGeometry stageGeometry(float shift = 0) {
    NavGeometry g;
    g.addGround(-10, -20, 10, 20);
    g.addBox({2 + shift, 1, 3}, {1, 1, 2});
    g.addBox({-4, 1, -6}, {1.5f, 1, 1}, glm::angleAxis(0.5f, Vector3(0, 1, 0)));
    g.addBox({0, 0.5f, 12}, {3, 0.5f, 0.5f});
    return g;
}

std::vector<unsigned char> bytesOf(const NavMeshData& mesh) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.detourMesh())->getTile(0);
    return {tile->data, tile->data + tile->dataSize};
}

std::vector<unsigned char> freshBytes(const NavGeometry& g, const NavMeshSettings& s) {
    std::string error;
    auto mesh = NavMeshBuilder::build(g, s, error);
    EXPECT_TRUE(mesh) << error;
    return mesh ? bytesOf(*mesh) : std::vector<unsigned char>{};
}

class KeptBuildsTest : public ::testing::Test {
protected:
    void SetUp() override { NavMeshBuilder::forget(); }
    void TearDown() override { NavMeshBuilder::forget(); }
    std::vector<unsigned char> shared(const NavGeometry& g, const NavMeshSettings& s) {
        std::string error;
        auto mesh = NavMeshBuilder::buildShared(g, s, error);
        EXPECT_TRUE(mesh) << error;
        return mesh ? bytesOf(*mesh) : std::vector<unsigned char>{};
    }
};

}  // namespace

TEST_F(KeptBuildsTest, AMeshBuiltAgainOrAheadIsByteForByteAFreshBuild) {
    const NavMeshSettings settings;
    const std::vector<unsigned char> fresh = freshBytes(stageGeometry(), settings);
    ASSERT_FALSE(fresh.empty());
    const NavMeshBuilder::Counts before = NavMeshBuilder::counts();
    EXPECT_EQ(shared(stageGeometry(), settings), fresh);  // built and kept
    EXPECT_EQ(shared(stageGeometry(), settings), fresh);  // from the kept build
    NavMeshBuilder::prepare(stageGeometry(0.5f), settings);  // ahead, on a worker
    EXPECT_EQ(shared(stageGeometry(0.5f), settings), freshBytes(stageGeometry(0.5f), settings));
    const NavMeshBuilder::Counts after = NavMeshBuilder::counts();
    EXPECT_EQ(after.built - before.built, 1);
    EXPECT_EQ(after.reused - before.reused, 2);
}

TEST_F(KeptBuildsTest, OnlyTheSameGeometryAndSettingsTakeAKeptBuild) {
    NavMeshSettings settings;
    const std::vector<unsigned char> first = shared(stageGeometry(), settings);
    // The crowd's room is not part of the mesh: the kept build serves.
    NavMeshSettings crowded = settings;
    crowded.maxAgents = 300;
    NavMeshBuilder::Counts before = NavMeshBuilder::counts();
    EXPECT_EQ(shared(stageGeometry(), crowded), first);
    EXPECT_EQ(NavMeshBuilder::counts().reused - before.reused, 1);
    // An obstacle moved by a centimetre (the same voxels) or a metre, another agent radius, another
    // partition: each is built on its own.
    before = NavMeshBuilder::counts();
    EXPECT_EQ(shared(stageGeometry(0.01f), settings), freshBytes(stageGeometry(0.01f), settings));
    const std::vector<unsigned char> moved = shared(stageGeometry(1), settings);
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved, freshBytes(stageGeometry(1), settings));
    EXPECT_EQ(NavMeshBuilder::counts().built - before.built, 2);
    NavMeshSettings wider = settings;
    wider.agentRadius = 0.8f;
    EXPECT_EQ(shared(stageGeometry(), wider), freshBytes(stageGeometry(), wider));
    EXPECT_NE(shared(stageGeometry(), wider), first);
    NavMeshSettings watershed = settings;
    watershed.partition = NavPartition::Watershed;
    EXPECT_EQ(shared(stageGeometry(), watershed), freshBytes(stageGeometry(), watershed));
}

TEST_F(KeptBuildsTest, AFailedBuildKeepsItsReasonAndAStageTemplateIsPreparedFromItsColliders) {
    NavMeshSettings bad;
    bad.cellSize = 0;
    std::string error;
    EXPECT_FALSE(NavMeshBuilder::buildShared(stageGeometry(), bad, error));
    EXPECT_EQ(error, "cell size and cell height must be above 0.01");
    error.clear();
    EXPECT_FALSE(NavMeshBuilder::buildShared(stageGeometry(), bad, error));
    EXPECT_EQ(error, "cell size and cell height must be above 0.01");

    // A stage template prepared outside any scene gives the mesh its copy builds in the scene.
    GameObject* prototype = TemplateStore::addFromText("test/kept-stage", R"({
      "name": "Stage", "components": [ { "type": "NavMesh" } ],
      "children": [
        { "name": "Wall", "position": [2, 1, 0], "components": [ { "type": "BoxCollider", "size": [2, 2, 8] } ] },
        { "name": "Block", "position": [-5, 1, 6],
          "components": [ { "type": "BoxCollider", "size": [3, 2, 1] } ] } ] })");
    ASSERT_TRUE(prototype);
    NavMesh* mesh = prototype->getComponent<NavMesh>();
    ASSERT_TRUE(mesh);
    mesh->prepare();
    Scene scene;
    GameObject* copy = scene.instantiate(*prototype, Vector3(0.0f), Quaternion(1, 0, 0, 0));
    const NavMeshBuilder::Counts before = NavMeshBuilder::counts();
    ASSERT_TRUE(copy->getComponent<NavMesh>()->build());
    EXPECT_EQ(NavMeshBuilder::counts().reused - before.reused, 1);
    EXPECT_GT(copy->getComponent<NavMesh>()->polygonCount(), 0);
}
