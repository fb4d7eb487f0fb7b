#pragma once
// The floating damage numbers: fixed pools of DamageText objects on the screen-space canvas. A
// request takes the first free text of its pool; when every text is busy the number is dropped.
// Nothing is created or destroyed while playing.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/DamageText.h"

namespace game {

struct TextGroup {
    std::string _name;
    std::vector<engine::Ref<DamageText>> dt;

    static void reflect(engine::Reflector<TextGroup>& r) { r.field("_name", &TextGroup::_name).field("dt", &TextGroup::dt); }
};

class DamageTextManager : public engine::Component {
public:
    static inline engine::Ref<DamageTextManager> instance;

    // The canvas rectangle; by default the manager's own full-canvas layer
    // (or the nearest canvas above it).
    engine::Ref<engine::RectTransform> canvas;
    std::vector<TextGroup> group;

    static void reflect(engine::Reflector<DamageTextManager>& r) {
        r.field("canvas", &DamageTextManager::canvas).field("group", &DamageTextManager::group);
    }

    void awake() override;

    void show(int groupIndex, engine::Vector3 worldPos, const std::string& str, engine::Color clr);
    void show(int groupIndex, engine::Vector3 worldPos, const std::string& str);

private:
    DamageText* freeText(int groupIndex) const;
};

}  // namespace game
