/*
 * Drives the primary and the fallback manager of rewarded videos against simulated ad services.
 * Both sit on one scene object, and each of their reward slots is bound to a recorder that notes
 * the slot and the thread it ran on. A test initialises the managers, runs frames so that the
 * requested ads arrive, shows a video, and runs more frames until it has ended and paid or been
 * closed early. The static instances are cleared around each test, because a manager created while
 * another is registered gets removed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/vendor/PlacementAds.h"
#include "engine/vendor/RewardedAd.h"
#include "engine/vendor/VideoOverlay.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "support/PlatformServices.h"

using namespace engine;
using game::PrimaryAds;
using game::SecondaryAds;

namespace {

struct AdsTest : ::testing::Test {
    void SetUp() override {
        // Must come before the components are added, or a leftover registration would make the new
        // ones count as duplicates.
        PrimaryAds::instance.reset();
        SecondaryAds::instance.reset();
        GameObject* o = scene.createObject("Ads");
        primary = o->addComponent<PrimaryAds>();
        secondary = o->addComponent<SecondaryAds>();
        // The game flow binds the seven rewards by index; here each records its slot.
        for (size_t i = 0; i < primary->rewardAdInfo.size(); ++i)
            primary->rewardAdInfo[i].rewardCallback = [this, i] {
                paid.push_back("primary" + std::to_string(i));
                threads.push_back(std::this_thread::get_id());
            };
        for (size_t i = 0; i < secondary->adInfo.size(); ++i)
            secondary->adInfo[i].cb = [this, i] {
                paid.push_back("secondary" + std::to_string(i));
                threads.push_back(std::this_thread::get_id());
            };
    }
    void TearDown() override {
        PrimaryAds::instance.reset();
        SecondaryAds::instance.reset();
    }
    // Each step is a sixtieth of a second, so 60 frames are one second of video.
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60);
    }
    void initBoth() {
        primary->init();
        secondary->init();
        // Requested ads are not ready when init returns. They become showable during these frames.
        frames(2);
    }
    // Counts requests to the primary's network only: it stands at 7 after initBoth, although the
    // fallback has seven slots of its own.
    uint64_t loads() const { return vendor::RewardedAdNetwork::instance().loadRequests(); }

    // Declared before the scene, so the services exist before any component and are destroyed only
    // after the scene.
    testing_support::PlatformServicesScope services;
    Scene scene;
    PrimaryAds* primary = nullptr;
    SecondaryAds* secondary = nullptr;
    std::vector<std::string> paid;
    std::vector<std::thread::id> threads;
};

using Paid = std::vector<std::string>;

// The game flow binds the rewards by position, so every row of both networks must sit at its place:
// in the components' own defaults and in the service templates the game really loads.
TEST_F(AdsTest, TheSevenSlotsAreInTheFixedOrder) {
    const char* names[] = {"reward_revive", "reward_weapon", "reward_attackup", "reward_defenseup",
                           "reward_revive_attack", "reward_revive_defense", "reward_xten"};
    const char* placements[] = {"Revive", "Weapon", "Attack", "Defense", "ReviveAttack", "ReviveDefense", "XTen"};
    // The typed flag adds the check of rewardType, made only for the templates, where "reward_"
    // plus the type must give the slot's name. SCOPED_TRACE tells in a failure which of the two
    // sources was being checked.
    auto check = [&](const PrimaryAds& p, const SecondaryAds& s, bool typed) {
        ASSERT_EQ(p.rewardAdInfo.size(), 7u);
        ASSERT_EQ(s.adInfo.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(p.rewardAdInfo[i]._name, names[i]) << i;
            EXPECT_EQ(s.adInfo[i].adName, placements[i]) << i;
            // The content names each row's reward: it is the reward of its slot.
            if (typed) EXPECT_EQ("reward_" + p.rewardAdInfo[i].rewardType, names[i]) << i;
        }
    };
    {
        SCOPED_TRACE("component defaults");
        check(*primary, *secondary, false);
    }
    SCOPED_TRACE("service templates");
    Scene other;
    // Cleared again so that the managers made from the templates can register instead of yielding
    // to the fixture's pair.
    PrimaryAds::instance.reset();
    SecondaryAds::instance.reset();
    std::string error;
    GameObject* p = TemplateStore::get("templates/services/primary_ads", &error);
    ASSERT_NE(p, nullptr) << error;
    GameObject* s = TemplateStore::get("templates/services/secondary_ads", &error);
    ASSERT_NE(s, nullptr) << error;
    auto* loadedPrimary = other.instantiate(*p)->getComponent<PrimaryAds>();
    auto* loadedSecondary = other.instantiate(*s)->getComponent<SecondaryAds>();
    ASSERT_TRUE(loadedPrimary && loadedSecondary);
    check(*loadedPrimary, *loadedSecondary, true);
}

TEST_F(AdsTest, AWatchedVideoPaysItsSlotOnceOnTheMainLoopAndReloadsIt) {
    initBoth();
    EXPECT_EQ(loads(), 7u);
    LogCapture log;
    ASSERT_TRUE(primary->showRewardAd("reward_xten"));
    EXPECT_EQ(primary->curAdName, "reward_xten");
    // 305 frames are a little over five seconds, enough for the video to play to its end and pay.
    frames(5 * 60 + 5);
    EXPECT_EQ(paid, Paid{"primary6"});
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    // A single space, not an empty string, means that no reward is outstanding.
    EXPECT_EQ(primary->curAdName, " ");
    EXPECT_TRUE(log.contains("보상 완료reward_xten"));
    // Seven loads from init plus one reload make 8. A second reload when the video closes would
    // make 9 and throw away an ad already requested.
    EXPECT_EQ(loads(), 8u) << "reloaded after the reward, not again at closing";
    frames(2);
    EXPECT_TRUE(primary->rewardAdInfo[6].rewardAd->isLoaded());

    // The name was put back to a space when the reward was paid, so this report matches no slot.
    primary->HandleUserEarnedReward({});  // a late second report of the same reward
    EXPECT_EQ(paid, Paid{"primary6"}) << "nothing is paid twice";
}

// These refusals differ from that of a slot whose ad is not loaded: they must not cost a load
// request.
TEST_F(AdsTest, UnknownNamesAndNoShowRefuseWithoutLoading) {
    initBoth();
    const uint64_t before = loads();
    EXPECT_FALSE(primary->showRewardAd("reward_unknown"));
    EXPECT_FALSE(primary->showRewardAd("Reward_Revive")) << "names are case-sensitive";
    primary->noShow = true;
    EXPECT_FALSE(primary->showRewardAd("reward_revive"));
    EXPECT_EQ(loads(), before);
    EXPECT_FALSE(vendor::VideoOverlay::instance().active());
}

// Only the second row has a loaded ad, so a search that went on past the first match would show
// it. The request must be refused and the first row reloaded instead.
TEST_F(AdsTest, ADuplicateNameUsesOnlyTheFirstSlot) {
    primary->rewardAdInfo = {game::RewardInfo{"dup", "", "", "", nullptr, nullptr},
                             game::RewardInfo{"dup", "", "unit/2", "", nullptr, nullptr}};
    primary->rewardAdInfo[1].rewardCallback = [this] { paid.push_back("second"); };
    primary->init();
    frames(2);
    ASSERT_FALSE(primary->rewardAdInfo[0].rewardAd->isLoaded()) << "an empty unit id never loads";
    // Kept to check by identity that the refused request leaves the second row's ad object in
    // place.
    auto secondAd = primary->rewardAdInfo[1].rewardAd;
    ASSERT_TRUE(secondAd->isLoaded());
    const uint64_t before = loads();
    EXPECT_FALSE(primary->showRewardAd("dup"));
    EXPECT_EQ(loads(), before + 1) << "the first slot is reloaded";
    EXPECT_EQ(primary->rewardAdInfo[1].rewardAd, secondAd) << "the second is not touched";
    EXPECT_TRUE(paid.empty());
}

// Requests are still counted although none can succeed, so the retry after a refusal shows up as
// one more load.
TEST_F(AdsTest, AnUnloadedSlotRefusesAndReloads) {
    Settings::set("ads", "never");
    services.restartServices();
    initBoth();
    const uint64_t before = loads();
    EXPECT_FALSE(primary->showRewardAd("reward_revive"));
    EXPECT_EQ(loads(), before + 1);
    EXPECT_FALSE(secondary->showAds("Revive")) << "the fallback has nothing either";
    frames(10);
    EXPECT_TRUE(paid.empty());
}

// Each video is closed after 60 frames, about one second into its play. The fallback then shows
// the same placement again and pays, so a skip must not leave it blocked.
TEST_F(AdsTest, SkippedVideosPayNothingOnEitherNetwork) {
    initBoth();
    ASSERT_TRUE(primary->showRewardAd("reward_revive"));
    frames(60);
    vendor::VideoOverlay::instance().close();
    frames(3);
    EXPECT_EQ(primary->curAdName, "reward_revive") << "closing without a reward leaves the name";
    ASSERT_TRUE(secondary->showAds("Weapon"));
    frames(60);
    vendor::VideoOverlay::instance().close();
    frames(3);
    EXPECT_TRUE(paid.empty());
    ASSERT_TRUE(secondary->showAds("Weapon"));
    frames(5 * 60 + 5);
    EXPECT_EQ(paid, Paid{"secondary1"});
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

// Reports results directly, without a video. Payment needs both a known placement and Finished,
// and it does not depend on init, whereas showing does.
TEST_F(AdsTest, TheFallbackPaysOnlyAFinishedKnownPlacement) {
    secondary->onPlacementFinish("Nope", vendor::ShowResult::Finished);
    secondary->onPlacementFinish("XTen", vendor::ShowResult::Failed);
    secondary->onPlacementFinish("XTen", vendor::ShowResult::Skipped);
    EXPECT_TRUE(paid.empty());
    secondary->onPlacementFinish("XTen", vendor::ShowResult::Finished);
    EXPECT_EQ(paid, Paid{"secondary6"});
    EXPECT_FALSE(secondary->showAds("XTen")) << "not before init";
}

// No frames are run: the unit id is settled within init, before any ad has arrived.
TEST_F(AdsTest, TestModeLoadsTheTestUnitInEverySlot) {
    primary->isTest = true;
    primary->init();
    for (const auto& ri : primary->rewardAdInfo) EXPECT_EQ(ri.rewardAd->unitId(), PrimaryAds::rewardANDTest);
}

// A second init would double the loads to 14. A second manager loses its whole scene object within
// a frame, not just the component, while the first is kept across scene loads.
TEST_F(AdsTest, InitRunsOnceAndTheFirstManagersSurvive) {
    primary->init();
    primary->init();
    EXPECT_EQ(loads(), 7u);
    GameObject* copy = scene.createObject("Ads2");
    copy->addComponent<PrimaryAds>();
    copy->addComponent<SecondaryAds>();
    frames(1);
    EXPECT_EQ(PrimaryAds::instance.get(), primary);
    EXPECT_EQ(SecondaryAds::instance.get(), secondary);
    EXPECT_EQ(scene.find("Ads2"), nullptr);
    EXPECT_TRUE(scene.isPersistent(primary->gameObject()));
}

}  // namespace
