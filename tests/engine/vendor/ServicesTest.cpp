/*
 * Checks the score, analytics and sign-in services through their shared instances, with settings
 * choosing outcomes such as a failed sign-in. Requests that take a callback are answered when the
 * main loop is pumped, so the tests make their calls, pump, and then look at the answers. Scores
 * are accepted only after a sign-in, while events and the signed-in user are also read back from
 * the data folder.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/vendor/AnalyticsService.h"
#include "engine/vendor/AuthService.h"
#include "engine/vendor/GamesService.h"
#include "support/PlatformServices.h"

using namespace engine;
using namespace engine::vendor;
using testing_support::PlatformServicesScope;

namespace {

TEST(GamesService, SignInThenScoresAreStoredAndSummarisedPerBoard) {
    PlatformServicesScope services;
    // Boards named in this setting rank the lowest score best. board.level is not named, so there
    // the highest wins.
    Settings::set("games-ascending-boards", "board.time");
    auto& games = GamesService::instance();
    std::vector<bool> answers;
    // A score sent before the sign-in is answered with false, not dropped silently, and it is not
    // stored: the board later counts 3 posts, for 3, 9 and 4, without this 5.
    games.reportScore(5, "board.level", [&](bool ok) { answers.push_back(ok); });
    PlatformServicesScope::pump();
    EXPECT_EQ(answers, std::vector<bool>{false}) << "not signed in";

    std::vector<std::string> signIns;
    games.authenticate([&](bool ok, const std::string&) { signIns.push_back(ok ? "ok" : "fail"); });
    games.authenticate([&](bool ok, const std::string&) { signIns.push_back(ok ? "ok2" : "fail2"); });
    // Both callers still get an answer, in the order they asked, from the one attempt.
    EXPECT_EQ(games.signInAttempts(), 1u) << "a second call waits for the first";
    PlatformServicesScope::pump();
    EXPECT_EQ(signIns, (std::vector<std::string>{"ok", "ok2"}));
    ASSERT_TRUE(games.isAuthenticated());

    for (int64_t s : {3, 9, 4}) games.reportScore(s, "board.level", [&](bool ok) { answers.push_back(ok); });
    for (int64_t s : {51000, 48000}) games.reportScore(s, "board.time", [&](bool ok) { answers.push_back(ok); });
    // An empty board name is refused even when signed in. It gives the last false in the answers
    // and adds no third board.
    games.reportScore(1, "", [&](bool ok) { answers.push_back(ok); });
    PlatformServicesScope::pump();
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true, true, true, true, false}));

    const auto boards = games.boards();
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].boardId, "board.level");
    EXPECT_EQ(boards[0].best, 9);
    EXPECT_EQ(boards[0].posts, 3);
    EXPECT_EQ(boards[1].best, 48000) << "times keep the lowest";
    // The newest post comes first: 48000 was the last one accepted, and the refused post after it
    // does not appear.
    const auto recent = games.recentPosts(2);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].score, 48000);

    games.showLeaderboardUI();
    EXPECT_TRUE(games.screenOpen());
    EXPECT_EQ(games.screenLines()[1], "board.level: best 9 (3 posts)");
}

TEST(GamesService, AFailedSignInLeavesThePlayerSignedOut) {
    PlatformServicesScope services;
    Settings::set("games-signin", "fail");
    auto& games = GamesService::instance();
    // Starts as true, so a false afterwards shows that the callback really ran.
    bool answer = true;
    games.authenticate([&](bool ok, const std::string&) { answer = ok; });
    PlatformServicesScope::pump();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(games.isAuthenticated());
    // Without a signed-in player the call opens nothing.
    games.showLeaderboardUI();
    EXPECT_FALSE(games.screenOpen());
}

TEST(AnalyticsService, EventsAreStoredInOrderAndPrintedAsJsonLines) {
    PlatformServicesScope services;
    auto& analytics = AnalyticsService::instance();
    analytics.logEvent("Stage", "clear_", "stage1");
    // The quote and bracket would end a value that was written into the SQL text; the value has to
    // come back unchanged.
    analytics.logEvent("Ad", "ad_", "x'); DROP TABLE events; --");
    analytics.logEvent("Skin", "costume_", "변경");
    const auto events = analytics.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].value, "stage1");
    EXPECT_EQ(events[1].value, "x'); DROP TABLE events; --") << "values are bound, never pasted into SQL";
    EXPECT_EQ(events[2].value, "변경");

    std::ostringstream out;
    // Printing is a static call that takes the folder, so it reads the stored events and not the
    // instance's memory. It returns how many it printed.
    EXPECT_EQ(AnalyticsService::printEvents(out, services.dir.str()), 3u);
    std::istringstream lines(out.str());
    std::string first;
    std::getline(lines, first);
    // rfind with position 0 tests just the start of the line. The expected text stops at the
    // opening quote of the time, which differs from run to run.
    EXPECT_EQ(first.rfind(R"({"id":1,"event":"Stage","parameter":"clear_","value":"stage1","at":")", 0), 0u) << first;

    std::ostringstream none;
    // A folder without stored events prints nothing and counts 0; it is not an error.
    testing_support::TempDir empty;
    EXPECT_EQ(AnalyticsService::printEvents(none, empty.str()), 0u);
}

TEST(AnalyticsService, TheDependencyCheckAnswersOnTheMainLoopAsConfigured) {
    PlatformServicesScope services;
    std::vector<DependencyStatus> answers;
    AnalyticsService::instance().checkAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
    // Changed after the first request but before the pump. The first answer is still Available, so
    // the outcome is settled when the request is made, and only its delivery waits for the main
    // loop.
    Settings::set("analytics-deps", "missing");
    AnalyticsService::instance().checkAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
    EXPECT_TRUE(answers.empty());
    PlatformServicesScope::pump();
    EXPECT_EQ(answers, (std::vector<DependencyStatus>{DependencyStatus::Available, DependencyStatus::UnavilableMissing}));
}

TEST(AuthService, AnonymousSignInIsKeptAcrossStartsAndNotRepeated) {
    PlatformServicesScope services;
    auto& auth = AuthService::defaultInstance();
    EXPECT_FALSE(auth.currentUser());
    int changes = 0;
    auth.subscribeStateChanged([&] { ++changes; });
    std::optional<SignInResult> result;
    auth.signInAnonymously([&](const SignInResult& r) { result = r; });
    PlatformServicesScope::pump();
    ASSERT_TRUE(result && result->user);
    EXPECT_EQ(changes, 1);
    const std::string id = result->user->userId;
    EXPECT_EQ(id.size(), 28u);
    EXPECT_EQ(auth.currentUser()->userId, id);

    // A repeated sign-in still answers its caller, with the same user, but must not make a new id
    // or notify the subscribers.
    auth.signInAnonymously([&](const SignInResult& r) { result = r; });
    PlatformServicesScope::pump();
    EXPECT_EQ(result->user->userId, id);
    EXPECT_EQ(changes, 1) << "already signed in: no state change";

    auth.reset();  // a new start of the app with the same data folder
    ASSERT_TRUE(auth.currentUser());
    EXPECT_EQ(auth.currentUser()->userId, id);
    // The pump lets the sign-out finish before reset, which reads the stored state again. A
    // sign-out kept just in memory would bring the old user back there.
    auth.signOut();
    PlatformServicesScope::pump();
    EXPECT_FALSE(auth.currentUser());
    auth.reset();
    EXPECT_FALSE(auth.currentUser()) << "signing out is stored too";
}

TEST(AuthService, CancelledAndFailedSignInsReportWithoutAUser) {
    PlatformServicesScope services;
    auto& auth = AuthService::defaultInstance();
    std::vector<SignInResult> results;
    Settings::set("analytics-signin", "cancel");
    auth.signInAnonymously([&](const SignInResult& r) { results.push_back(r); });
    // The setting changes between two requests that are both still waiting, and each keeps the
    // outcome it was made with: the first is cancelled, the second faulted.
    Settings::set("analytics-signin", "fail");
    auth.signInAnonymously([&](const SignInResult& r) { results.push_back(r); });
    PlatformServicesScope::pump();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_TRUE(results[1].faulted);
    EXPECT_FALSE(results[1].error.empty());
    EXPECT_FALSE(auth.currentUser());
}

}  // namespace
