// The combat sandbox scene as `knockout --headless --scene sandbox --autoplay` runs it: the autoplay
// bot fights waves of every enemy kind through touches, and the same seed gives the same fight.
#include <gtest/gtest.h>

#include <set>

#include "combat/CombatSandbox.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/WarnOnce.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/Scene.h"
#include "flow/AutoPlayer.h"

namespace {

struct Outcome {
    int killed = 0, deaths = 0, hits = 0;
    std::set<std::string> kinds;
    bool operator==(const Outcome& o) const { return killed == o.killed && deaths == o.deaths && hits == o.hits; }
};

Outcome playSandbox(uint64_t seed, int frames) {
    engine::Random::seed(seed);
    game::resetWarnOnce();
    engine::RunSummary::fields() = engine::Json::object();
    engine::Scene scene;
    scene.system<game::AutoPlayer>();
    EXPECT_TRUE(scene.loadSceneNow("sandbox"));
    Outcome out;
    for (int i = 0; i < frames; ++i) {
        scene.frame(1.0 / 60);
        if (i == 1)
            for (game::Enemy* e : scene.findComponents<game::Enemy>()) out.kinds.insert(e->gameObject()->name);
    }
    const auto* sandbox = scene.findComponent<game::CombatSandbox>();
    EXPECT_NE(sandbox, nullptr);
    if (!sandbox) return out;
    out.killed = sandbox->enemiesKilled;
    out.deaths = sandbox->playerDeaths;
    out.hits = sandbox->hits;
    EXPECT_EQ(engine::RunSummary::number("enemiesKilled"), out.killed);
    EXPECT_EQ(engine::RunSummary::number("playerDeaths"), out.deaths);
    EXPECT_EQ(engine::RunSummary::number("hits"), out.hits);
    return out;
}

TEST(Sandbox, TheBotFightsEveryEnemyKindAndTheSameSeedGivesTheSameFight) {
    const Outcome first = playSandbox(7, 3600);
    EXPECT_EQ(first.kinds, (std::set<std::string>{"Thug", "Brawler", "Rogue", "Heavy", "Thrower", "Ogre", "Warlord"}));
    EXPECT_GT(first.killed, 3) << "the player beats enemies";
    EXPECT_GT(first.hits, first.killed);
    const Outcome again = playSandbox(7, 3600);
    EXPECT_EQ(again, first);
}

// A wave bigger than the crowd's old fixed start: the arena's crowd is sized for it before it walks,
// and every enemy chases on the mesh.
TEST(Sandbox, AWaveOfFourHundredHasRoomInTheCrowdBeforeItWalks) {
    engine::Random::seed(3);
    game::resetWarnOnce();
    engine::Settings::set("sandboxEnemies", "400");
    engine::LogCapture log;
    {
        engine::Scene scene;
        ASSERT_TRUE(scene.loadSceneNow("sandbox"));
        for (int i = 0; i < 3; ++i) scene.frame(1.0 / 60);
        auto* mesh = scene.findComponent<engine::NavMesh>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->crowdCapacity(), 400);
        int onMesh = 0;
        for (game::Enemy* e : scene.findComponents<game::Enemy>()) onMesh += e->agent && e->agent->isOnNavMesh();
        EXPECT_EQ(onMesh, 400);
    }
    engine::Settings::set("sandboxEnemies", "0");
    EXPECT_FALSE(log.contains("no room"));
}

}  // namespace
