#pragma once
// Event tables: what an attack animation does at its hit frames. An event name and an index select
// one entry listing attack objects to create (with their damage), effects to place, sounds, camera
// feedback and a vibration. Designers author the tables on the fighter templates.
#include <string>
#include <vector>

#include "combat/Damage.h"
#include "engine/animation/AnimationClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"
#include "feedback/VibManager.h"

namespace game {

class Character;
class Stats;
class AddedPower;

struct ObjInfo {
    engine::Ref<engine::GameObject> obj;     // effect template
    engine::Ref<engine::GameObject> objPos;  // where it is placed
    float yLimit = 0;                        // lowest height of the placed copy
    bool isChild = false;                    // the copy follows objPos

    static void reflect(engine::Reflector<ObjInfo>& r) {
        r.field("obj", &ObjInfo::obj).field("objPos", &ObjInfo::objPos).field("yLimit", &ObjInfo::yLimit).field("isChild", &ObjInfo::isChild);
    }
};

struct GxEventInfo {
    std::vector<DamageInfo> damageInfo;
    std::vector<ObjInfo> objInfo;
    std::vector<SoundInfo> soundInfo;
    bool isCamShake = false;
    bool isZoomIn = false;
    VibType vibType = VibType::None;

    static void reflect(engine::Reflector<GxEventInfo>& r) {
        r.field("damageInfo", &GxEventInfo::damageInfo)
            .field("objInfo", &GxEventInfo::objInfo)
            .field("soundInfo", &GxEventInfo::soundInfo)
            .field("isCamShake", &GxEventInfo::isCamShake)
            .field("isZoomIn", &GxEventInfo::isZoomIn)
            .field("vibType", &GxEventInfo::vibType);
    }
};

struct GxAnimationEventInfo {
    std::string eventName;
    std::vector<GxEventInfo> aniEvent;  // indexed by the event's integer

    static void reflect(engine::Reflector<GxAnimationEventInfo>& r) {
        r.field("eventName", &GxAnimationEventInfo::eventName).field("aniEvent", &GxAnimationEventInfo::aniEvent);
    }
};

class GxAnimationEvent : public engine::Component {
public:
    static constexpr int kMaxWays = 3;
    static constexpr float kWayAngle = 20.0f;

    engine::Ref<Character> master;
    engine::Ref<Stats> stats;
    engine::Ref<AddedPower> comboPower;
    std::string id;
    std::vector<GxAnimationEventInfo> aniEventInfo;

    static void reflect(engine::Reflector<GxAnimationEvent>& r);

    void awake() override;

    void animationEventFromAnimator(const engine::AnimationEvent& event);
    void animationEvent(const std::string& eventName, int eventIndex);

    // The direction of attack object k of a fan: `eyeDir` turned about the vertical axis by 0, -20
    // or +20 degrees for k = 0, 1, 2.
    static engine::Vector3 wayDirection(const engine::Vector3& eyeDir, int k);
    // The damage of one DamageInfo with the attacker's stats: skillPower x power x (1 + combo), then
    // x (1 + criticalDam) when the draw is below the critical chance (strictly).
    static Damage makeDamage(const DamageInfo& d, float power, float combo, float critical, float criticalDam,
                             float draw);

private:
    const GxEventInfo* findEntry(const std::string& eventName, int eventIndex) const;
    void createAttacks(const DamageInfo& d);
    void placeEffect(const ObjInfo& o);
    engine::Vector3 facing() const;
    engine::Vector3 masterPosition() const;
};

}  // namespace game
