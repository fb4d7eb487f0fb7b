// The autoplay bot on the generated stages, through touches only.
#include "game/cycle/CycleFixture.h"

#include "combat/Enemy.h"
#include "engine/device/Runner.h"
#include "flow/AutoPlayer.h"
#include "stage/GoldBox.h"
#include "ui/PanelResult.h"
#include "ui/PanelUI.h"

namespace cycle_test {
namespace {

class AutoplayTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
    }
    // Runs until the stored stage reaches `stage` or the frame budget is spent; returns frames used.
    int playUntilStage(int stage, int maxFrames) {
        int frames = 0;
        while (DataManager::instance->getStage() < stage && frames < maxFrames) {
            step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(AutoplayTest, BotClearsTheFirstStageThroughTouches) {
    createServices();
    loadPlay();
    auto& bot = scene.system<AutoPlayer>();
    const int frames = playUntilStage(2, 60 * 240);
    std::cerr << "stage 1 cleared in " << frames / 60.0 << " s, activity " << bot.activity() << ", attacks " << bot.attacks()
              << ", power " << bot.powerAttacks() << ", coins " << Prefs::getInt("coin") << "\n";
    EXPECT_EQ(DataManager::instance->getStage(), 2);
    EXPECT_GT(bot.attacks(), 0);
    EXPECT_GT(bot.powerAttacks(), 0);
}

}  // namespace
}  // namespace cycle_test
