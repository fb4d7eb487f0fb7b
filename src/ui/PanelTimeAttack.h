#pragma once
// The time-attack screen, a part of the HUD: a count-down "3", "2", "1", "GO" while the fighter is
// held still, then a running timer in scaled game time (mm:ss:ff), and a result window when the
// game flow reports the finish or a death. A finished run posts its time to the "timeattack"
// board. From the result window the player restarts the mode, goes back to the stage mode or
// opens the ranking of that board. Its texts follow the system language: Korean, else English.
//
//   PanelUI::initHud (time-attack mode) -> panelOpen();
//   GameManager -> showResult(true) at the finish, showResult(false) at a death.
#include <cstdint>
#include <string>

#include "engine/device/Device.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Text.h"

namespace game {

class Player;

class PanelTimeAttack : public engine::Component {
public:
    static constexpr float countStepSeconds = 0.5f;
    static constexpr float goSeconds = 0.25f;
    static constexpr float failFontSize = 42.0f;
    static constexpr float finalTimeFontSize = 120.0f;
    static inline const std::string boardName = "timeattack";

    engine::Ref<Player> player;
    engine::Ref<engine::Text> textTime;
    engine::Ref<engine::Text> textCount;
    // Elapsed run time in seconds. Summed in double: a float loses about a millisecond a minute
    // to rounding at 60 frames a second, which the hundredths would show.
    double curTime = 0;
    bool isGo = false;
    engine::Ref<engine::GameObject> resultMenu;
    engine::Ref<engine::Text> textRe;
    engine::Ref<engine::Text> textLevelMode;
    engine::Ref<engine::Text> textLeaderboard;
    engine::Ref<engine::Text> textResult;
    engine::Ref<engine::Text> textFinalTime;

    static void reflect(engine::Reflector<PanelTimeAttack>& r);

    // The time rounded to the millisecond as "mm:ss:ff": minutes within the hour, hundredths
    // truncated from the milliseconds.
    static std::string formatTime(double seconds);
    // The posted score: milliseconds (hundredths on iPhone), truncated to a whole number.
    static int64_t score(double seconds, engine::RuntimePlatform platform);

    void panelOpen();
    void showResult(bool success);
    void restart();
    void gotoLevelMode();
    void showRanking();

    void update() override;

    engine::Routine OnStartCountdown();

private:
    void showCount(const char* text);
    void setLabels();
    void showFailure();
    void showSuccess();
    void postTime();
    Player* fighter() const;
};

}  // namespace game
