#pragma once
// Gameplay events to the analytics service, the persistent event counters, and the anonymous
// sign-in at start-up. A persistent singleton, reached as GxAnalytics::instance.
//
// Every event has one name, one parameter name and one string value:
//   GxAnalytics::instance->logEvent("Ad", "ad_", "weapon");
// Stage events are thinned to the first ten stages; the counter events keep their counts in
// EventConditions under the encrypted entry "eventcondition".
#include <optional>
#include <string>

#include "engine/vendor/AnalyticsService.h"
#include "engine/vendor/AuthService.h"
#include "flow/GxSingleton.h"
#include "services/EventConditions.h"

namespace game {

class GxAnalytics : public GxSingletonDontDestroy<GxAnalytics> {
public:
    static inline const std::string eventConditionKey = "eventcondition";

    engine::vendor::AuthService* auth = nullptr;
    engine::vendor::DependencyStatus dependencyStatus = engine::vendor::DependencyStatus::UnavailableOther;
    std::optional<engine::vendor::AuthUser> user;

    static void reflect(engine::Reflector<GxAnalytics>&) {}

    void start() override;
    void onDestroy() override;

    void logEvent(const std::string& eventName, const std::string& paramName, const std::string& paramValue);
    EventConditions loadEventCondition();
    void saveEventCondition(const EventConditions& newData);

    void Korvane_die_stage(int curStage);
    void Korvane_clear_stage(int curStage);
    void Korvane_clear_stage_next(int curStage);
    void Korvane_costume_change();
    void Korvane_weapon_change();
    void Korvane_rank_button();
    void Korvane_ad(int curStage);

    void clickLogin();
    void clickLogout();

    // The sign-in state handler (subscribed to the service's state changes).
    void AuthStateChanged();

private:
    void onDependencies(engine::vendor::DependencyStatus status);
    void InitializeAuth();
    void reportAdCounter(const std::string& parameter, int count, int curStage);

    int stateToken_ = 0;
};

}  // namespace game
