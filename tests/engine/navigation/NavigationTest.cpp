/*
 * Walks agents over meshes built from box colliders and checks where they go, when they stop and
 * what the crowd keeps. In the fixture the order is walls, then the mesh, then agents, which look
 * for the mesh when enabled; frames are then stepped one by one. A second group of tests records
 * every position of a whole chase in a scene of its own and compares two runs, which differ in one
 * setting, bit for bit. The remaining tests ask the mesh itself about points, heights and failed
 * builds.
 */
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/JobPool.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Sizes are full extents, as the collider takes them. The arena and the wall check of the fixture
// use only center and size, so a turned box or a ground box has to be set up by the code that
// reads the other two fields.
struct Box {
    Vector3 center, size;
    Vector3 euler{0.0f};  // degrees
    bool ground = false;  // walked on, rather than an obstacle
};

// Height is dropped, so a small gap between the mesh surface and the object does not count as
// distance.
float horizontal(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

class NavigationTest : public ::testing::Test {
protected:
    Scene scene;
    // Null until arena() runs; tests use it to rebuild the mesh or to destroy it together with its
    // stage.
    GameObject* stage = nullptr;
    // The same boxes the colliders are made from, kept so that insideWall() can test positions
    // without asking physics.
    std::vector<Box> walls;

    static constexpr float kFrame = 1.0f / 60;

    // A closed arena of half width w and half depth d, with extra walls inside.
    NavMesh* arena(float w, float d, std::vector<Box> inner = {}) {
        stage = scene.createObject("Stage");
        // Each wall is 1 thick and centred half a unit outside, so its inner face lies exactly at
        // the half width or half depth. The walls along x are 2 longer to close the corners: with
        // w = d = 15 the first spans z from -16 to -15 and x from -16 to 16.
        walls = {{{0, 1.5f, -d - 0.5f}, {2 * w + 2, 3, 1}},
                 {{0, 1.5f, d + 0.5f}, {2 * w + 2, 3, 1}},
                 {{-w - 0.5f, 1.5f, 0}, {1, 3, 2 * d}},
                 {{w + 0.5f, 1.5f, 0}, {1, 3, 2 * d}}};
        walls.insert(walls.end(), inner.begin(), inner.end());
        for (const Box& b : walls) {
            GameObject* o = scene.createObject("Wall", stage);
            o->tag = "wall";
            o->transform().setPosition(b.center);
            o->addComponent<BoxCollider>()->size = b.size;
        }
        // Built last, since the mesh is made from the colliders already standing under the stage.
        NavMesh* mesh = scene.system<NavMeshSystem>().build(*stage);
        EXPECT_FALSE(mesh->empty());
        return mesh;
    }
    NavMeshAgent* agent(const Vector3& at, float stopping = 0, float radius = 0.5f) {
        GameObject* o = scene.createObject("Agent");
        o->transform().setPosition(at);
        auto* a = o->addComponent<NavMeshAgent>();
        a->stoppingDistance = stopping;
        a->radius = radius;
        a->speed = 4;
        // Created enabled before its fields were set: place it again with them.
        a->setEnabled(false);
        a->setEnabled(true);
        return a;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) scene.frame(kFrame);
    }
    // A stage standing on a floor box of width w, its top at height 0.
    GameObject* floorStage(float w) {
        // Only the objects are made; the caller adds ramps or blocks first and then builds the
        // mesh. The floor's centre at -0.5 with a height of 1 puts its top at 0.
        GameObject* root = scene.createObject("Stage");
        GameObject* floor = scene.createObject("Floor", root);
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = {w, 1, w};
        return root;
    }
    // Whether a point of a disc of radius r lies inside any wall.
    bool insideWall(const Vector3& p, float r) const {
        for (const Box& b : walls) {
            // The box is grown by r on each side, which counts a little too much at the corners
            // and ignores height. A wall of 16 by 1 at the origin with r = 0.45 covers |x| < 8.45
            // and |z| < 0.95; a disc that just touches is outside.
            const Vector3 h = b.size * 0.5f;
            if (std::abs(p.x - b.center.x) < h.x + r && std::abs(p.z - b.center.z) < h.z + r) return true;
        }
        return false;
    }
};

TEST_F(NavigationTest, AgentWalksAroundAWallToItsTargetAndStopsWithinItsStoppingDistance) {
    arena(15, 15, {{{0, 1.5f, 0}, {16, 3, 1}}});  // a wall across the middle, x in [-8, 8]
    NavMeshAgent* a = agent({0, 0, -8}, 0.7f);
    ASSERT_TRUE(a->isOnNavMesh());
    const Vector3 target(0, 0, 8);
    ASSERT_TRUE(a->setDestination(target));
    float widest = 0;
    // Ends early once the agent is both near and standing still; either alone could hold in
    // passing. The way round the wall's end is some 23 units, about 6 seconds at speed 4, so the
    // limit of 20 seconds leaves ample room.
    for (int i = 0; i < 60 * 20 && !(a->remainingDistance() < 0.71f && glm::length(a->velocity()) < 1e-3f); ++i) {
        run(1);
        const Vector3 p = a->transform().position();
        widest = std::max(widest, std::abs(p.x));
        // Nine tenths of the radius, 0.45, lets the agent brush a wall by 0.05 without failing.
        ASSERT_FALSE(insideWall(p, a->radius * 0.9f)) << "frame " << i << " at " << p.x << ", " << p.z;
    }
    const Vector3 p = a->transform().position();
    EXPECT_GT(widest, 8.0f) << "it went round the wall";
    EXPECT_LE(horizontal(p, target), 0.7f + 0.05f);
    EXPECT_GT(horizontal(p, target), 0.4f) << "it stopped at its stopping distance, not on the target";
    EXPECT_EQ(p.y, 0.0f) << "a fighter on flat ground stays at height 0";
    // Half a second more: an agent that has arrived must not creep on or jitter.
    run(30);
    EXPECT_LT(horizontal(a->transform().position(), p), 1e-3f);
}

TEST_F(NavigationTest, AgentEnabledAwayFromTheMeshIsNotOnIt) {
    arena(10, 10, {{{0, 1.5f, 0}, {4, 3, 4}}});
    struct Case {
        const char* what;
        Vector3 at;
        bool onMesh;
    };
    const Case cases[] = {{"open floor", {5, 0, 5}, true},
                          {"slightly above the floor", {5, 0.4f, 5}, true},
                          {"outside the arena", {30, 0, 0}, false},
                          {"inside an obstacle", {0, 0, 0}, false},
                          {"high in the air", {5, 6, 5}, false}};
    // No frame runs in this loop, so the answers come from the placement on enabling alone. Agents
    // of earlier cases stay in the scene, two of them on the same spot, but nothing pushes them
    // apart.
    for (const Case& c : cases) {
        NavMeshAgent* a = agent(c.at);
        EXPECT_EQ(a->isOnNavMesh(), c.onMesh) << c.what;
        EXPECT_EQ(a->setDestination({-5, 0, -5}), c.onMesh) << c.what;
        if (!c.onMesh) {
            EXPECT_EQ(horizontal(a->transform().position(), c.at), 0.0f) << "an agent off the mesh leaves its object alone";
            // Off the mesh the distance is infinite rather than zero, so code that waits for a
            // small remaining distance does not take a lost agent for one that has arrived.
            EXPECT_TRUE(std::isinf(a->remainingDistance()));
        }
    }
}

TEST_F(NavigationTest, ResetPathStopsTheAgentWhereItIs) {
    arena(15, 15);
    NavMeshAgent* a = agent({-10, 0, 0});
    ASSERT_TRUE(a->setDestination({10, 0, 0}));
    run(60);
    const Vector3 moving = a->transform().position();
    // At speed 4 a second takes it to about x = -6 at best: well under way, yet far from its
    // target at 10, so the stop that follows is not an arrival.
    ASSERT_GT(moving.x, -8.0f);
    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    run(60);
    EXPECT_LT(horizontal(a->transform().position(), moving), 1e-3f);
    // On the mesh without a path there is nothing left to walk, hence zero here and not the
    // infinity of an agent off the mesh.
    EXPECT_EQ(a->remainingDistance(), 0.0f);
}

TEST_F(NavigationTest, DisabledAgentLeavesItsObjectAloneAndReenablingPlacesItAgain) {
    arena(10, 10);
    NavMeshAgent* a = agent({-5, 0, 0});
    ASSERT_TRUE(a->setDestination({5, 0, 0}));
    run(20);
    a->setEnabled(false);
    EXPECT_FALSE(a->isOnNavMesh());
    a->transform().setPosition({-2, 3, 0});  // knocked into the air
    run(10);
    // Compared exactly: a disabled agent must not write to the transform at all, not even to put
    // it on the floor.
    EXPECT_EQ(a->transform().position(), Vector3(-2, 3, 0));
    a->setEnabled(true);
    EXPECT_FALSE(a->isOnNavMesh()) << "three metres above the floor is too far";
    // Disabled before the move, so that the next enabling places the agent from its new position.
    // This time 0.2 above the floor is near enough, and the object is brought down onto it.
    a->setEnabled(false);
    a->transform().setPosition({-2, 0.2f, 0.3f});
    a->setEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.1f);
}

TEST_F(NavigationTest, CodeTeleportRePlacesTheAgent) {
    arena(10, 10);
    NavMeshAgent* a = agent({-5, 0, 0});
    run(2);
    // Only the transform is changed, without telling the agent; the following frames have to
    // notice it and place the agent anew. It has no destination, so it should then stay there.
    a->transform().setPosition({6, 0, 6});
    run(2);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(horizontal(a->transform().position(), {6, 0, 6}), 0.05f);
    a->transform().setPosition({40, 0, 0});
    // Outside the arena, which ends at x = 10, the agent has to drop off the mesh instead of being
    // pulled back to its edge.
    run(1);
    EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(NavigationTest, CrowdFollowsTheAgentsLifecycle) {
    NavMesh* mesh = arena(10, 10);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 4; ++i) agents.push_back(agent({-6.0f + 3 * i, 0, 0}));
    EXPECT_EQ(mesh->crowd()->activeCount(), 4);
    // Disabling an agent or deactivating its object frees its place in the crowd at once, without
    // a frame in between.
    agents[0]->setEnabled(false);
    EXPECT_EQ(mesh->crowd()->activeCount(), 3);
    agents[1]->gameObject()->setActive(false);
    EXPECT_EQ(mesh->crowd()->activeCount(), 2);
    // Destroying is checked only after a frame has run, unlike the two steps before. The pointer
    // agents[2] is not used again after this.
    scene.destroy(agents[2]->gameObject());
    run(1);
    EXPECT_EQ(mesh->crowd()->activeCount(), 1);
    agents[0]->setEnabled(true);
    EXPECT_EQ(mesh->crowd()->activeCount(), 2);
    // The mesh is a component of the stage and goes with it. The last agent is still enabled but
    // has nothing to stand on, and the mesh pointer is not used from here on.
    scene.destroy(stage);
    run(1);
    EXPECT_FALSE(agents[3]->isOnNavMesh()) << "the mesh went with its stage";
}

TEST_F(NavigationTest, AFullCrowdGrowsAndItsWalkingAgentsKeepTheirSlotsPathsAndPace) {
    NavMesh* mesh = arena(10, 10, {{{0, 1.5f, 0}, {12, 3, 1}}});
    NavMeshSettings small = mesh->settings;
    // Room for exactly three, which the walkers fill; the first late agent then forces the crowd
    // to grow while they are walking.
    small.maxAgents = 3;
    mesh = scene.system<NavMeshSystem>().build(*stage, small);
    ASSERT_EQ(mesh->crowd()->capacity(), 3);
    const Vector3 target(0, 0, 8);
    std::vector<NavMeshAgent*> walkers;
    for (int i = 0; i < 3; ++i) walkers.push_back(agent({-4.0f + 4 * i, 0, -8}));
    for (NavMeshAgent* a : walkers) ASSERT_TRUE(a->setDestination(target));
    run(30);
    std::vector<Vector3> before, velocity;
    for (NavMeshAgent* a : walkers) {
        before.push_back(a->transform().position());
        velocity.push_back(a->velocity());
        ASSERT_GT(glm::length(a->velocity()), 1.0f) << "walking before the crowd is full";
    }
    std::vector<NavMeshAgent*> late;
    // A row at z = -9, behind the walkers, which started at -8 and have been walking away for half
    // a second. With the three walkers these make ten.
    for (int i = 0; i < 7; ++i) late.push_back(agent({-8.0f + 2 * i, 0, -9.0f}));
    for (NavMeshAgent* a : late) EXPECT_TRUE(a->isOnNavMesh()) << "every agent finds room";
    EXPECT_EQ(mesh->crowd()->activeCount(), 10);
    EXPECT_GE(mesh->crowd()->capacity(), 10);
    run(1);
    for (size_t i = 0; i < walkers.size(); ++i) {
        // One more step at the old velocity. At speed 4 a step is about 0.067, so a walker that
        // growth had brought to a halt would miss this point by more than the 0.05 allowed.
        const Vector3 expected = before[i] + velocity[i] * kFrame;
        EXPECT_LT(horizontal(walkers[i]->transform().position(), expected), 0.05f) << "walker " << i << " keeps its pace";
        EXPECT_TRUE(walkers[i]->hasPath()) << "walker " << i << " keeps its path";
    }
    // Eight seconds are enough to get round the wall. The limit of 2.5 below is wide because three
    // agents share one target and cannot all stand on it.
    run(60 * 8);
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_LT(horizontal(walkers[i]->transform().position(), target), 2.5f) << "walker " << i << " gets round the wall";
}

// A mesh left to the scene starts small and takes the room the scene reserves, which a rebuild
// keeps; room set in content is the least it starts with. Reserving with agents walking grows the
// crowd as a full one does, keeping them.
TEST_F(NavigationTest, TheCrowdTakesTheRoomTheSceneReservesAndKeepsItThroughARebuild) {
    // A maxAgents of zero leaves the room to the scene, and a reserved of zero means no
    // reservation is made.
    struct Case {
        int maxAgents, reserved, expected;
    };
    // The larger number wins, up to the cap: 10 with 5 reserved stays 10, 10 with 40 becomes 40,
    // and 100000 is cut to kMaxCapacity.
    for (const Case c : {Case{0, 0, NavMeshSettings::kDefaultCrowd}, Case{0, 300, 300}, Case{10, 5, 10}, Case{10, 40, 40},
                         Case{0, 100000, NavCrowd::kMaxCapacity}}) {
        Scene fresh;
        GameObject* root = fresh.createObject("Stage");
        root->addComponent<BoxCollider>()->size = {20, 0.2f, 20};
        NavMeshSettings settings;
        settings.maxAgents = c.maxAgents;
        NavMesh* mesh = fresh.system<NavMeshSystem>().build(*root, settings);
        if (c.reserved) mesh->reserveAgents(c.reserved);
        EXPECT_EQ(mesh->crowdCapacity(), c.expected) << c.maxAgents << " / " << c.reserved;
        // Built again without reserving: the room has to survive on its own.
        mesh->build();
        EXPECT_EQ(mesh->crowdCapacity(), c.expected) << "rebuilt, " << c.maxAgents << " / " << c.reserved;
    }

    arena(10, 10);
    std::vector<NavMeshAgent*> walkers;
    for (int i = 0; i < 3; ++i) walkers.push_back(agent({-4.0f + 4 * i, 0, -8}));
    for (NavMeshAgent* a : walkers) ASSERT_TRUE(a->setDestination({0, 0, 8}));
    run(30);
    std::vector<Vector3> before;
    // Where each walker should be one frame later, noted before the crowd grows.
    for (NavMeshAgent* a : walkers) before.push_back(a->transform().position() + a->velocity() * kFrame);
    NavMesh* mesh = stage->getComponent<NavMesh>();
    mesh->reserveAgents(NavMeshSettings::kDefaultCrowd * 3);
    EXPECT_EQ(mesh->crowdCapacity(), NavMeshSettings::kDefaultCrowd * 3);
    run(1);
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_TRUE(walkers[i]->hasPath()) << "walker " << i;
        EXPECT_LT(horizontal(walkers[i]->transform().position(), before[i]), 0.05f) << "walker " << i << " keeps its pace";
    }
}

// The agents pushed apart are moved back onto the mesh in slices over the job pool: every agent's
// path must come out the same, to the bit, whatever the number of threads.
// Agents set out in rows from the south of a walled arena 40 m across, with `inner` walls, and
// chase a moving target for six seconds: the positions of all of them after every frame.
struct ChaseOptions {
    // Worker threads in the pool; the run with zero is the one the others are compared with.
    int workers = 0;
    // True casts the shortcut ray even for a corridor of a single polygon.
    bool keepAllVisibilityChecks = false;
    // Pushed apart in waves from this many pairs on; never when zero.
    size_t wavesFrom = NavSeparation::kWavesFrom;
    // False sends every push through Detour's walk along the surface, which gives the reference
    // track.
    bool flatMoves = true;
};
std::vector<Vector3> chase(const std::vector<Box>& inner, int count, Vector3 (*target)(float), const ChaseOptions& options) {
    // Declared before the scene and so destroyed after it, as the scene's crowd is given this pool
    // to work with.
    JobPool pool(options.workers);
    Scene scene;
    GameObject* stage = scene.createObject("Stage");
    std::vector<Box> walls = {{{0, 1.5f, -20.5f}, {42, 3, 1}}, {{0, 1.5f, 20.5f}, {42, 3, 1}},
                              {{-20.5f, 1.5f, 0}, {1, 3, 40}}, {{20.5f, 1.5f, 0}, {1, 3, 40}}};
    walls.insert(walls.end(), inner.begin(), inner.end());
    for (const Box& b : walls) {
        GameObject* o = scene.createObject("Wall", stage);
        o->transform().setPosition(b.center);
        o->transform().setEulerAngles(b.euler);
        if (b.ground) o->setLayer("Ground");
        o->addComponent<BoxCollider>()->size = b.size;
    }
    NavMesh* mesh = scene.system<NavMeshSystem>().build(*stage);
    // Room is made before the agents join, so the crowd need not grow for them while they are
    // being added.
    mesh->reserveAgents(count);
    mesh->crowd()->setJobPool(pool, 48);
    mesh->crowd()->keepAllVisibilityChecks(options.keepAllVisibilityChecks);
    mesh->crowd()->separateInWaves(options.wavesFrom > 0, options.wavesFrom);
    mesh->crowd()->moveWithinFlatPolygons(options.flatMoves);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        GameObject* o = scene.createObject("Agent");
        // Fifteen to a row, 2.5 apart both ways: agent 0 starts at (-17.5, -18), agent 16 at (-15,
        // -15.5). Fixed places rather than random ones give every run the same start.
        o->transform().setPosition({-18.0f + 2.5f * static_cast<float>(i % 15) + 0.5f, 0, -18.0f + 2.5f * static_cast<float>(i / 15)});
        agents.push_back(o->addComponent<NavMeshAgent>());
    }
    // Filled frame by frame with the agents in order, so entry count * f + i is agent i after
    // frame f. The tests turn a differing index back into both: with 160 agents, 1605 is agent 5
    // at frame 10.
    std::vector<Vector3> track;
    for (int f = 0; f < 360; ++f) {
        // Taken from the frame number and not from a clock, so two runs chase exactly the same
        // points.
        const Vector3 to = target(static_cast<float>(f) / 60);
        for (NavMeshAgent* a : agents) a->setDestination(to);
        scene.frame(1.0 / 60);
        for (NavMeshAgent* a : agents) track.push_back(a->transform().position());
    }
    return track;
}

// 160 agents chase a target circling behind a wall; those starting behind it plan their way round.
std::vector<Vector3> chaseRoundAWall(const ChaseOptions& options) {
    // The target circles (6, 10) at a distance of 2 and makes nearly a full turn in six seconds.
    // The wall covers x from 0 to 8 at z = 2, between it and the southern rows.
    return chase({{{4, 1.5f, 2}, {8, 3, 1}}}, 160, [](float t) { return Vector3(6 + 2 * std::cos(t), 0, 10 + 2 * std::sin(t)); },
                 options);
}

// 60 agents chase a target walking east beyond a row of pillars that runs diagonally across the
// arena: the paths of many polygons that lead between the pillars have shortcuts to take.
std::vector<Vector3> chaseBeyondPillars(bool keepAllVisibilityChecks) {
    std::vector<Box> pillars;
    // Thirteen pillars from (-15, -12) to (15, 18), about 3.5 from centre to centre, which leaves
    // gaps an agent can pass.
    for (int i = -6; i <= 6; ++i) pillars.push_back({{2.5f * static_cast<float>(i), 1.5f, 2.5f * static_cast<float>(i) + 3}, {0.8f, 3, 0.8f}});
    return chase(pillars, 60, [](float t) { return Vector3(-10 + t, 0, 15); }, {.keepAllVisibilityChecks = keepAllVisibilityChecks});
}

// The first entry of two tracks that differs in any bit, or their size when none does.
size_t firstDifference(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    // Bits are compared, so even 0 against -0 is a difference. When b is shorter, the first index
    // it lacks counts as one too.
    for (size_t i = 0; i < a.size(); ++i)
        if (i >= b.size() || std::memcmp(&a[i], &b[i], sizeof(Vector3)) != 0) return i;
    return a.size();
}

TEST(NavigationThreads, ACrowdPushedApartMovesTheSameToTheBitWhateverTheNumberOfThreads) {
    const std::vector<Vector3> alone = chaseRoundAWall({});
    // Makes sure a full track was recorded: two empty ones would count as equal.
    ASSERT_EQ(alone.size(), 160u * 360u);
    for (int workers : {1, 3}) {
        const std::vector<Vector3> shared = chaseRoundAWall({.workers = workers});
        ASSERT_EQ(shared.size(), alone.size());
        const size_t first = firstDifference(alone, shared);
        EXPECT_EQ(first, alone.size()) << workers << " workers: agent " << first % 160 << " differs at frame " << first / 160;
    }
}

// The crowd pushed apart in waves walks exactly as when its pairs are pushed one after another.
TEST(NavigationWaves, ACrowdPushedApartInWavesMovesTheSameToTheBitAsPairByPair) {
    // Zero turns waves off altogether, while 1 uses them from the first pair on. With the default
    // threshold, frames with few pairs might be pushed in order in both runs.
    const std::vector<Vector3> inOrder = chaseRoundAWall({.wavesFrom = 0});
    const std::vector<Vector3> inWaves = chaseRoundAWall({.wavesFrom = 1});
    ASSERT_EQ(inOrder.size(), 160u * 360u);
    const size_t first = firstDifference(inOrder, inWaves);
    EXPECT_EQ(first, inOrder.size()) << "agent " << first % 160 << " differs at frame " << first / 160;
}

// A low ramp tilted up towards the east in the west of the arena.
const Box kRamp{{-9, 0, 6}, {12, 1, 9}, {0, 0, 6}, true};

// Pushes that stay inside a flat polygon skip Detour's walk along the surface: every agent walks
// exactly as when each push takes the walk, on the flat floor and over a ramp.
TEST(NavigationFlatMoves, PushesWithinAFlatPolygonMoveAgentsExactlyAsDetoursWalkDoes) {
    for (const bool ramp : {false, true}) {
        std::vector<Box> inner = {{{4, 1.5f, 2}, {8, 3, 1}}};
        // Tilted by 6 degrees, the ramp's top runs from about 0.13 below the floor in the west to
        // 1.1 above it in the east, so agents can walk onto it without a step.
        if (ramp) inner.push_back(kRamp);
        // An ellipse around (-8, 8), largely over the place of the ramp. The flat run uses the
        // same one, so the pushing happens in the same area.
        const auto target = [](float t) { return Vector3(-8 + 4 * std::cos(t), 0, 8 + 3 * std::sin(t)); };
        const std::vector<Vector3> walked = chase(inner, 160, target, {.flatMoves = false});
        const std::vector<Vector3> skipped = chase(inner, 160, target, {});
        ASSERT_EQ(walked.size(), 160u * 360u);
        const size_t first = firstDifference(walked, skipped);
        EXPECT_EQ(first, walked.size()) << (ramp ? "ramp: " : "flat: ") << "agent " << first % 160 << " differs at frame " << first / 160;
    }
}

// Agents whose corridor is a single polygon skip Detour's shortcut ray; corridors of many polygons
// take their shortcuts as before. Every agent walks exactly as with every ray cast.
TEST(NavigationShortcuts, SkippingTheShortcutRayWhereItCannotShortenTheCorridorChangesNoStep) {
    const std::vector<Vector3> skipping = chaseBeyondPillars(false);
    const std::vector<Vector3> casting = chaseBeyondPillars(true);
    ASSERT_EQ(casting.size(), 60u * 360u);
    const size_t first = firstDifference(casting, skipping);
    EXPECT_EQ(first, casting.size()) << "agent " << first % 60 << " differs at frame " << first / 60;
}

// Two agents' paths end on either side of a wall; both targets are then moved to one point a little
// beyond the left end. From the left the end walks there; from the right the walk is blocked by
// the wall, so that agent's path must be planned anew, round the wall.
TEST_F(NavigationTest, PathEndsMovedToOnePointFromEitherSideOfAWallEachWalkFromTheirOwnEnd) {
    NavMesh* mesh = arena(15, 15, {{{0, 1.5f, 0}, {0.2f, 3, 16}}});  // a thin wall along the middle, z in [-8, 8]
    // Built for slim agents, so the two sides of the wall are less than a metre apart.
    mesh->settings.agentRadius = 0.2f;
    // The changed radius takes effect only with a new build, and the crowd is fetched after it.
    mesh->build();
    NavCrowd& crowd = *mesh->crowd();
    NavAgentParams params;
    params.radius = 0.2f;
    // The crowd is driven directly here, without agent components or scene frames. Agents are
    // known by the number add() returns, which is negative when there is no place for them.
    const int left = crowd.add({-4, 0, 0}, params), right = crowd.add({4, 0, 0}, params);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    ASSERT_TRUE(crowd.setTarget(left, {-0.5f, 0, 0}));
    ASSERT_TRUE(crowd.setTarget(right, {0.5f, 0, 0}));
    // A few updates let both paths be planned up to their first targets, so that the next calls
    // move the end of an existing path.
    for (int i = 0; i < 5; ++i) crowd.update(kFrame);
    const Vector3 meeting(-0.5f, 0, 0.3f);
    ASSERT_TRUE(crowd.setTarget(left, meeting));
    ASSERT_TRUE(crowd.setTarget(right, meeting));
    for (int i = 0; i < 5; ++i) crowd.update(kFrame);
    bool complete = false;
    // The agent started 3.5 from its first target and the end moved by only 0.3, so its path stays
    // below 4.
    const float leftToGo = crowd.remainingDistance(left, complete);
    EXPECT_TRUE(complete);
    EXPECT_LT(leftToGo, 4.0f);
    // Straight through the wall it would be about 4.5. Round the end at z = 8 it is more than 8 to
    // get there and about as much back, so the limit of 8 tells the two apart.
    const float rightToGo = crowd.remainingDistance(right, complete);
    EXPECT_GT(rightToGo, 8.0f) << "the right agent's path goes round the wall";
}

TEST_F(NavigationTest, HundredAgentsChasingAMovingTargetKeepApartAndOutOfTheWalls) {
    arena(20, 30, {{{-8, 1.5f, 0}, {10, 3, 1}}, {{10, 1.5f, 10}, {1, 3, 12}}});
    std::vector<NavMeshAgent*> agents;
    // Ten columns 3 apart and ten rows 2 apart, from (-14.5, -25) to (12.5, -7), so nobody touches
    // at the start.
    for (int i = 0; i < 100; ++i) agents.push_back(agent({-15.0f + 3 * (i % 10) + 0.5f, 0, -25.0f + 2 * (i / 10)}, 0.7f));
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->isOnNavMesh());
    float closest = std::numeric_limits<float>::max();
    for (int f = 0; f < 60 * 12; ++f) {
        const float t = f * kFrame;
        // At 0.25 radians a second the target moves at 3 units a second at most, slower than the
        // agents' 4, so they can catch up. Twelve seconds take it about half way round.
        const Vector3 target(12 * std::cos(t * 0.25f), 0, 15 + 8 * std::sin(t * 0.25f));
        for (NavMeshAgent* a : agents) a->setDestination(target);
        run(1);
        // Every tenth frame is enough for checks that compare 4950 pairs of agents.
        if (f % 10) continue;
        for (size_t i = 0; i < agents.size(); ++i) {
            const Vector3 p = agents[i]->transform().position();
            ASSERT_FALSE(insideWall(p, 0.45f)) << "agent " << i << " frame " << f;
            for (size_t j = i + 1; j < agents.size(); ++j)
                closest = std::min(closest, horizontal(p, agents[j]->transform().position()));
        }
    }
    // Radius 0.5 each: centres 1.0 apart when touching; they may press a little, never through.
    EXPECT_GT(closest, 0.8f);
    float nearest = std::numeric_limits<float>::max();
    const Vector3 last(12 * std::cos(12 * 0.25f), 0, 15 + 8 * std::sin(12 * 0.25f));
    // Only the nearest agent is measured, since a hundred of them cannot all stand close to one
    // point.
    for (NavMeshAgent* a : agents) nearest = std::min(nearest, horizontal(a->transform().position(), last));
    EXPECT_LT(nearest, 3.0f) << "the crowd caught up with the target";
}

TEST_F(NavigationTest, BuildFailureLogsAndLeavesAnEmptyMesh) {
    LogCapture log;
    GameObject* nothing = scene.createObject("EmptyStage");
    // A failed build still hands back a mesh component, so callers test empty() and not the
    // pointer.
    NavMesh* mesh = scene.system<NavMeshSystem>().build(*nothing);
    EXPECT_TRUE(mesh->empty());
    EXPECT_TRUE(log.contains("navmesh \"EmptyStage\" not built: no walkable geometry"));
    NavMeshAgent* a = agent({0, 0, 0});
    EXPECT_FALSE(a->isOnNavMesh());

    // This stage has a collider, unlike the first, so the zero cell size is what has to stop the
    // build.
    LogCapture badSettings;
    GameObject* s = scene.createObject("BadStage");
    s->addComponent<BoxCollider>()->size = {10, 1, 10};
    NavMeshSettings settings;
    settings.cellSize = 0;
    EXPECT_TRUE(scene.system<NavMeshSystem>().build(*s, settings)->empty());
    EXPECT_TRUE(badSettings.contains("cell size"));
}

TEST_F(NavigationTest, StageTemplateFieldsAndAgentRadiusErodeTheMesh) {
    // Both components are found by name and filled from JSON, so a field missing from the
    // registered type would show up here.
    const TypeInfo* meshType = Registry::find("NavMesh");
    const TypeInfo* agentType = Registry::find("NavMeshAgent");
    ASSERT_NE(meshType, nullptr);
    ASSERT_NE(agentType, nullptr);
    GameObject* root = scene.createObject("Stage");
    GameObject* ground = scene.createObject("Ground", root);
    ground->setLayer("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    // The top of this box is at height 0 and its edges are at 10 in x and z.
    ground->addComponent<BoxCollider>()->size = {20, 1, 20};
    auto* mesh = static_cast<NavMesh*>(root->addComponent(*meshType));
    ReadContext ctx;
    meshType->readFields(*mesh, Json::parse(R"({"settings": {"agentRadius": 1.0, "agentHeight": 1.8, "cellSize": 0.25},
                                               "groundFromBounds": false})"),
                         ctx);
    EXPECT_FLOAT_EQ(mesh->settings.agentRadius, 1.0f);
    // Reading the fields does not replace a build: the mesh is built here, once the radius of 1 is
    // in place.
    mesh->build();
    ASSERT_FALSE(mesh->empty());
    Vector3 p;
    EXPECT_TRUE(mesh->samplePosition({0, 0, 0}, 0.5f, p));
    EXPECT_NEAR(p.y, 0.0f, 0.1f) << "the floor of the mesh is the top of the ground";
    // With a radius of 1 the mesh ends near x = 9. From 9.6 a reach of 0.3 gets only to 9.3, still
    // short of it.
    EXPECT_FALSE(mesh->samplePosition({9.6f, 0, 0}, 0.3f, p)) << "the edge is eroded by the agent radius";

    GameObject* o = scene.createObject("Runner");
    auto* a = static_cast<NavMeshAgent*>(o->addComponent(*agentType));
    agentType->readFields(*a, Json::parse(R"({"speed": 6, "angularSpeed": 0, "acceleration": 8, "stoppingDistance": 0.7,
                                              "radius": 0.4, "height": 1.8, "autoTraverseOffMeshLink": false})"),
                          ctx);
    EXPECT_EQ(a->speed, 6);
    EXPECT_FALSE(a->autoTraverseOffMeshLink);
    EXPECT_FLOAT_EQ(a->stoppingDistance, 0.7f);
}

TEST_F(NavigationTest, PolygonsOfAFlatFloorHaveOneHeightAndThoseOfARampNone) {
    GameObject* root = floorStage(30);
    GameObject* ramp = scene.createObject("Ramp", root);
    ramp->transform().setPosition(kRamp.center);
    ramp->transform().setEulerAngles(kRamp.euler);
    ramp->setLayer("Ground");
    ramp->addComponent<BoxCollider>()->size = kRamp.size;
    NavMesh* mesh = scene.system<NavMeshSystem>().build(*root);
    ASSERT_FALSE(mesh->empty());
    const NavMeshData& data = *mesh->data();
    auto polygonAt = [&](const Vector3& p) {
        // The search box reaches 2 up and down but only 0.2 sideways: the height may be rough,
        // while the polygon has to be the one at that spot. When none is found, ref stays 0.
        const float at[3] = {p.x, p.y, p.z}, ext[3] = {0.2f, 2.0f, 0.2f};
        float nearest[3];
        dtPolyRef ref = 0;
        data.query()->findNearestPoly(at, ext, &data.filter(), &ref, nearest);
        return ref;
    };
    const dtPolyRef onFloor = polygonAt({8, 0, -8}), onRamp = polygonAt({-9, 0.5f, 6});
    ASSERT_NE(onFloor, 0u);
    ASSERT_NE(onRamp, 0u);
    // A value no floor here has, so the comparison below shows that flatHeight() wrote one.
    float y = -1;
    ASSERT_TRUE(data.flatHeight(onFloor, y));
    Vector3 p;
    ASSERT_TRUE(mesh->samplePosition({8, 0, -8}, 0.2f, p));
    // Exactly equal and not merely near: moves within a flat polygon use one height and must still
    // match Detour's walk to the bit.
    EXPECT_EQ(y, p.y);
    EXPECT_FALSE(data.flatHeight(onRamp, y));
    // Zero is Detour's reference for no polygon, so a failed search can be passed on and simply
    // has no flat height.
    EXPECT_FALSE(data.flatHeight(0, y));
}

TEST_F(NavigationTest, PlainFloorBoxIsWalkableOnTopAndAnObstacleOnItIsNot) {
    GameObject* root = floorStage(20);
    GameObject* block = scene.createObject("Block", root);
    block->transform().setPosition({4, 1, 4});
    // Turned by 45 degrees, the corners of the block reach 1.41 from its centre along x and z, up
    // to z = 5.41, where an unturned face would stop at 5.
    block->transform().setEulerAngles({0, 45, 0});
    block->addComponent<BoxCollider>()->size = {2, 2, 2};
    NavMesh* mesh = scene.system<NavMeshSystem>().build(*root);
    ASSERT_FALSE(mesh->empty());
    Vector3 p;
    ASSERT_TRUE(mesh->samplePosition({-4, 0, -4}, 0.2f, p));
    EXPECT_NEAR(p.y, 0.0f, 0.1f);
    EXPECT_FALSE(mesh->samplePosition({4, 0, 4}, 0.5f, p)) << "no floor inside the block";
    EXPECT_FALSE(mesh->samplePosition({4, 0, 5.6f}, 0.3f, p)) << "the block is turned: its corner reaches here";
    // Along the diagonal the turned block shows a face only 1 from its centre, while this point is
    // 2.26 away, which leaves room for an agent.
    EXPECT_TRUE(mesh->samplePosition({5.6f, 0, 5.6f}, 0.3f, p));
}

TEST_F(NavigationTest, AgentWithAngularSpeedTurnsTowardsItsMotionAndWithoutLeavesItsFacing) {
    arena(10, 10);
    NavMeshAgent* turning = agent({-5, 0, -3});
    NavMeshAgent* fixed = agent({-5, 0, 3});
    fixed->angularSpeed = 0;
    turning->setDestination({5, 0, -3});
    fixed->setDestination({5, 0, 3});
    // A second and a half: long enough for a quarter turn, and with speed 4 over a way of 10 they
    // are still walking.
    run(90);
    // The first must face within about 18 degrees of its motion along x; the second must still
    // look along z, within 3 degrees, though it walks along x too.
    EXPECT_GT(glm::dot(turning->transform().forward(), Vector3(1, 0, 0)), 0.95f);
    EXPECT_GT(glm::dot(fixed->transform().forward(), Vector3(0, 0, 1)), 0.999f);
}

}  // namespace
