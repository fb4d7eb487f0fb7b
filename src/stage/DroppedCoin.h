#pragma once
// A coin bursting out of a defeated enemy or an opened gold box: credited the moment it is shown,
// it spins and rises to height 5, then hides (pooled enemy drops) or destroys itself (gold box).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"

namespace game {

class DroppedCoin : public engine::Component {
public:
    static constexpr float kSpinDegreesPerSecond = 720.0f;
    static constexpr float kRiseSpeed = 8.0f;
    static constexpr float kTopHeight = 5.0f;

    static void reflect(engine::Reflector<DroppedCoin>& r) { (void)r; }

    void rise(engine::Vector3 pos, bool addCoin, bool destroy);
    engine::Routine OnRise(bool destroy);
};

// One coin credited to the stored balance and to the stage's taken coins.
void creditOneCoin();

}  // namespace game
