#pragma once
// The boss's presentation on the screen-space canvas: when a boss wakes, a short entrance (a banner
// with its name from the "lang" table and a camera push towards it, timed in scaled game time, cut
// short by the player's first touch), then a large health bar at the top of the screen, below the
// HUD, for as long as the boss lives. One per play scene, reached through `instance`.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace game {

class BossMark;

class GxBossBar : public engine::Component {
public:
    static inline engine::Ref<GxBossBar> instance;

    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::Text> bannerName;
    engine::Ref<engine::GameObject> bar;
    engine::Ref<engine::Image> gauge;
    engine::Ref<engine::Text> barName;
    // Seconds of game time the banner and the camera push last unless a touch skips them.
    float entranceSeconds = 1.8f;
    // Share of the way from the camera to the boss that the push moves the camera.
    float pushShare = 0.35f;

    static void reflect(engine::Reflector<GxBossBar>& r) {
        r.field("banner", &GxBossBar::banner)
            .field("bannerName", &GxBossBar::bannerName)
            .field("bar", &GxBossBar::bar)
            .field("gauge", &GxBossBar::gauge)
            .field("barName", &GxBossBar::barName)
            .field("entranceSeconds", &GxBossBar::entranceSeconds)
            .field("pushShare", &GxBossBar::pushShare);
    }

    void awake() override;
    void onDestroy() override;
    void lateUpdate() override;

    // A boss has woken: its entrance, then its bar. A second boss waking takes the bar over.
    void bossAwake(BossMark& boss);
    bool entranceRunning() const { return isRoutineRunning("OnEntrance"); }
    const BossMark* shownBoss() const { return boss_.get(); }

    static std::string bossName(const std::string& nameId);

private:
    engine::Routine OnEntrance();
    bool touchBegan() const;
    void endEntrance();

    engine::Ref<BossMark> boss_;
    bool pushing_ = false;
};

}  // namespace game
