#pragma once
// Marks a label for localisation: GxLocalization::setText fills `text` with the entry `id` of the
// current language. Without a `text` reference the Text on the same object is used.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Text.h"

namespace game {

class GxLocalizeText : public engine::Component {
public:
    std::string id;
    engine::Ref<engine::Text> text;

    static void reflect(engine::Reflector<GxLocalizeText>& r) {
        r.field("id", &GxLocalizeText::id).field("text", &GxLocalizeText::text);
    }

    void setLabel(const std::string& value);
};

}  // namespace game
