#pragma once
// The analytics counters that persist across starts (GxAnalytics), kept encrypted under the key
// "eventcondition" by SecureDataManager<EventConditions>.
#include "engine/scene/Registry.h"

namespace game {

struct EventConditions {
    static constexpr const char* kRecordName = "EventConditions";

    int skinChangeCount = 0;
    int weaponChangeCount = 0;
    int leaderboardClickCount = 0;
    int attackAdCount = 0;
    int defenseAdCount = 0;

    static void reflect(engine::Reflector<EventConditions>& r) {
        r.field("skinChangeCount", &EventConditions::skinChangeCount)
            .field("weaponChangeCount", &EventConditions::weaponChangeCount)
            .field("leaderboardClickCount", &EventConditions::leaderboardClickCount)
            .field("attackAdCount", &EventConditions::attackAdCount)
            .field("defenseAdCount", &EventConditions::defenseAdCount);
    }

    friend bool operator==(const EventConditions&, const EventConditions&) = default;
};

}  // namespace game
