#include <gtest/gtest.h>

#include "combat/Stats.h"
#include "engine/scene/Scene.h"

using namespace engine;
using game::Stats;

namespace {

Stats* makeStats(Scene& scene, float hp, float power) {
    GameObject* o = scene.createObject("fighter");
    o->setActive(false);
    Stats* s = o->addComponent<Stats>();
    s->bornHP = hp;
    s->bornPower = power;
    o->setActive(true);  // awake takes the per-level factors from the born values
    return s;
}

TEST(Stats, LevelsScaleTheBornValuesLinearly) {
    struct Case {
        float hp, power;
        int attack, defense;
        float maxHP, powerOut;
    };
    const Case cases[] = {
        {100, 10, 0, 0, 100, 10},
        {100, 10, 3, 5, 155, 13},
        {250, 7, 10, 10, 250 + 250 * 0.11f * 10, 7 + 7 * 0.1f * 10},
    };
    for (const auto& c : cases) {
        Scene scene;
        Stats* s = makeStats(scene, c.hp, c.power);
        s->setDefenseLevel(c.defense);
        s->setAttackLevel(c.attack);
        EXPECT_FLOAT_EQ(s->maxHP, c.maxHP);
        EXPECT_FLOAT_EQ(s->power, c.powerOut);
        EXPECT_FLOAT_EQ(s->curHP, s->maxHP);
    }
}

TEST(Stats, PerLevelFactorsAreFixedAtCreationInFloatArithmetic) {
    Scene scene;
    Stats* s = makeStats(scene, 123.4f, 5.7f);
    EXPECT_EQ(s->levelHP, 123.4f * 0.11f);
    EXPECT_EQ(s->levelPower, 5.7f * 0.1f);
    s->bornHP = 1000;  // later changes of born values leave the factors alone
    s->setDefenseLevel(1);
    EXPECT_FLOAT_EQ(s->maxHP, 1000 + 123.4f * 0.11f);
}

TEST(Stats, EverySetterRestoresFullHitPoints) {
    Scene scene;
    Stats* s = makeStats(scene, 100, 10);
    s->setDefenseLevel(2);
    s->curHP = 3;
    s->setAttackLevel(1);  // the attack level restores HP too, and maxHP is unchanged by it
    EXPECT_FLOAT_EQ(s->curHP, 122);
    EXPECT_FLOAT_EQ(s->maxHP, 122);
    s->curHP = -5;
    s->setDefenseLevel(2);  // same level still restores
    EXPECT_FLOAT_EQ(s->curHP, 122);
}

}  // namespace
