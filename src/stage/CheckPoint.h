#pragma once
// A between-fights checkpoint: the player walking in is offered, by the stored stage number, the
// upgrade panel, the rating prompt or a one-time random weapon; walking out closes the upgrade panel.
//   stage 1 and 3: nothing; stage 2: upgrade; stage 5: the first entry forces the rating prompt;
//   stage 4 and on: the rating prompt if it opens on its own timing, else the random weapon (once,
//   when rolled at creation), else the upgrade panel.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class Collider;
}

namespace game {

class CheckPoint : public engine::Component {
public:
    // What the last entry offered (Rate: the rating prompt was asked, whether or not it opened).
    enum class Offer { None = 0, Upgrade = 1, Rate = 2, RandomWeapon = 3 };

    static constexpr float kRandomWeaponChance = 0.45f;
    static constexpr int kForcedRateStage = 5;

    bool showRandomWeapon = false;
    bool forceOpen = false;
    Offer lastOffer = Offer::None;

    static void reflect(engine::Reflector<CheckPoint>& r) {
        r.field("showRandomWeapon", &CheckPoint::showRandomWeapon).field("forceOpen", &CheckPoint::forceOpen);
    }

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    // The decision for one entry of the player at stored stage n.
    Offer playerEntered(int n);
};

// The stored stage number, 1 while the progress store is absent.
int storedStage();

}  // namespace game
