/*
 * Exercises sound, vibration and the frame rate display by looking at what reaches their outputs.
 * The sound tests spawn the manager from its template and read, in order, what a recording backend
 * was told to play. The vibration tests choose the platform by hand and collect the requested
 * milliseconds through a handler. Managers persist across scene loads, so one test loads the same
 * scene twice and checks that the first instances stay.
 */
#include "FeedbackFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "feedback/GxFPS.h"
#include "feedback/SoundManager.h"
#include "feedback/StageMusic.h"
#include "feedback/VibAndroid.h"
#include "feedback/VibManager.h"

using namespace engine;
using game::SoundInfo;
using game::SoundManager;
using game::VibManager;
using game::VibType;

namespace feedback_test {
namespace {

class SoundTest : public FeedbackTest {
protected:
    SoundManager* sound = nullptr;

    void SetUp() override {
        FeedbackTest::SetUp();
        GameObject* o = spawn("templates/feedback/sound_manager");
        ASSERT_NE(o, nullptr);
        sound = o->getComponent<SoundManager>();
        ASSERT_NE(sound, nullptr);
        run();
    }
    RecordingAudioBackend& recorder() { return *scene.system<AudioSystem>().recorder(); }
    static SoundInfo info(const std::string& clip, float vol) { return SoundInfo{SoundLibrary::find(clip), vol}; }
};

TEST_F(SoundTest, TwoOneShotsInOneFrameBothPlay) {
    // A missing clip plays nothing, so without this check a wrong name would show up as a
    // confusing count below.
    ASSERT_TRUE(SoundLibrary::find("hit") && SoundLibrary::find("coin"));
    sound->playOneShot(info("hit", 0.5f));
    sound->playOneShot(info("coin", 1.0f));
    sound->playOneShot(info("hit", 0.25f));
    // No frame runs between the three calls, so all of them carry the current frame number, and
    // the repeated clip must not replace its first play.
    const auto frame = recorder().recordsInFrame(scene.clock().frameCount);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0].clip, "hit");
    EXPECT_FLOAT_EQ(frame[0].volume, 0.5f);
    EXPECT_EQ(frame[1].clip, "coin");
    EXPECT_FLOAT_EQ(frame[2].volume, 0.25f);
}

// The stage music loops on its own source, gives way to the result music and follows the switch.
TEST_F(SoundTest, StageMusicLoopsUntilTheResultMusicAndFollowsTheSoundSwitch) {
    GameObject* o = scene.createObject("StageMusic");
    auto* source = o->addComponent<engine::AudioSource>();
    source->clip = SoundLibrary::find("stage_music");
    ASSERT_TRUE(source->clip);
    auto* music = o->addComponent<game::StageMusic>();
    music->volume = 0.4f;
    // Nothing here starts the music: the component does it by itself within these frames, at its
    // own volume.
    run(2);
    ASSERT_TRUE(music->playing());
    EXPECT_EQ(recorder().countOf("stage_music"), 1u);
    EXPECT_TRUE(recorder().records().back().loop);
    EXPECT_FLOAT_EQ(source->getVolume(), 0.4f);
    // Twelve seconds at sixty frames a second. The count stays at 1 afterwards because looping
    // happens within one play and does not start new ones.
    run(60 * 12);
    EXPECT_TRUE(music->playing()) << "it loops past its length";
    EXPECT_EQ(recorder().countOf("stage_music"), 1u);

    sound->playBGM();
    // The stage music is checked a frame after each change, which gives it an update in which to
    // notice the other music or the switch.
    run(1);
    EXPECT_FALSE(music->playing()) << "the result music takes over";
    sound->stopBGM();
    run(1);
    EXPECT_TRUE(music->playing());
    // Coming back counts as a new play, so the record grows to two.
    EXPECT_EQ(recorder().countOf("stage_music"), 2u);
    sound->setVolume(0);
    run(1);
    EXPECT_FALSE(music->playing()) << "the sound switch silences it";
}

TEST_F(SoundTest, MissingClipPlaysNothing) {
    recorder().clear();
    sound->playOneShot(SoundInfo{});
    sound->playOneShot(SoundInfo{nullptr, 1});
    EXPECT_TRUE(recorder().records().empty());
}

TEST_F(SoundTest, SoundSwitchOffSilencesEffectsAndMusicStartedWhileOff) {
    sound->setVolume(0);
    recorder().clear();
    sound->playOneShot(info("hit", 1));
    sound->playBGM();
    // With the switch off, both sounds still reach the backend, at volume 0, so the music keeps
    // its place as playing.
    ASSERT_EQ(recorder().records().size(), 2u);
    EXPECT_EQ(recorder().records()[0].volume, 0.0f);
    EXPECT_EQ(recorder().records()[1].volume, 0.0f);
    EXPECT_TRUE(sound->bgm->isPlaying());
    // Switching sound on during the music leaves it silent until it is started again.
    sound->setVolume(1);
    EXPECT_EQ(sound->bgm->getVolume(), 0.0f);
    sound->playBGM();
    EXPECT_EQ(sound->bgm->getVolume(), 1.0f);
    EXPECT_EQ(recorder().records().back().volume, 1.0f);
    // Record 1 is the music started while the switch was off; starting again must stop that play
    // first.
    EXPECT_TRUE(recorder().records()[1].stopped) << "the music restarts from its beginning";
    sound->stopBGM();
    EXPECT_FALSE(sound->bgm->isPlaying());
}

TEST_F(SoundTest, MusicFadeEndsSilentStoppedAndLogged) {
    LogCapture log;
    sound->playBGM();
    sound->bgmFade();
    float previous = sound->bgm->getVolume();
    // The fade has to spread over more than ten frames, and the volume may not rise on any of
    // them; 1e-6 allows for rounding.
    ASSERT_GT(runUntil([&] {
        const float v = sound->bgm->getVolume();
        EXPECT_LE(v, previous + 1e-6f);
        previous = v;
        return !sound->bgm->isPlaying();
    }), 10);
    EXPECT_EQ(sound->bgm->getVolume(), 0.0f);
    EXPECT_EQ(log.count("오프닝 뮤직 종료"), 1u);
}

TEST_F(SoundTest, FirstManagerSurvivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    SceneManager::registerScene("feedback_test_services", [](Scene& s) {
        s.instantiate(*TemplateStore::get("templates/feedback/sound_manager"), nullptr, false);
        s.instantiate(*TemplateStore::get("templates/feedback/vib_manager"), nullptr, false);
    });
    LogCapture log;
    ASSERT_TRUE(scene.loadSceneNow("feedback_test_services"));
    run();
    EXPECT_EQ(SoundManager::instance.get(), sound);
    // The fixture's sound manager was there first, so the scene's copy goes. The vibration manager
    // is the first of its kind and stays.
    EXPECT_EQ(log.count("중복 매니저 파괴"), 1u);
    Ref<VibManager> vib = VibManager::instance;
    ASSERT_TRUE(vib);
    ASSERT_TRUE(scene.loadSceneNow("feedback_test_services"));
    run();
    EXPECT_EQ(SoundManager::instance.get(), sound);
    EXPECT_EQ(VibManager::instance, vib);
    // The second load brings a surplus copy of both managers, yet the count rises by just one, so
    // only one of the two types logs this line.
    EXPECT_EQ(log.count("중복 매니저 파괴"), 2u);
    EXPECT_EQ(scene.findComponents<SoundManager>().size(), 1u);
    EXPECT_EQ(scene.findComponents<VibManager>().size(), 1u);
}

class VibTest : public FeedbackTest {
protected:
    VibManager* vib = nullptr;
    std::vector<int> calls;

    void SetUp() override {
        FeedbackTest::SetUp();
        Device::setPlatform(RuntimePlatform::LinuxDesktop);
        // The handler captures this fixture, so TearDown has to remove it before calls is
        // destroyed. Device is shared by all tests, which is also why the platform is set back.
        Device::setVibrateHandler([this](int ms) { calls.push_back(ms); });
        GameObject* o = spawn("templates/feedback/vib_manager");
        ASSERT_NE(o, nullptr);
        vib = o->getComponent<VibManager>();
    }
    void TearDown() override {
        Device::setVibrateHandler(nullptr);
        Device::setPlatform(RuntimePlatform::LinuxDesktop);
    }
};

TEST_F(VibTest, ShortAndLongVibrateForTenAndThreeHundredFiftyMilliseconds) {
    vib->vibShort();
    vib->vibLong();
    vib->vibrate(VibType::Short);
    vib->vibrate(VibType::None);
    vib->vibrate(VibType::Long);
    // Five calls give four entries, because None requests nothing.
    EXPECT_EQ(calls, (std::vector<int>{10, 350, 10, 350}));
}

TEST_F(VibTest, HapticSwitchOffVibratesNothing) {
    vib->setOn(false);
    vib->vibShort();
    vib->vibLong();
    EXPECT_TRUE(calls.empty());
}

TEST_F(VibTest, AndroidGoesThroughTheVibratorServiceResolvedOnce) {
    Device::setPlatform(RuntimePlatform::Android);
    // The counter is static and an earlier use may already have resolved the service, so the check
    // is for at most one more, not exactly one.
    const int before = game::VibAndroid::resolveCount();
    vib->vibShort();
    vib->vibLong();
    EXPECT_EQ(calls, (std::vector<int>{10, 350}));
    EXPECT_LE(game::VibAndroid::resolveCount(), before + 1);
    EXPECT_FALSE(game::VibAndroid::vibrator.empty());
}

TEST_F(VibTest, TheOtherPhoneDoesNotVibrate) {
    Device::setPlatform(RuntimePlatform::IPhone);
    vib->vibShort();
    EXPECT_TRUE(calls.empty());
}

TEST(GxFPSFormat, UpToTwoDecimalsWithoutTrailingZeros) {
    struct Case {
        float value;
        const char* text;
    };
    // Rounding comes before the zeros are dropped: 59.996 becomes 60.00 and then 60, while 59.994
    // becomes 59.99.
    for (const Case& c : {Case{60, "60"}, Case{59.5f, "59.5"}, Case{59.994f, "59.99"}, Case{59.996f, "60"},
                          Case{0.25f, "0.25"}, Case{1234.5f, "1234.5"}})
        EXPECT_EQ(game::GxFPS::formatNumber(c.value), c.text) << c.value;
}

TEST_F(SoundTest, FrameRateDisplayShowsTheSmoothedRate) {
    GameObject* canvas = makeCanvas();
    GameObject* fps = spawn("templates/feedback/fps", canvas);
    ASSERT_NE(fps, nullptr);
    auto* display = fps->getComponent<game::GxFPS>();
    // Gives the smoothed frame time room to settle on 1/60 before it is read.
    run(300);
    EXPECT_NEAR(display->deltaTime, 1.0f / 60.0f, 1e-4f);
    const std::string shown = display->textFps->getText();
    // std::stof reads the leading number and ignores whatever text follows it.
    EXPECT_NEAR(std::stof(shown), 60.0f, 0.1f) << shown;
}

}  // namespace
}  // namespace feedback_test
