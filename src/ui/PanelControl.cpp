/*
 * Draws a joystick from the first touch, polled once per update. A touch that begins off the
 * widgets places disc and handle together, movement drags the handle, and lifting the finger hides
 * both. The disc's position is the centre that later movement is measured from.
 */
#include "ui/PanelControl.h"

#include <glm/geometric.hpp>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/widgets/UiSystem.h"

namespace game {

using engine::TouchPhase;
using engine::Vector3;

KNOCKOUT_COMPONENT(PanelControl);

void PanelControl::update() {
    if (engine::Input::touchCount() <= 0) return;
    const engine::Touch& touch = engine::Input::getTouch(0);
    const Vector3 point(touch.position.x, touch.position.y, 0.0f);
    switch (touch.phase) {
        case TouchPhase::Began:
            if (!engine::EventSystem::isPointerOverGameObject(touch.fingerId)) touchBegan(point);
            break;
        case TouchPhase::Moved:
            if (!engine::EventSystem::isPointerOverGameObject(touch.fingerId)) touchMoved(point);
            break;
        case TouchPhase::Ended:
            // The end of a touch is handled even over a widget; otherwise a finger lifted there
            // would leave the joystick on screen.
            showJoystick(false);
            break;
        case TouchPhase::Stationary:
        case TouchPhase::Canceled:
            break;
    }
}

void PanelControl::touchBegan(Vector3 point) {
    downPos = point;
    movePos = point;
    showJoystick(true);
    if (imgJoyBG) imgJoyBG->transform().setPosition(downPos);
    if (imgJoyHandle) imgJoyHandle->transform().setPosition(downPos);
}

void PanelControl::touchMoved(Vector3 point) {
    movePos = point;
    if (!imgJoyBG || !imgJoyHandle) return;
    const Vector3 origin = imgJoyBG->transform().position();
    Vector3 offset = movePos - origin;
    offset.z = 0.0f;
    const float length = glm::length(offset);
    // Only the length is cut, so the direction survives: an offset of (100, 0) is scaled by 0.7 to
    // (70, 0). A zero offset never reaches the division.
    if (length > maxHandleDistance) offset *= maxHandleDistance / length;
    imgJoyHandle->transform().setPosition(origin + offset);
}

void PanelControl::showJoystick(bool visible) {
    if (imgJoyBG) imgJoyBG->gameObject()->setActive(visible);
    if (imgJoyHandle) imgJoyHandle->gameObject()->setActive(visible);
}

}  // namespace game
