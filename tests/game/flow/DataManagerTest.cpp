/*
 * Exercises the store of player progress: defaults, first-run values, coin and stage arithmetic,
 * and the reading of damaged values. Each fixture test works in a temporary data directory with
 * the static instance cleared, loads a scene that adds a DataManager and then goes through
 * DataManager::instance. Stored values are also read straight from Prefs, because the stage being
 * played can differ from the stored one. The last test checks the singleton bases alone, using
 * empty types.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "flow/DataManager.h"
#include "flow/GxSingleton.h"
#include "support/TempDir.h"

using namespace engine;
using game::DataManager;

namespace {

struct DataManagerTest : ::testing::Test {
    void SetUp() override {
        dir.useAsDataDir();
        // The instance is static and shared between tests; clearing it lets the manager of this
        // test's scene become the first one.
        DataManager::instance.reset();
        SceneManager::registerScene("test-play", [](Scene& s) { s.createObject("Data")->addComponent<DataManager>(); });
        SceneManager::registerScene("test-empty", [](Scene&) {});
    }
    // TearDown runs before the fixture's members are destroyed, so Prefs is reset while dir still
    // exists.
    void TearDown() override { Prefs::reset(); }
    testing_support::TempDir dir;
};

TEST_F(DataManagerTest, FreshInstallReadsDefaultsUntilInitWritesFirstRunValues) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    DataManager& dm = *DataManager::instance;
    // Before init the stage reads 0, which is not the first-run value of 1.
    EXPECT_EQ(dm.getStage(), 0);
    EXPECT_FALSE(dm.getSound());
    EXPECT_FALSE(dm.getHaptic());
    dm.init();
    EXPECT_EQ(dm.getStage(), 1);
    EXPECT_TRUE(dm.getSound());
    EXPECT_TRUE(dm.getHaptic());
    EXPECT_EQ(Prefs::getInt("skinUnlockCount"), 3);
    EXPECT_EQ(Prefs::getInt("weaponUnlockCount"), 1);
    EXPECT_EQ(Prefs::getString("firstinit"), "ok");

    dm.getCoin();
    dm.addCoin(40);
    dm.init();  // a second init writes nothing, even after coins were earned
    EXPECT_EQ(dm.getCoin(), 40);
}

TEST_F(DataManagerTest, CoinChangesReachTheCallbackAndTheStore) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    DataManager& dm = *DataManager::instance;
    std::vector<int> reported;
    Prefs::setInt("coin", 100);
    dm.init([&](int c) { reported.push_back(c); });
    // init reports the stored balance once, before any change is made.
    EXPECT_EQ(reported, (std::vector<int>{100}));
    // 100 - 150 = -50: the balance may go below zero, and is stored that way.
    EXPECT_EQ(dm.addCoin(-150), -50);
    EXPECT_EQ(Prefs::getInt("coin"), -50);
    dm.getCoin();
    EXPECT_EQ(dm.setCoin(3), 3);
    EXPECT_EQ(reported, (std::vector<int>{100, -50, 3})) << "getCoin reports nothing";
}

TEST_F(DataManagerTest, StageClearHasNoUpperLimit) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    for (int from : {100, 250}) {
        DataManager::instance->setStage(from);
        DataManager::instance->stageClear();
        EXPECT_EQ(DataManager::instance->getStage(), from + 1);
    }
}

TEST_F(DataManagerTest, TheFirstStoreSurvivesSceneLoadsAndCopiesDestroyThemselves) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    DataManager* first = DataManager::instance.get();
    first->isDead = true;
    for (int i = 0; i < 2; ++i) {
        scene.loadScene("test-play");  // each load brings a new copy
        // Two frames leave room for the requested load and for the extra copy to be removed.
        scene.frame(1.0 / 60.0);
        scene.frame(1.0 / 60.0);
        EXPECT_EQ(DataManager::instance.get(), first);
        EXPECT_EQ(scene.findComponents<DataManager>().size(), 1u);
    }
    EXPECT_TRUE(DataManager::instance->isDead) << "the run-time flag survives reloads";
}

TEST_F(DataManagerTest, BadStoredNumbersReadAsTheNearestSoundValueWithOneLogLine) {
    struct Case {
        const char* stored;
        int stage;
    };
    // Text that is not a number and values below 1 read as stage 1, a number too large for int
    // reads as the int maximum, and 42 passes unchanged.
    const Case cases[] = {{"abc", 1}, {"-5", 1}, {"0", 1}, {"99999999999999999999", 2147483647}, {"42", 42}};
    for (const Case& c : cases) {
        Prefs::reset();
        {
            // A separate store object writes the file, and the inner scope closes it before the
            // manager reads. Prefs was reset first so that it does not answer from the previous
            // case.
            PrefsStore file(Paths::data("prefs.db"));
            file.setString("firstinit", "ok");
            // Stored as text, since setInt could not write values such as abc or a twenty-digit
            // number.
            file.setString(DataManager::keyStage, c.stored);
            file.setString(DataManager::keyAttack, "-3");
        }
        DataManager::instance.reset();
        Scene scene;
        ASSERT_TRUE(scene.loadSceneNow("test-play"));
        DataManager& dm = *DataManager::instance;
        // Opened after the scene has loaded, so only lines caused by the reads below are counted.
        LogCapture capture;
        EXPECT_EQ(dm.getStage(), c.stage) << c.stored;
        EXPECT_EQ(dm.getStage(), c.stage) << c.stored;
        // Two reads of a bad value give one line, not two. The count is taken before getAttack,
        // whose stored -3 is bad as well.
        EXPECT_EQ(capture.lines().size(), c.stage == 42 ? 0u : 1u) << c.stored;
        EXPECT_EQ(dm.getAttack(), 0) << "a level is never below 0";
    }
}

TEST_F(DataManagerTest, CoinAndStageArithmeticSaturates) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    DataManager& dm = *DataManager::instance;
    dm.setCoin(2147483600);
    // 2147483600 + 100 would pass the int maximum by 53, so the sum stops at the maximum; the
    // negative case stops at the minimum in the same way.
    EXPECT_EQ(dm.addCoin(100), 2147483647);
    EXPECT_EQ(Prefs::getInt("coin"), 2147483647);
    dm.setCoin(-2147483600);
    EXPECT_EQ(dm.addCoin(-100), -2147483647 - 1);
    dm.setStage(2147483647);
    dm.stageClear();
    EXPECT_EQ(dm.getStage(), 2147483647);
}

TEST_F(DataManagerTest, ASessionStartStageNeverLowersOrReplacesTheStoredStage) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    DataManager& dm = *DataManager::instance;
    struct Case {
        int stored, start, clears, storedAfter, playing;
    };
    // A clear stores the stage reached only if it is higher. From 5 with 13 stored, three clears
    // play up to 8 and 13 stays; from 12, they pass 13 and 14 and store 15. Starting a session
    // stores nothing by itself, so 1000000 without a clear leaves 13.
    const Case cases[] = {{13, 1000000, 0, 13, 1000000}, {13, 5, 0, 13, 5}, {13, 5, 3, 13, 8},
                          {13, 12, 3, 15, 15}, {13, 1000000, 1, 1000001, 1000001}};
    for (const Case& c : cases) {
        // One manager serves all the cases, so setStage must also lower the stored stage: the
        // fourth case leaves 15 and the fifth starts from 13 again.
        dm.setStage(c.stored);
        dm.startSessionAt(c.start);
        for (int i = 0; i < c.clears; ++i) dm.stageClear();
        EXPECT_EQ(dm.getStage(), c.playing) << c.start << " +" << c.clears;
        EXPECT_EQ(Prefs::getInt(DataManager::keyStage), c.storedAfter) << c.start << " +" << c.clears;
    }
}

TEST_F(DataManagerTest, FirstRunValuesNeverReplaceProgressAStoreAlreadyHolds) {
    Prefs::setInt(DataManager::keyStage, 13);  // recovered from a damaged file without its first-run mark
    Prefs::setInt(DataManager::keyCoin, 2500);
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-play"));
    // With no first-run mark, init takes its first-run path, but it has to leave keys that already
    // hold a value and fill in missing ones such as sound.
    DataManager::instance->init();
    EXPECT_EQ(DataManager::instance->getStage(), 13);
    EXPECT_EQ(DataManager::instance->getCoin(), 2500);
    EXPECT_TRUE(DataManager::instance->getSound()) << "missing keys get their first-run values";
    EXPECT_EQ(Prefs::getString("firstinit"), "ok");
}

// Each class passes itself as the template argument, which gives every type its own static
// instance, so ServiceA and ServiceB do not compete for one place.
class ServiceA : public game::GxSingletonDontDestroy<ServiceA> {};
class ServiceB : public game::GxSingletonDontDestroy<ServiceB> {};
class Local : public game::GxSingleton<Local> {};

TEST(Singletons, FirstOfEachTypeWinsAndPersistentOnesSurviveLoads) {
    ServiceA::instance.reset();
    ServiceB::instance.reset();
    Local::instance.reset();
    SceneManager::registerScene("test-services", [](Scene& s) {
        s.createObject("A")->addComponent<ServiceA>();
        s.createObject("B")->addComponent<ServiceB>();
        s.createObject("L")->addComponent<Local>();
    });
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-services"));
    ServiceA* a = ServiceA::instance.get();
    ServiceB* b = ServiceB::instance.get();
    ASSERT_TRUE(a && b);
    // The two pointer types are unrelated and cannot be compared directly, hence the casts to
    // void*.
    EXPECT_NE(static_cast<void*>(a), static_cast<void*>(b));
    Local* firstLocal = Local::instance.get();
    scene.loadScene("test-services");
    scene.frame(1.0 / 60.0);
    scene.frame(1.0 / 60.0);
    EXPECT_EQ(ServiceA::instance.get(), a);
    EXPECT_EQ(ServiceB::instance.get(), b);
    EXPECT_EQ(scene.findComponents<ServiceA>().size(), 1u);
    // firstLocal belonged to the scene that was replaced, so it is compared as an address and not
    // followed.
    EXPECT_NE(Local::instance.get(), firstLocal) << "a scene-bound singleton ends with its scene";
    EXPECT_TRUE(Local::instance);
}

}  // namespace
