// The options, rating and tutorial panels inside the real game: the loading scene, the play scene
// with its stage archives, the HUD's gear button, the stage triggers and (where a test asks for it)
// the autoplay bot answering the panels with touches.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/Player.h"
#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "engine/time/Clock.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "flow/AutoPlayer.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "support/PlatformServices.h"
#include "ui/PanelOption.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

// Plays the real scenes with either the bot or a finger of the test's own. The bot is optional
// here because it would answer panels that some tests want to operate themselves.
class SmallPanelsPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
        Screen::reset();
        Random::seed(3);
        PlayData::resetForNewRun();
    }
    void TearDown() override { PlayData::resetForNewRun(); }

    // Marks the store as already set up, so the first-run defaults do not replace these values.
    // Both switches are stored as on; a test that wants one off must change it after this call and
    // before startGame().
    void storeProgress(int stage) {
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", stage);
        Prefs::setInt("coin", 0);
        Prefs::setInt("attack", 0);
        Prefs::setInt("defense", 0);
        Prefs::setInt("skin", 0);
        Prefs::setInt("weapon", 0);
        Prefs::setBool("sound", true);
        Prefs::setBool("haptic", true);
    }
    // When the condition ends the loop it is called once more for the result, with no frame in
    // between. A condition that keeps state, like the page tracking below, must therefore give the
    // same answer twice in a row.
    bool run(int maxFrames, const std::function<bool()>& done) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            scene.frame(1.0 / 60.0);
            testing_support::PlatformServicesScope::pump(1.0 / 60.0);
        }
        return done();
    }
    // From the loading scene to a running stage; without the bot a finger taps through the loading
    // screen.
    void startGame(bool withBot) {
        // Asking for the system is what adds the bot to the scene; without this call nobody
        // answers the panels.
        if (withBot) scene.system<AutoPlayer>();
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
        int frame = 0;
        ASSERT_TRUE(run(60 * 30, [&] {
            // One tap on every 30th frame, twice a second, and only while the finger is up, so a
            // new tap never interrupts one in progress.
            if (!withBot && ++frame % 30 == 0 && !finger.down())
                finger.tap(Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f));
            return scene.sceneName() == "Play";
        }));
        ASSERT_TRUE(run(60 * 10, [&] { return stageRunning(); }));
    }
    void tap(Component* widget) {
        ASSERT_NE(widget, nullptr);
        finger.tap(widget->gameObject()->getComponent<RectTransform>()->worldCenter());
        // Two frames: the press is handled in one and the release, which makes the click, in the
        // next.
        run(2, [] { return false; });
    }
    bool stageRunning() const { return GameManager::instance && GameManager::instance->curStage && Player::instance; }
    static UIManager& ui() { return *UIManager::instance; }
    static bool shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    void botAnswersThePromptAt(int stage);
    // The switches show their state by the colour of their image, so this reads what the player
    // would see and not the stored value. The path is relative to the options panel and must
    // exist.
    static Color switchColor(const char* path) {
        return ui().panelOption->gameObject()->findChild(path)->getComponent<Image>()->getColor();
    }

    testing_support::PlatformServicesScope services;  // an empty data folder
    Scene scene;
    VirtualFinger finger{scene.system<InputSystem>(), 3};
};

TEST_F(SmallPanelsPlayTest, TheGearOpensTheOptionsAndTheStoredSwitchesComeBackAtTheNextStart) {
    storeProgress(3);
    // One switch is off and the other on, so mixing up the two would show in the checks below.
    Prefs::setBool("sound", false);
    startGame(false);
    ASSERT_TRUE(ui().panelOption);
    EXPECT_FALSE(shown(ui().panelOption.get()));
    EXPECT_FLOAT_EQ(SoundManager::instance->audioFx->getVolume(), 0.0f) << "applied by the game flow at start";
    EXPECT_TRUE(VibManager::instance->isOn);

    GameObject* gear = ui().panelUI->gameObject()->findChild("Options");
    tap(gear->getComponent<Button>());
    ASSERT_TRUE(shown(ui().panelOption.get())) << "the HUD's gear button opens the options";
    EXPECT_EQ(switchColor("Window/Sound"), PanelOption::offColor);
    EXPECT_EQ(switchColor("Window/Haptic"), PanelOption::onColor);
    // One tap on each switch turns both round: sound goes from off to on, volume 0 to 1, and
    // haptic from on to off.
    tap(ui().panelOption->gameObject()->findChild("Window/Sound")->getComponent<Button>());
    tap(ui().panelOption->gameObject()->findChild("Window/Haptic")->getComponent<Button>());
    EXPECT_FLOAT_EQ(SoundManager::instance->audioFx->getVolume(), 1.0f);
    EXPECT_FALSE(VibManager::instance->isOn);
    tap(ui().panelOption->gameObject()->findChild("Window/Close")->getComponent<Button>());
    EXPECT_FALSE(shown(ui().panelOption.get()));

    // The next start reads the stored switches again, whatever the services were left at.
    SoundManager::instance->setVolume(0.0f);
    // Both services now hold the opposite of what is stored: volume 0 against sound on, vibration
    // on against haptic off. The checks after the reload can pass only if the stored values are
    // applied again.
    VibManager::instance->isOn = true;
    ASSERT_TRUE(scene.loadSceneNow("Play"));
    ASSERT_TRUE(run(60 * 10, [&] { return stageRunning(); }));
    EXPECT_FLOAT_EQ(SoundManager::instance->audioFx->getVolume(), 1.0f);
    EXPECT_FALSE(VibManager::instance->isOn);
    // Each default is the opposite of the expected value, so a key that was never stored fails the
    // check.
    EXPECT_TRUE(Prefs::getBool("sound", false));
    EXPECT_FALSE(Prefs::getBool("haptic", true));
}

TEST_F(SmallPanelsPlayTest, StageOneShowsItsTutorialPagesAndTheBotClosesThoseThatWait) {
    storeProgress(1);
    startGame(true);
    // The pointer is kept for the whole test, which is fine while the play scene is not reloaded.
    PanelTutor* tutor = ui().panelTutor.get();
    ASSERT_NE(tutor, nullptr);
    // Each page seen, and how long it stayed (game seconds).
    std::set<int> seen;
    // Filled by the condition below: openedAt when a page appears, stayed when the panel is seen
    // closed.
    std::map<int, double> openedAt, stayed;
    int current = -1;
    bool botOnPageTwo = false;
    ASSERT_TRUE(run(60 * 120, [&] {
        const bool open = shown(tutor);
        // Sampled while the page is open, because the bot's activity changes once it has closed
        // the page.
        if (open && tutor->tutorIndex == 2 && scene.system<AutoPlayer>().activity() == "tutorial") botOnPageTwo = true;
        // A page counts as new when the panel is open with another index than the one being
        // tracked. Setting current back to -1 on closing lets the same index be timed again if it
        // reopens.
        if (open && current != tutor->tutorIndex) {
            current = tutor->tutorIndex;
            seen.insert(current);
            openedAt[current] = Time::time();
        }
        if (!open && current >= 0) {
            // Both times are taken once per frame, so a stay can be off by about a sixtieth of a
            // second, well inside the 0.1 allowed below.
            stayed[current] = Time::time() - openedAt[current];
            current = -1;
        }
        // Page 2 is the last one of interest; once it has closed, the pages before it have been
        // seen and timed.
        return stayed.count(2) > 0;
    })) << "pages seen: " << seen.size();
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_NEAR(stayed[0], 3.0, 0.1) << "closed by itself";
    EXPECT_NEAR(stayed[1], 3.0, 0.1) << "closed by itself";
    EXPECT_TRUE(botOnPageTwo) << "page 2 waits for a touch: the bot gives it one";
    // Pages 0 and 1 last three seconds by themselves, so a stay under one second shows that the
    // touch closed this page and no timer did.
    EXPECT_LT(stayed[2], 1.0);
}

// The start checkpoint of the stage asks for the prompt; the bot answers "later" before stage 5 and
// "rate" from stage 5 on.
void SmallPanelsPlayTest::botAnswersThePromptAt(int stage) {
    std::vector<std::string> opened;
    // Catches the address that would be opened, so the test can check it and nothing leaves the
    // game.
    Device::setOpenURLHandler([&opened](const std::string& url) { opened.push_back(url); });
    storeProgress(stage);
    startGame(true);
    PanelRate* rate = ui().panelRate.get();
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(run(60 * 60, [&] { return shown(rate); })) << "the start checkpoint asks for the prompt";
    ASSERT_TRUE(run(60 * 10, [&] { return !shown(rate); })) << "the bot answers it";
    // At stage 4 the flag stays false and no page is opened; at stage 5 the flag is stored as true
    // and exactly one page, the panel's store page, is opened.
    EXPECT_EQ(Prefs::getBool(PanelRate::keyIsRate, false), stage >= 5);
    EXPECT_EQ(opened, stage >= 5 ? std::vector<std::string>{rate->storePageUrl} : std::vector<std::string>{});
    // The handler refers to the local list, so it is taken out before that list goes out of scope.
    Device::setOpenURLHandler(nullptr);
}

// Stages 4 and 5 lie on either side of the point where the bot changes its answer, so a shift by
// one stage fails one of the two tests.
TEST_F(SmallPanelsPlayTest, TheBotPostponesThePromptAtStageFour) { botAnswersThePromptAt(4); }

TEST_F(SmallPanelsPlayTest, TheBotRatesAtTheForcedPromptOfStageFive) { botAnswersThePromptAt(5); }

}  // namespace
