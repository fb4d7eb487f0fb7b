/*
 * Spawns the player and one enemy of each of seven kinds, checks that they reach their starting
 * states with their main parts set, then runs thirty frames with all of them together.
 */
#include "CombatFixture.h"

using namespace combat_test;

TEST_F(CombatTest, TemplatesBuildAndFightersInitialise) {
    game::Player* p = spawnPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->curState, State::Decision);
    EXPECT_TRUE(p->ani);
    EXPECT_TRUE(p->aniCallback);
    EXPECT_TRUE(p->curAnimationEvent);
    for (const char* kind : {"thug", "brawler", "rogue", "heavy", "thrower", "ogre", "warlord"}) {
        game::Enemy* e = spawnEnemy(kind, {5, 0, 5}, p);
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->curState, State::Idle) << kind;
        EXPECT_TRUE(e->curAnimationEvent) << kind;
        EXPECT_TRUE(e->agent) << kind;
    }
    run(30);
}
