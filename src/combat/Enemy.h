#pragma once
// Every opponent of the player: the shared fighter behaviour plus its tags and layers, an extra
// downward pull while knocked down, wall damage while knocked down, and the bookkeeping of its death
// (the stage's enemy count and the coin drop), counted once by whichever of dead()/deadLate() runs
// first.
#include "combat/Character.h"

namespace game {

class Enemy : public Character {
public:
    static constexpr float kDownPull = 18.0f;

    int coinCount = 0;

    static void reflect(engine::Reflector<Enemy>& r) { r.base<Character>().field("coinCount", &Enemy::coinCount); }

    void init() override;
    void fixedUpdate() override;
    void takeWallDamage() override;
    void dead() override { countDeath(); }
    void deadLate() override { countDeath(); }

private:
    void countDeath();
};

}  // namespace game
