#pragma once
// A global slow motion: the time scale drops to slowdownFactor and climbs back to 1 over
// slowdownLength real seconds. The physics step shrinks with it for the whole slow motion.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class BulletTime : public engine::Component {
public:
    static constexpr float kBaseFixedStep = 0.02f;
    static constexpr float kEndScale = 0.99f;

    static inline engine::Ref<BulletTime> instance;

    float slowdownFactor = 0.05f;
    float slowdownLength = 2;
    bool isBulletTime = false;
    float defaultFixedDelta = 0.02f;

    static void reflect(engine::Reflector<BulletTime>& r) {
        r.field("slowdownFactor", &BulletTime::slowdownFactor)
            .field("slowdownLength", &BulletTime::slowdownLength)
            .method("startBulletTime", &BulletTime::startBulletTime);
    }

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

    void startBulletTime();

private:
    engine::Routine OnBulletTime();
    void restoreNormalTime();
};

}  // namespace game
