/*
 * Builds five service templates in one scene and checks, through each service's static instance,
 * that the fixed data in the templates has arrived.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "services/GxAnalytics.h"
#include "services/GxLeaderboard.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "support/PlatformServices.h"
#include "ui/GxLocalization.h"

using namespace engine;

namespace {

TEST(ServiceTemplates, EveryServiceTemplateBuildsWithTheFixedSlots) {
    testing_support::PlatformServicesScope services;
    // The instances are static and outlive a test. Clearing them first means that a set instance
    // further down comes from the templates built here, and clearing them at the end leaves none
    // to later tests.
    game::PrimaryAds::instance.reset();
    game::SecondaryAds::instance.reset();
    game::GxAnalytics::instance.reset();
    game::GxLeaderboard::instance.reset();
    game::GxLocalization::instance.reset();
    Scene scene;
    for (const char* name : {"primary_ads", "secondary_ads", "analytics", "localization", "leaderboard"}) {
        std::string error;
        GameObject* proto = TemplateStore::get(std::string("templates/services/") + name, &error);
        ASSERT_NE(proto, nullptr) << name << ": " << error;
        scene.instantiate(*proto);
    }
    ASSERT_TRUE(game::PrimaryAds::instance);
    // Slots are addressed by position, so their order in the template matters: index 4 of the 7
    // reward slots must be the attack revive.
    EXPECT_EQ(game::PrimaryAds::instance->rewardAdInfo.size(), 7u);
    EXPECT_EQ(game::PrimaryAds::instance->rewardAdInfo[4]._name, "reward_revive_attack");
    ASSERT_TRUE(game::SecondaryAds::instance);
    EXPECT_EQ(game::SecondaryAds::instance->adInfo[6].adName, "XTen");
    ASSERT_TRUE(game::GxLeaderboard::instance);
    EXPECT_EQ(game::GxLeaderboard::instance->getBoard("timeattack")->getID(), "board.timeattack");
    ASSERT_TRUE(game::GxLocalization::instance);
    EXPECT_EQ(game::GxLocalization::instance->getLangTypeID(game::SystemLanguage::Korean), "ko");
    ASSERT_TRUE(game::GxAnalytics::instance);
    // The casts give two unrelated service types one common pointer type, which the braced list
    // needs.
    for (auto* ref : {static_cast<Component*>(game::PrimaryAds::instance.get()),
                      static_cast<Component*>(game::GxLocalization::instance.get())})
        EXPECT_TRUE(scene.isPersistent(ref->gameObject()));
    game::PrimaryAds::instance.reset();
    game::SecondaryAds::instance.reset();
    game::GxAnalytics::instance.reset();
    game::GxLeaderboard::instance.reset();
    game::GxLocalization::instance.reset();
}

}  // namespace
