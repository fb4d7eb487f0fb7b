#pragma once
// Designer records of the player's looks and attack sets. A weapon index selects three things at
// once: its attack animations (WeaponData::weaponGroups[index]), the weapon models in the hands,
// and the event table GxAnimationEventGroup::attackEvent[index].
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace game {

struct AniInfo {
    int aniIndex = 0;          // animation integer "attackType"
    std::string aniStateName;  // state of layer 0, without the "Base Layer." prefix

    static void reflect(engine::Reflector<AniInfo>& r) {
        r.field("aniIndex", &AniInfo::aniIndex).field("aniStateName", &AniInfo::aniStateName);
    }
};

struct WeaponInfo {
    enum class Hand { Right = 0, Left = 1 };

    engine::Ref<engine::GameObject> obj;  // template of one weapon model
    Hand hand = Hand::Right;

    static void reflect(engine::Reflector<WeaponInfo>& r) {
        r.field("obj", &WeaponInfo::obj).field("hand", &WeaponInfo::hand);
    }
};

struct WeaponGroup {
    AniInfo normal;
    AniInfo power;
    std::vector<WeaponInfo> weapon;

    static void reflect(engine::Reflector<WeaponGroup>& r) {
        r.field("normal", &WeaponGroup::normal).field("power", &WeaponGroup::power).field("weapon", &WeaponGroup::weapon);
    }
};

struct WeaponData {
    std::vector<WeaponGroup> weaponGroups;

    static void reflect(engine::Reflector<WeaponData>& r) { r.field("weaponGroups", &WeaponData::weaponGroups); }

    // The group of an index, or null when the index is outside the list.
    const WeaponGroup* group(int index) const {
        if (index < 0 || index >= static_cast<int>(weaponGroups.size())) return nullptr;
        return &weaponGroups[static_cast<size_t>(index)];
    }
};

struct SkinData {
    std::vector<engine::Ref<engine::GameObject>> skin;  // one model template per skin index

    static void reflect(engine::Reflector<SkinData>& r) { r.field("skin", &SkinData::skin); }
};

}  // namespace game
