#pragma once
// The loading screen: caps the frame rate, brings up the localisation, waits for each persistent
// service, initialises it while a creeping percentage shows, then invites a touch that loads "Play".
//
// Bands of the percentage while waiting (one step per frame, clamped to the band):
//   progress store 0-10, leaderboards 10-20, first ad network 50-80, second ad network 80-99.
// A service that never appears stalls loading at the top of its band.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Text.h"
#include "ui/PanelBase.h"

namespace game {

// The loading scene, and the setting naming the scene it goes on to by itself once the services are
// ready (set when a scene that needs them was started first).
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kAfterLoadingSetting = "after-loading";
// The first scene named on the command line (--scene).
inline constexpr const char* kStartSceneSetting = "start-scene";

class PanelLoading : public PanelBase {
public:
    engine::Ref<engine::GameObject> textRoot;
    engine::Ref<engine::Text> textState;
    engine::Ref<engine::Animator> ani;
    bool touchEnable = false;
    int curProgress = 0;
    std::string strStart;
    std::string strLoading;

    static void reflect(engine::Reflector<PanelLoading>& r) {
        r.base<PanelBase>()
            .field("textRoot", &PanelLoading::textRoot)
            .field("textState", &PanelLoading::textState)
            .field("ani", &PanelLoading::ani)
            .method("gameStart", &PanelLoading::gameStart);
    }

    void awake() override;
    void start() override;
    void update() override;

    void gameStart();

private:
    engine::Routine OnStart();
    void creep(int low, int high);
    void localize();

    bool localizationReady_ = false;
    int shownProgress_ = 0;
};

}  // namespace game
