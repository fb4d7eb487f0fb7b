#pragma once
// Plays one of the three icon animations on its object's animator: "fight" for type 0, "blade" for
// 1, "shoot" for 2; any other type plays nothing.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class IconAniControl : public engine::Component {
public:
    int type = 0;

    // In templates the field is "iconType": "type" names the component there.
    static void reflect(engine::Reflector<IconAniControl>& r) { r.field("iconType", &IconAniControl::type); }

    // The state played for a type, or null for none.
    static const char* stateFor(int type);
    // The animator restarts from its entry state when it is enabled, so the state is played once
    // everything on the new object is awake and enabled, before its first frame.
    void start() override;
};

}  // namespace game
