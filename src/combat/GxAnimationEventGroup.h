#pragma once
// A fighter's event tables: one per attack set, indexed like the fighter's curAttackIndex, and a
// common table for events tied to no attack set (the wall impact "coll").
#include <vector>

#include "combat/GxAnimationEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class GxAnimationEventGroup : public engine::Component {
public:
    std::vector<engine::Ref<GxAnimationEvent>> attackEvent;
    engine::Ref<GxAnimationEvent> commonEvent;

    static void reflect(engine::Reflector<GxAnimationEventGroup>& r) {
        r.field("attackEvent", &GxAnimationEventGroup::attackEvent).field("commonEvent", &GxAnimationEventGroup::commonEvent);
    }

    // attackEvent[index]; null (logged once) outside the list.
    GxAnimationEvent* getAttackAniEvent(int index) const;
    GxAnimationEvent* getCommonAniEvent() const { return commonEvent.get(); }
};

}  // namespace game
