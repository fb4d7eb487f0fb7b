/*
 * Signs the player in anonymously and sends gameplay events, thinning them by stage number or by
 * stored counters. Sign-in runs as a chain of callbacks: start() asks for the dependency check,
 * its answer leads to InitializeAuth(), and that subscribes to state changes and handles the
 * current state at once. The counter methods share one stored record, which each of them loads,
 * changes and saves whole.
 */
#include "services/GxAnalytics.h"

#include "engine/core/Log.h"
#include "engine/vendor/VendorPump.h"
#include "services/SecureDataManager.h"

namespace game {

KNOCKOUT_COMPONENT(GxAnalytics);

namespace {
using engine::vendor::DependencyStatus;
std::string stageValue(int n) { return "stage" + std::to_string(n); }
}  // namespace

void GxAnalytics::start() {
    // A later copy is not the kept instance, so it must not start a second check and sign-in.
    if (instance.get() != this) return;
    engine::vendor::VendorPump::ensure(*scene());
    auth = &engine::vendor::AuthService::defaultInstance();
    engine::Ref<GxAnalytics> self = this;
    // The answer may come after this component has gone, so the callback holds a Ref and tests it
    // first.
    engine::vendor::AnalyticsService::instance().checkAndFixDependencies([self](DependencyStatus status) {
        if (self) self->onDependencies(status);
    });
}

void GxAnalytics::onDestroy() {
    // A token of 0 means no subscription is held.
    if (auth && stateToken_) auth->unsubscribeStateChanged(stateToken_);
    stateToken_ = 0;
}

void GxAnalytics::onDependencies(DependencyStatus status) {
    dependencyStatus = status;
    if (status != DependencyStatus::Available) {
        engine::logError("Could not resolve all analytics dependencies: {}", engine::vendor::dependencyStatusName(status));
        return;
    }
    InitializeAuth();
}

void GxAnalytics::InitializeAuth() {
    engine::debugLog("Setting up analytics sign-in");
    auth = &engine::vendor::AuthService::defaultInstance();
    engine::Ref<GxAnalytics> self = this;
    // Drops an earlier subscription first, so running this again leaves one handler instead of
    // two.
    if (stateToken_) auth->unsubscribeStateChanged(stateToken_);
    stateToken_ = auth->subscribeStateChanged([self] {
        if (self) self->AuthStateChanged();
    });
    // Called directly because the subscription reports changes, and the state at this moment has
    // to be handled too.
    AuthStateChanged();
}

void GxAnalytics::AuthStateChanged() {
    if (!auth) return;
    const std::optional<engine::vendor::AuthUser> cur = auth->currentUser();
    // With nobody signed in at start, both optionals are empty and compare equal, which is what
    // starts the anonymous sign-in.
    if (cur == user) {
        clickLogin();
    } else if (!cur) {
        // The anonymous id identifies the player: debug level only.
        if (user) engine::logLine(engine::LogLevel::Debug, "Signed out" + user->userId);
        user.reset();
    } else {
        user = cur;
        engine::logLine(engine::LogLevel::Debug, "Signed in : <color='red'>" + user->userId + "</color>");
    }
}

void GxAnalytics::clickLogin() {
    if (!auth) return;
    engine::debugLog("[Auth] Sign Login");
    engine::Ref<GxAnalytics> self = this;
    auth->signInAnonymously([self](const engine::vendor::SignInResult& result) {
        if (result.cancelled) {
            engine::logError("Anonymous sign-in was cancelled.");
            return;
        }
        // A result without a user counts as a failure, which makes the uses of result.user below
        // valid.
        if (result.faulted || !result.user) {
            engine::logError("Anonymous sign-in failed: {}", result.error);
            return;
        }
        if (self) self->user = result.user;
        engine::logLine(engine::LogLevel::Debug,
                        "User signed in successfully: " + result.user->displayName + " (" + result.user->userId + ")");
    });
}

void GxAnalytics::clickLogout() {
    engine::debugLog("[Auth] Sign Logout");
    if (auth) auth->signOut();
}

void GxAnalytics::logEvent(const std::string& eventName, const std::string& paramName, const std::string& paramValue) {
    engine::vendor::AnalyticsService::instance().logEvent(eventName, paramName, paramValue);
}

EventConditions GxAnalytics::loadEventCondition() {
    // Nothing is cached here: each call reads the stored record, so a caller must save its change
    // before another counter method loads.
    return SecureDataManager<EventConditions>(eventConditionKey).Get();
}

void GxAnalytics::saveEventCondition(const EventConditions& newData) {
    SecureDataManager<EventConditions>(eventConditionKey).Save(newData);
}

void GxAnalytics::Korvane_die_stage(int curStage) {
    if (curStage <= 10) logEvent("Stage", "die_", stageValue(curStage));
}

void GxAnalytics::Korvane_clear_stage(int curStage) {
    // Stages 1 to 10 are sent, then each tenth one: 7 and 20 are sent, 14 is not.
    if (curStage <= 10 || curStage % 10 == 0) logEvent("Stage", "clear_", stageValue(curStage));
}

void GxAnalytics::Korvane_clear_stage_next(int curStage) {
    // Uses the same event and parameter names as the clear itself; only the suffix differs, as in
    // "stage3_next".
    if (curStage <= 10) logEvent("Stage", "clear_", stageValue(curStage) + "_next");
}

void GxAnalytics::Korvane_costume_change() {
    EventConditions ec = loadEventCondition();
    const int n = ++ec.skinChangeCount;
    // Saved before the event is chosen, so changes that send nothing still count.
    saveEventCondition(ec);
    // Changes 1, 3 and 5 are sent with their number, 2, 4 and 6 to 9 send nothing, and from the
    // tenth on each one sends "change_10over".
    if (n >= 10)
        logEvent("Skin", "costume_", "change_10over");
    else if (n == 1 || n == 3 || n == 5)
        logEvent("Skin", "costume_", "change_" + std::to_string(n));
}

void GxAnalytics::Korvane_weapon_change() {
    EventConditions ec = loadEventCondition();
    const int n = ++ec.weaponChangeCount;
    saveEventCondition(ec);
    if (n >= 10)
        logEvent("Skin", "weapon_", "change_10over");
    else if (n == 1 || n == 3 || n == 5)
        logEvent("Skin", "weapon_", "change_" + std::to_string(n));
}

void GxAnalytics::Korvane_rank_button() {
    EventConditions ec = loadEventCondition();
    const int n = ++ec.leaderboardClickCount;
    saveEventCondition(ec);
    // Unlike the skin and weapon events, clicks from the tenth on carry the exact count, so the
    // twelfth sends "button_12".
    if (n >= 10 || n == 1 || n == 5) logEvent("Rank", "rank_", "button_" + std::to_string(n));
}

void GxAnalytics::reportAdCounter(const std::string& parameter, int count, int curStage) {
    const std::string n = std::to_string(curStage);
    // No event is sent for a counter that has not moved since the last report.
    if (count <= 0) return;
    // The suffix is the upper end of a range: a count of 3 falls in 2 to 5 and ends in "_5", 6 to
    // 10 ends in "_10", and 21 or more in "_20over".
    if (count == 1)
        logEvent("Stage", parameter, "stage" + n + "_1");
    else if (count <= 5)
        logEvent("Stage", parameter, "stage_" + n + "_5");
    else if (count <= 10)
        logEvent("Stage", parameter, "stage_" + n + "_10");
    else if (count <= 20)
        logEvent("Stage", parameter, "stage_" + n + "_20");
    else
        logEvent("Stage", parameter, "stage_" + n + "_20over");
}

void GxAnalytics::Korvane_ad(int curStage) {
    // Outside stages 2 to 20 the stored counts are neither sent nor reset.
    if (curStage < 2 || curStage > 20) return;
    EventConditions ec = loadEventCondition();
    reportAdCounter("attackad_", ec.attackAdCount, curStage);
    reportAdCounter("defensead_", ec.defenseAdCount, curStage);
    // Both counters restart after a report, so the next one covers only what was added since.
    ec.attackAdCount = 0;
    ec.defenseAdCount = 0;
    saveEventCondition(ec);
}

}  // namespace game
