/*
 * Holds two sets of name and description text, an icon and a cool time as plain data, with
 * reflection as its only function.
 */
#pragma once
// A designer record describing a spell; nothing in the game reads it.
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class SpellInfo : public engine::Component {
public:
    std::string spellNameKor;
    std::string spellNameEng;
    std::string spellInfoKor;
    std::string spellInfoEng;
    engine::SpritePtr icon;
    float coolTime = 0;

    // Each string is the name the reflector knows a member by, so authored data that uses a name
    // depends on its exact spelling.
    static void reflect(engine::Reflector<SpellInfo>& r) {
        r.field("spellNameKor", &SpellInfo::spellNameKor)
            .field("spellNameEng", &SpellInfo::spellNameEng)
            .field("spellInfoKor", &SpellInfo::spellInfoKor)
            .field("spellInfoEng", &SpellInfo::spellInfoEng)
            .field("icon", &SpellInfo::icon)
            .field("coolTime", &SpellInfo::coolTime);
    }
};

}  // namespace game
