// The game flow controller in the real play scene: start-up, stage choice, stage set-up.
#include "CycleFixture.h"

#include <fstream>
#include <set>

#include "combat/BulletTime.h"
#include "feedback/DamageTextManager.h"
#include "feedback/GxCam.h"
#include "feedback/GxHPBarGenerator.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "engine/core/Settings.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "services/GxAnalytics.h"
#include "stage/CoinDropManager.h"
#include "ui/PanelControl.h"
#include "ui/PanelDead.h"
#include "ui/PanelUpgrade.h"
#include "ui/PanelFade.h"
#include "ui/PanelResult.h"
#include "ui/PanelUI.h"

namespace cycle_test {
namespace {

// The cases sit on both sides of each boundary, such as 20 and 21 or 100 and 101. Numbers above
// 100 share one archive, and zero or negative numbers fall back to the first.
TEST(GetBundleName, ArchiveByStageNumber) {
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "levels"},    {20, "levels"},   {21, "levels2"},  {30, "levels2"}, {31, "levels3"},  {50, "levels3"},
        {51, "levels4"},  {70, "levels4"},  {71, "levels5"},  {100, "levels5"}, {101, "b"},      {5000, "b"},
        {0, "levels"},    {-3, "levels"}};
    for (const auto& [n, archive] : cases) EXPECT_EQ(GameManager::getBundleName(n), archive) << n;
}

TEST_F(CycleTest, PlaySceneHoldsEveryPieceOfTheStageCycle) {
    loadPlay();
    ASSERT_TRUE(GameManager::instance);
    // The index equals the stage number, so entry 0 exists only to shift the list and is not
    // checked here.
    EXPECT_EQ(gm().stageName.size(), 101u) << "entries up to index 100";
    for (int n = 1; n <= 100; ++n) EXPECT_EQ(gm().stageName[static_cast<size_t>(n)], "Stage" + std::to_string(n));
    ASSERT_TRUE(gm().player);
    ASSERT_TRUE(gm().cam);
    // The camera must follow the very object the controller refers to, not another player in the
    // scene.
    EXPECT_EQ(gm().cam->target.get(), gm().player->gameObject());
    EXPECT_TRUE(gm().skinChanger);
    EXPECT_TRUE(gm().weaponChanger);
    ASSERT_TRUE(gm().uiManager);
    EXPECT_EQ(gm().uiManager.get(), UIManager::instance.get());
    EXPECT_TRUE(ui().panelUI && ui().panelUI->angerGauge);
    EXPECT_TRUE(ui().panelResult);
    EXPECT_FALSE(ui().panelResult->gameObject()->activeSelf());
    ASSERT_TRUE(ui().panelFade);
    EXPECT_TRUE(ui().panelFade->gameObject()->activeSelf()) << "black from the first frame";
    EXPECT_TRUE(scene.findComponent<PanelControl>());
    EXPECT_TRUE(DamageTextManager::instance);
    EXPECT_TRUE(GxHPBarGenerator::instance);
    EXPECT_TRUE(CoinDropManager::instance);
    EXPECT_TRUE(BulletTime::instance);
}

// The usual order is turned round here: the scene runs for six frames before any service exists,
// and the services appear afterwards. The controller therefore has to keep waiting across frames
// instead of checking once at its start.
TEST_F(CycleTest, WaitsForEveryServiceThenSetsUpInterfacePlayerAndStage) {
    writeArchives({1});
    LogCapture log;
    loadPlay();
    step(5);
    ASSERT_TRUE(GameManager::instance);
    EXPECT_FALSE(log.contains("OnPlayerInit")) << "no progress store yet: nothing is set up";
    EXPECT_FALSE(stage());

    createServices();
    step(3);
    ASSERT_TRUE(stage());
    const auto& lines = log.lines();
    // Gives the index of the first log line containing the text, or -1. "OnPlayerInit" also
    // matches "OnPlayerInit Done", so if the plain line were missing both searches would give the
    // same index and the strict comparison would fail.
    auto at = [&](const std::string& s) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(s) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    // This check anchors the chain below. Without it a missing first line, at -1, would count as
    // earlier than the next one. With it, each later line must be found as well, since -1 is never
    // greater than a found index.
    EXPECT_GE(at("OnPlayerInit"), 0);
    EXPECT_LT(at("OnPlayerInit"), at("OnPlayerInit Done"));
    EXPECT_LT(at("OnPlayerInit Done"), at("OnStageInit"));
    EXPECT_LT(at("OnStageInit"), at("OnStageInit Done"));
    EXPECT_EQ(stageMarker(), "Stage1") << "a new player starts at stage 1";
    EXPECT_EQ(gm().lastBundleName(), "levels");
    EXPECT_EQ(gm().lastTemplateName(), gm().stageName[1]);
    EXPECT_EQ(DataManager::instance->getStage(), 1);
}

// Each slot pays its own reward, on either network: revive, the levels, the x10 payout.
TEST_F(CycleTest, RewardSlotsAreBoundByPositionOnBothNetworks) {
    writeArchives({1});
    createServices();
    loadPlay();
    step(3);
    ASSERT_TRUE(ui().panelDead && ui().panleUpgrade && ui().panelResult);
    struct Effect {
        bool revives;
        int attack, defense, coins;
    };
    // One row per slot, in slot order, so reordering the slots means reordering this table. Slots
    // 4 and 5 combine a revive with a level. Slot 6 pays 30 because the result panel is opened
    // with 3 and the payout is tenfold. Slot 1 changes none of the four observed values.
    const Effect expected[GameManager::rewardSlotCount] = {
        {true, 0, 0, 0},  {false, 0, 0, 0}, {false, 1, 0, 0},  {false, 0, 1, 0},
        {true, 1, 0, 0},  {true, 0, 1, 0},  {false, 0, 0, 30}};
    for (const bool primaryNetwork : {true, false}) {
        for (int i = 0; i < GameManager::rewardSlotCount; ++i) {
            SCOPED_TRACE(std::string(primaryNetwork ? "primary" : "secondary") + " slot " + std::to_string(i));
            const auto& reward = primaryNetwork ? PrimaryAds::instance->rewardAdInfo[static_cast<size_t>(i)].rewardCallback
                                                : SecondaryAds::instance->adInfo[static_cast<size_t>(i)].cb;
            ASSERT_TRUE(reward);
            // Leaves the Revive state that an earlier slot may have set; otherwise the next slot
            // would seem to revive too.
            player().changeState(Character::State::Decision);
            ui().panelResult->panelOpen(3);  // the x10 offer pays only while its panel is open
            step();
            // Levels and coins add up over the fourteen rounds, so each reward is measured as a
            // difference from the values just before it.
            const int coins = DataManager::instance->getCoin();
            const int attack = DataManager::instance->getAttack();
            const int defense = DataManager::instance->getDefense();
            reward();
            const Effect& e = expected[i];
            EXPECT_EQ(player().curState == Character::State::Revive, e.revives) << Character::stateName(player().curState);
            EXPECT_EQ(DataManager::instance->getAttack() - attack, e.attack);
            EXPECT_EQ(DataManager::instance->getDefense() - defense, e.defense);
            EXPECT_EQ(DataManager::instance->getCoin() - coins, e.coins);
            // The panel is closed and two frames pass so that the next slot opens it afresh.
            ui().panelResult->panelClose();
            step(2);
        }
    }
}

// The stored sound and vibration switches are applied when the play scene starts.
TEST_F(CycleTest, StoredSoundAndVibrationSwitchesApplyAtThePlaySceneStart) {
    writeArchives({1});
    createServices();
    DataManager::instance->init();  // the first run's defaults (both on), which the player then changes
    // The services are created once and survive both loads, so the second pass also shows that a
    // repeated scene start applies the switches again.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        DataManager::instance->setSound(on);
        DataManager::instance->setHaptic(on);
        SoundManager::instance->setVolume(on ? 0.0f : 1.0f);  // the opposite, so the start must change it
        // Set to the opposite as well, so a start that left the flag alone would fail.
        VibManager::instance->isOn = !on;
        loadPlay();
        step(3);
        ASSERT_TRUE(stage());
        ASSERT_TRUE(SoundManager::instance->audioFx);
        EXPECT_FLOAT_EQ(SoundManager::instance->audioFx->getVolume(), on ? 1.0f : 0.0f);
        EXPECT_EQ(VibManager::instance->isOn, on);
    }
}

TEST_F(CycleTest, StoredStageChoosesArchiveAndTemplate) {
    // These numbers lie on archive edges: 21 opens levels2, 70 closes levels4, and 71 and 100 are
    // the two ends of levels5.
    writeArchives({21, 70, 71, 100});
    createServices();
    for (int n : {21, 70, 71, 100}) {
        // Marks the first run as done, so that the stored stage is used and not the first run's
        // defaults.
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", n);
        loadPlay();
        step(3);
        ASSERT_TRUE(stage()) << n;
        EXPECT_EQ(stageMarker(), "Stage" + std::to_string(n));
        EXPECT_EQ(gm().lastBundleName(), GameManager::getBundleName(n));
        EXPECT_EQ(ui().panelUI->textCurStageNumber->getText(), std::to_string(n));
    }
}

TEST_F(CycleTest, AboveHundredDrawsATemplateFromSevenToHundredButKeepsTheStoredNumber) {
    // Any template from 7 to 100 may be drawn, so all the archives must exist or a load could fail
    // depending on the draw.
    std::vector<int> all;
    for (int n = 1; n <= 100; ++n) all.push_back(n);
    writeArchives(all);
    createServices();
    Prefs::setString("firstinit", "ok");
    Prefs::setInt("stage", 101);
    std::set<int> drawn;
    for (int load = 0; load < 12; ++load) {
        loadPlay();
        step(3);
        ASSERT_TRUE(stage());
        const int index = gm().lastTemplateIndex();
        EXPECT_GE(index, 7);
        EXPECT_LE(index, 100);
        drawn.insert(index);
        // The marker proves that the template with the drawn index was loaded, while the labels
        // below go on showing the stored number and its successor.
        EXPECT_EQ(stageMarker(), "Stage" + std::to_string(index));
        EXPECT_EQ(ui().panelUI->textCurStageNumber->getText(), "101");
        EXPECT_EQ(ui().panelUI->textNextStageNumber->getText(), "102");
    }
    // Twelve loads must give at least six different templates, which leaves room for repeats but
    // rules out a draw that is made once and kept.
    EXPECT_GT(drawn.size(), 5u) << "a new draw at every load";
    // The drawn index must not be written back as progress.
    EXPECT_EQ(DataManager::instance->getStage(), 101);
}

TEST_F(CycleTest, TimeAttackLoadsItsOwnStageWhateverTheStoredOne) {
    // Stage 42 is available too, so choosing it by mistake would load without an error and show up
    // in the marker. The time-attack archive is added by writeArchives on each call.
    writeArchives({1, 42});
    createServices();
    Prefs::setString("firstinit", "ok");
    Prefs::setInt("stage", 42);
    // The mode has to be set before the scene loads, because the stage is chosen during start-up.
    PlayData::gameMode = PlayData::GameMode::TimeAttack;
    loadPlay();
    step(3);
    EXPECT_EQ(stageMarker(), "TimeAttackLevel");
    EXPECT_EQ(gm().lastBundleName(), "speciallevel");
    EXPECT_FALSE(ui().panelUI->levelInfoRoot->activeSelf());
}

TEST_F(CycleTest, EveryStageStartResetsTakenCoinsRestoresHealthAndPlacesThePlayer) {
    writeArchives({1, 2});
    createServices();
    loadPlay();
    step(3);
    ASSERT_TRUE(Player::instance);
    EXPECT_FLOAT_EQ(player().stats->curHP, player().stats->maxHP);
    // The 3 is the default start position of stageDocument, and its yaw of 90 gives the x
    // direction checked next.
    EXPECT_NEAR(player().transform().position().z, 3, 1e-3);
    EXPECT_NEAR(player().eyeDir.x, 1, 1e-3) << "facing along the start node";
    EXPECT_EQ(ui().panelUI->textHP->getText(), std::to_string(static_cast<int>(player().stats->maxHP)));

    // Coins and health are changed first, so that the values after the stage change can only come
    // from a reset.
    PlayData::takenCoin = 12;
    player().setHP(5);
    gm().nextStage();
    // The 210 frames leave time for the change of stage to finish.
    stepSeconds(3.5);
    EXPECT_EQ(stageMarker(), "Stage2");
    EXPECT_EQ(PlayData::takenCoin, 0);
    EXPECT_FLOAT_EQ(player().stats->curHP, player().stats->maxHP);
    EXPECT_EQ(player().curState, Character::State::Decision);
}

TEST_F(CycleTest, TheNextStagesMeshIsBuiltAheadAndTakenWhenThatStageIsSetUp) {
    Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");  // the real stages, with their navigation meshes
    // Drops meshes kept from earlier tests, which could otherwise be reused here and blur the
    // counts.
    NavMeshBuilder::forget();
    createServices();
    loadPlay();
    step(3);
    ASSERT_TRUE(stage());
    // Only the differences between the two readings matter: while stage 2 is set up, built must
    // stay the same and reused must rise by one.
    const NavMeshBuilder::Counts first = NavMeshBuilder::counts();
    gm().nextStage();
    stepSeconds(3.5);
    ASSERT_TRUE(stage());
    EXPECT_EQ(gm().lastTemplateName(), "Stage2");
    const NavMeshBuilder::Counts second = NavMeshBuilder::counts();
    EXPECT_EQ(second.built, first.built) << "stage 2's mesh was not built again";
    EXPECT_EQ(second.reused, first.reused + 1);
    const auto* mesh = stage()->gameObject()->getComponent<engine::NavMesh>();
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->polygonCount(), 0);
    // Leaves no meshes behind for the tests that follow.
    NavMeshBuilder::forget();
}

TEST_F(CycleTest, MissingOrBrokenArchiveLogsTwoLinesKeepsTheScreenBlackAndTheProgress) {
    createServices();
    Prefs::setString("firstinit", "ok");
    Prefs::setInt("stage", 23);
    Prefs::setInt("coin", 77);
    {
        // The surrounding block closes the stream, so the text is on disk before the scene tries
        // to read it.
        std::ofstream broken(archives.file("levels2"));
        broken << "KNOCKOUT-ARCHIVE 1\n999\n{ not json";
    }
    for (int n : {23, 5}) {  // levels2 is malformed; levels does not exist
        Prefs::setInt("stage", n);
        // A new capture for each number keeps the messages of the first failure from satisfying
        // the checks of the second.
        LogCapture log;
        loadPlay();
        // Thirty frames give a stage that is wrongly set up late the chance to show itself.
        step(30);
        // The spelling must match the logged text exactly.
        EXPECT_TRUE(log.contains("Failed to laod AssetBundle!"));
        const std::string file = GameManager::getBundleName(n);
        bool named = false;
        // Lines with the general message are left out, so the archive name has to come from a
        // separate line.
        for (const std::string& line : log.lines())
            if (line.find("Failed to laod") == std::string::npos && line.find(file) != std::string::npos) named = true;
        EXPECT_TRUE(named) << "a second line names the archive";
        EXPECT_FALSE(stage());
        PanelFade& fade = *ui().panelFade;
        EXPECT_TRUE(fade.gameObject()->activeInHierarchy());
        EXPECT_FLOAT_EQ(fade.img->color.a, 1.0f) << "the screen stays black";
        EXPECT_FALSE(log.contains("OnStageInit Done"));
        // A failed load must leave the stored stage and coins as they were.
        EXPECT_EQ(Prefs::getInt("stage"), n);
        EXPECT_EQ(Prefs::getInt("coin"), 77);
    }
}

TEST_F(CycleTest, InsideTheEditorATestStageFileReplacesTheArchives) {
    createServices();
    {
        std::ofstream file(archives.file("mystage.json"));
        file << stageDocument("Handmade", {2, 0, 7});
    }
    // TearDown switches the editor flag off again.
    Device::setEditor(true);
    Settings::set("testStage", archives.file("mystage.json"));
    loadPlay();
    step(3);
    // Settings outlive the fixture and TearDown does not touch them, so the entry is put back
    // here, once the stage has been set up.
    Settings::set("testStage", "");
    EXPECT_EQ(stageMarker(), "Handmade") << "no archive exists, none is needed";
    // The 2 comes from the start position written into the file, not from the default, whose x is
    // 0.
    EXPECT_NEAR(player().transform().position().x, 2, 1e-3);
    EXPECT_EQ(ui().panelUI->textCurStageNumber->getText(), "1");
}

}  // namespace
}  // namespace cycle_test
