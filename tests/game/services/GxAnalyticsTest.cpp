/*
 * Checks which gameplay actions become analytics events, how their counters are stored, and how
 * the service starts up. Event calls go through one component to a simulated analytics service,
 * whose stored events are compared as text, mostly as whole lists in order. Counters live in an
 * EventConditions record that is saved and loaded as a unit. The sign-in runs over several frames:
 * a dependency check comes first, and only its success leads to an anonymous sign-in. Events need
 * neither of the two.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/vendor/AnalyticsService.h"
#include "engine/vendor/AuthService.h"
#include "services/GxAnalytics.h"
#include "services/SecurePlayerPrefs.h"
#include "support/PlatformServices.h"

using namespace engine;
using game::EventConditions;
using game::GxAnalytics;

namespace {

struct GxAnalyticsTest : ::testing::Test {
    void SetUp() override {
        GxAnalytics::instance.reset();
        game::SecurePlayerPrefs::reloadKey();
        analytics = scene.createObject("Analytics")->addComponent<GxAnalytics>();
    }
    void TearDown() override { GxAnalytics::instance.reset(); }

    // Every stored event as "name|parameter|value".
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& e : vendor::AnalyticsService::instance().events())
            out.push_back(e.name + "|" + e.parameter + "|" + e.value);
        return out;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60);
    }

    testing_support::PlatformServicesScope services;
    Scene scene;
    GxAnalytics* analytics = nullptr;
};

using Sent = std::vector<std::string>;

// Of the clears, 11 and 21 are dropped while 20 and 30 still go out, so past the tenth stage only
// round tens are sent. Deaths and moves to the next stage have no such exception: 11 is dropped
// for both.
TEST_F(GxAnalyticsTest, StageEventsAreThinnedToTheFirstTenStages) {
    for (int n : {1, 10, 11, 20, 21, 30}) analytics->Korvane_clear_stage(n);
    for (int n : {3, 10, 11}) analytics->Korvane_die_stage(n);
    for (int n : {10, 11}) analytics->Korvane_clear_stage_next(n);
    EXPECT_EQ(sent(), (Sent{"Stage|clear_|stage1", "Stage|clear_|stage10", "Stage|clear_|stage20",
                            "Stage|clear_|stage30", "Stage|die_|stage3", "Stage|die_|stage10",
                            "Stage|clear_|stage10_next"}));
}

// Twelve changes send at 1, 3 and 5, then at each of 10, 11 and 12 with the same "10over" value.
// Changes that send nothing are counted too, so the stored total is 12.
TEST_F(GxAnalyticsTest, ChangeCountersSendTheirMilestonesAndPersist) {
    for (int i = 0; i < 12; ++i) analytics->Korvane_costume_change();
    for (int i = 0; i < 3; ++i) analytics->Korvane_weapon_change();
    EXPECT_EQ(sent(), (Sent{"Skin|costume_|change_1", "Skin|costume_|change_3", "Skin|costume_|change_5",
                            "Skin|costume_|change_10over", "Skin|costume_|change_10over",
                            "Skin|costume_|change_10over", "Skin|weapon_|change_1", "Skin|weapon_|change_3"}));
    const EventConditions stored = analytics->loadEventCondition();
    EXPECT_EQ(stored.skinChangeCount, 12);
    EXPECT_EQ(stored.weaponChangeCount, 3);
}

// Here the third use is silent, and from the tenth on the real number is sent, unlike the shared
// "10over" of the change counters.
TEST_F(GxAnalyticsTest, RankButtonSendsFirstFifthAndEveryUseFromTheTenth) {
    for (int i = 0; i < 12; ++i) analytics->Korvane_rank_button();
    EXPECT_EQ(sent(), (Sent{"Rank|rank_|button_1", "Rank|rank_|button_5", "Rank|rank_|button_10",
                            "Rank|rank_|button_11", "Rank|rank_|button_12"}));
}

// A count of 1 is sent exactly, as "stage4_1", while a count of 3 falls into the band up to 5 and
// gives "stage_4_5". The two forms place the underscores differently. A report clears both
// counters.
TEST_F(GxAnalyticsTest, AdCountersAreReportedAndResetOnlyWithinStagesTwoToTwenty) {
    EventConditions ec;
    ec.attackAdCount = 1;
    ec.defenseAdCount = 3;
    analytics->saveEventCondition(ec);
    analytics->Korvane_ad(4);
    EXPECT_EQ(sent(), (Sent{"Stage|attackad_|stage4_1", "Stage|defensead_|stage_4_5"}));
    EXPECT_EQ(analytics->loadEventCondition(), EventConditions{});

    ec = EventConditions{};
    ec.attackAdCount = 2;
    analytics->saveEventCondition(ec);
    analytics->Korvane_ad(1);
    analytics->Korvane_ad(21);
    EXPECT_EQ(sent().size(), 2u) << "outside 2..20 nothing is sent";
    ec = analytics->loadEventCondition();
    EXPECT_EQ(ec.attackAdCount, 2) << "and nothing is reset";
    // The 2 left over from the ignored stages plus 5 make 7, which falls into the band up to 10.
    // Stage 20 itself still reports.
    ec.attackAdCount += 5;
    analytics->saveEventCondition(ec);
    analytics->Korvane_ad(20);
    EXPECT_EQ(sent().back(), "Stage|attackad_|stage_20_10") << "the counts add up until the next report";
}

// Walks both edges of each band: 1 alone, 2 to 5, 6 to 10, 11 to 20, and 21 or more. The counts 0
// and -1 must send nothing.
TEST_F(GxAnalyticsTest, AdCounterBands) {
    struct Case {
        int count;
        const char* value;
    };
    for (const Case& c : {Case{0, ""}, Case{-1, ""}, Case{1, "stage7_1"}, Case{2, "stage_7_5"}, Case{5, "stage_7_5"},
                          Case{6, "stage_7_10"}, Case{10, "stage_7_10"}, Case{11, "stage_7_20"},
                          Case{20, "stage_7_20"}, Case{21, "stage_7_20over"}}) {
        // The history grows with each round, so only the events added after this point are
        // compared.
        const size_t before = sent().size();
        EventConditions ec;
        ec.defenseAdCount = c.count;
        analytics->saveEventCondition(ec);
        analytics->Korvane_ad(7);
        const Sent all = sent();
        const Sent got(all.begin() + static_cast<long>(before), all.end());
        if (*c.value == 0)
            EXPECT_TRUE(got.empty()) << c.count;
        else
            EXPECT_EQ(got, Sent{std::string("Stage|defensead_|") + c.value}) << c.count;
        analytics->saveEventCondition(EventConditions{});
    }
}

// The check, the sign-in and the resulting user arrive in successive frames, and four are enough
// for all of them.
TEST_F(GxAnalyticsTest, StartChecksDependenciesThenSignsInAnonymouslyOnce) {
    LogCapture log;
    frames(4);
    EXPECT_EQ(analytics->dependencyStatus, vendor::DependencyStatus::Available);
    ASSERT_TRUE(analytics->user);
    // Copied now because logging out clears the user, while the sign-out line still has to be
    // matched against this id.
    const std::string id = analytics->user->userId;
    EXPECT_TRUE(log.contains("[Auth] Sign Login"));
    EXPECT_EQ(log.count("Signed in : <color='red'>" + id + "</color>"), 1u);
    EXPECT_EQ(log.count("User signed in successfully:  (" + id + ")"), 1u);

    EXPECT_EQ(vendor::AuthService::defaultInstance().signInAttempts(), 1u);
    // The sign-in changes the user state, and reacting to that change must not start another
    // attempt. Ten more frames would reveal such a loop.
    frames(10);
    EXPECT_EQ(vendor::AuthService::defaultInstance().signInAttempts(), 1u) << "no sign-in loop";

    analytics->clickLogout();
    frames(2);
    EXPECT_TRUE(log.contains("[Auth] Sign Logout"));
    EXPECT_TRUE(log.contains("Signed out" + id));
    EXPECT_FALSE(analytics->user);
}

// The test above finds the id in the captured log lines. Here the real error stream is read at
// Info level, so lines carrying the id must stay below that level.
TEST_F(GxAnalyticsTest, TheAnonymousIdNeverReachesTheLogAtInfoLevel) {
    setLogLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    frames(4);
    const std::string id = analytics->user ? analytics->user->userId : "";
    analytics->clickLogout();
    frames(2);
    // Ends the capture before any assertion can leave the test. The id is then checked for
    // content, since searching for an empty string would always succeed.
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(id.empty());
    EXPECT_NE(shown.find("[Auth] Sign Logout"), std::string::npos) << "the log is captured";
    EXPECT_EQ(shown.find(id), std::string::npos) << shown;
}

TEST_F(GxAnalyticsTest, AFailedDependencyCheckOnlyLogsAndEventsStillGo) {
    // Set before the first frame, because the dependency check begins only once frames run.
    Settings::set("analytics-deps", "missing");
    LogCapture log;
    frames(3);
    EXPECT_EQ(analytics->dependencyStatus, vendor::DependencyStatus::UnavilableMissing);
    EXPECT_TRUE(log.contains("UnavilableMissing"));
    EXPECT_FALSE(log.contains("[Auth] Sign Login"));
    analytics->logEvent("Play", "retry_", "button");
    EXPECT_EQ(sent(), Sent{"Play|retry_|button"});
}

// The first attempt is the automatic one made at start-up and ends as cancelled. The second is
// started by hand after the setting has changed, so both outcomes are seen in one test.
TEST_F(GxAnalyticsTest, CancelledAndFailedSignInsWriteErrorLines) {
    Settings::set("analytics-signin", "cancel");
    LogCapture log;
    frames(3);
    EXPECT_TRUE(log.contains("cancelled"));
    EXPECT_FALSE(analytics->user);
    Settings::set("analytics-signin", "fail");
    analytics->clickLogin();
    frames(2);
    EXPECT_TRUE(log.contains("Anonymous sign-in failed"));
    EXPECT_FALSE(analytics->user);
}

// The later component gives way and its object disappears within a frame, so the user and the
// sign-in state stay with the first one.
TEST_F(GxAnalyticsTest, TheFirstServiceWinsAndSurvivesSceneLoads) {
    GameObject* second = scene.createObject("Analytics2");
    second->addComponent<GxAnalytics>();
    frames(1);
    EXPECT_EQ(GxAnalytics::instance.get(), analytics);
    EXPECT_TRUE(scene.isPersistent(analytics->gameObject()));
    EXPECT_EQ(scene.find("Analytics2"), nullptr);
}

}  // namespace
