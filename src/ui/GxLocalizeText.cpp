/*
 * Writes a value into the label, looking up the Text on first use and keeping the reference for
 * later calls.
 */
#include "ui/GxLocalizeText.h"

#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(GxLocalizeText);

void GxLocalizeText::setLabel(const std::string& value) {
    if (!text) text = getComponent<engine::Text>();
    if (text) text->setText(value);
}

}  // namespace game
