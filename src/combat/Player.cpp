/*
 * Adds touch control, death and revival, and changes of skin and weapon to the shared fighter.
 * update() reads the first touch: dragging sets moveDir, which the Decision routine turns into
 * velocity each frame, and lifting the finger asks for an attack. Death runs from dead() through
 * DeadDown to Dead, where a delegate tells the owner; Revive undoes what DeadDown switched off and
 * ends in Getup. A skin change replaces the animator and moves the weapon holders to the new
 * model, while a weapon change refills those holders and selects the matching event table.
 */
#include "combat/Player.h"

#include <algorithm>

#include "combat/AddedPower.h"
#include "combat/AniCallback.h"
#include "combat/GxAnimationEventGroup.h"
#include "combat/MeshBlink.h"
#include "combat/PowerCharge.h"
#include "combat/Stats.h"
#include "combat/WarnOnce.h"
#include "combat/WeaponEvent.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/UiSystem.h"
#include "feedback/GxCam.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(Player);

void Player::reflect(engine::Reflector<Player>& r) {
    r.base<Character>()
        .field("rightHand", &Player::rightHand)
        .field("leftHand", &Player::leftHand)
        .field("rightFoot", &Player::rightFoot)
        .field("leftFoot", &Player::leftFoot)
        .field("playerAttackSpeed", &Player::playerAttackSpeed)
        .field("blink", &Player::blink)
        .method("stop", &Player::stop)
        .method("weaponChange", &Player::weaponChange)
        .method("setHP", &Player::setHP);
}

void Player::init() {
    Character::init();
    instance = this;
    gameObject()->tag = "pl";
    gameObject()->setLayer(std::string("Player"));
    attackLayer = engine::Layers::index("PlayerAttack");
    noDamageWhileAttacking = true;
    // A blink component assigned in the scene data is kept; the search only fills an empty
    // reference.
    if (!blink) blink = gameObject()->getComponentInChildren<MeshBlink>();
    if (ani) ani->setAlwaysAnimate(true);
    changeState(State::Decision);
}

void Player::onApplicationPause(bool paused) {
    // Acts on resuming only, giving the animator its attack speed again.
    if (!paused) aniFloat("attackSpeed", playerAttackSpeed);
}

// ---- touch steering ------------------------------------------------------------------------------

void Player::update() { steer(); }

void Player::steer() {
    // Only the first touch steers; further fingers are ignored.
    if (!moveEnable || engine::Input::touchCount() < 1) return;
    const engine::Touch& touch = engine::Input::getTouch(0);
    const Vector3 point(touch.position.x, touch.position.y, 0);
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            if (!engine::EventSystem::isPointerOverGameObject(touch.fingerId)) touchBegan(point);
            break;
        case engine::TouchPhase::Moved:
            if (!engine::EventSystem::isPointerOverGameObject(touch.fingerId)) touchMoved(point);
            break;
        // Unlike the other two phases, the end of a touch is handled even over a widget, so a drag
        // that began in the arena is still finished there.
        case engine::TouchPhase::Ended: touchEnded(); break;
        case engine::TouchPhase::Stationary:
        case engine::TouchPhase::Canceled: break;
    }
}

void Player::touchBegan(const Vector3& screenPoint) {
    if (isDown) return;
    isDown = true;
    downPos = movePos = screenPoint;
}

void Player::touchMoved(const Vector3& screenPoint) {
    if (!isDown) return;
    movePos = screenPoint;
    // The direction runs from where the finger went down, not from its last position, and the
    // length of the drag does not matter. From (100, 100) to (130, 140) it is (0.6, 0.8), and
    // screen y becomes world z: moveDir (0.6, 0, 0.8).
    const Vector3 d = engine::normalizedOrZero(movePos - downPos);
    moveDir = Vector3(d.x, 0, d.y);
    // With the finger back on its starting point, moveDir is already zero, but the facing and the
    // camera direction keep their last values.
    if (engine::sqrMagnitude(d) <= 0) return;
    setCameraForward(moveDir);
    eyeDir = moveDir;
    if (powerCharge && curState == State::Decision) powerCharge->powerCharge();
}

void Player::touchEnded() {
    // Done before the isDown test, so the camera direction is cleared even when this touch never
    // steered.
    setCameraForward(Vector3(0.0f));
    if (!isDown) return;
    isDown = false;
    attackStart();
}

void Player::setCameraForward(const Vector3& f) {
    if (GxCam* cam = GxCam::instance.get()) cam->forward = f;
}

void Player::stop() {
    setBodyVelocity(Vector3(0.0f));
    moveDir = Vector3(0.0f);
    // Also cancels the current drag: lifting that finger no longer attacks, and steering needs a
    // new press.
    isDown = false;
}

// ---- fighting ------------------------------------------------------------------------------------

bool Player::takeDamage(Damage damage, Vector3 damageDir) {
    const bool taken = Character::takeDamage(damage, damageDir);
    // Reported even when the hit was refused, so the listener gets the current value either way.
    reportHP();
    return taken;
}

void Player::reportHP() {
    if (!_delegateSetHP || !stats) return;
    // curHP can fall below zero, and the listener must not see that: -15 of 100 is reported as 0.
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    _delegateSetHP(stats->maxHP, std::clamp(stats->curHP, 0.0f, std::max(0.0f, stats->maxHP)));
}

void Player::attackStart() {
    // Attack is accepted as well as Decision, so lifting the finger during an attack asks for the
    // state again.
    if (curState != State::Decision && curState != State::Attack) return;
    if (!canMove()) return;
    changeState(State::Attack);
}

void Player::dead() { changeState(State::DeadDown); }

void Player::setHP(float newHP) {
    if (!stats) return;
    stats->curHP = std::clamp(newHP, 0.0f, std::max(0.0f, stats->maxHP));
    reportHP();
}

engine::Routine Player::OnDecision() {
    curState = State::Decision;
    // Has no end of its own and runs until another state takes over. Velocity is set again every
    // frame, so a change of moveDir or of the speed stat takes effect on the next frame.
    for (;;) {
        const float s = stats ? stats->speed : 0.0f;
        setBodyVelocity(Vector3(s * moveDir.x, 0, s * moveDir.z));
        moveUpdate();
        co_await engine::nextFrame();
    }
}

engine::Routine Player::OnDeadDown() {
    curState = State::DeadDown;
    // Gravity goes off together with the collider; otherwise the body would fall through the
    // ground. OnRevive() turns both back on.
    if (rigidBody) rigidBody->useGravity = false;
    setMainColliderEnabled(false);
    aniTrigger("deaddown");
    co_await engine::seconds(kDeadDownSeconds);
    changeState(State::Dead);
}

engine::Routine Player::OnDead() {
    curState = State::Dead;
    // Called once the state is already Dead, so the listener sees the final state and can begin a
    // revive from there.
    if (_delegateWhenDead) _delegateWhenDead();
    co_await engine::nextFrame();
}

engine::Routine Player::OnRevive() {
    curState = State::Revive;
    co_await engine::nextFrame();
    moveDir = Vector3(0.0f);
    if (rigidBody) rigidBody->useGravity = true;
    setMainColliderEnabled(true);
    if (stats) setHP(stats->maxHP);
    // The protection and the blink get the same length, so the blinking shows the player how long
    // hits are refused.
    setNoDamage(kReviveNoDamageSeconds);
    if (blink) blink->blink(kReviveNoDamageSeconds);
    if (comboPower) comboPower->setValue(kReviveComboValue);
    aniTrigger("revive");
    changeState(State::Getup);
}

// ---- skins and weapons ---------------------------------------------------------------------------

void Player::findNode(const std::string& targetName, engine::GameObject* root, engine::Ref<engine::GameObject>& dest) {
    // Depth-first search that leaves its result in dest. dest must be empty on entry, since a
    // filled one ends the search.
    if (!root) return;
    for (engine::GameObject* c : root->children()) {
        if (dest) return;
        // Names are compared two levels below root and deeper; a direct child of the starting node
        // is not matched.
        for (engine::GameObject* grandChild : c->children())
            if (grandChild->name == targetName) {
                dest = grandChild;
                return;
            }
        findNode(targetName, c, dest);
    }
}

void Player::attachHolder(engine::Ref<engine::GameObject>& holder, engine::GameObject* skin, const char* bone,
                          const Vector3& position, const Vector3& euler) {
    if (!holder) return;
    engine::Ref<engine::GameObject> node;
    findNode(bone, skin, node);
    // Without the bone the holder stays under its present parent, and the rest of the skin change
    // goes on.
    if (!node) {
        warnOnce(std::string("bone:") + bone, std::string("skin model has no node \"") + bone + "\"");
        return;
    }
    // The world position is not kept, because the local values set next place the holder relative
    // to the bone.
    holder->setParent(node.get(), false);
    holder->transform().setLocalPosition(position);
    holder->transform().setLocalScale(Vector3(1.0f));
    holder->transform().setLocalEulerAngles(euler);
}

void Player::skinChange(engine::GameObject* newSkin) {
    if (!newSkin) return;
    moveDir = Vector3(0.0f);
    setBodyVelocity(Vector3(0.0f));
    engine::GameObject* root = gameObject();
    // The hands are moved out of the old model before it is destroyed, so the weapons they hold do
    // not go with it.
    if (leftHand) leftHand->setParent(root, true);
    if (rightHand) rightHand->setParent(root, true);

    engine::GameObject* model = mesh.get();
    // Must run before the new skin is attached to the same node, or the search could find the new
    // animator and destroy the new model.
    engine::Animator* old = model ? model->getComponentInChildren<engine::Animator>() : nullptr;
    if (!old) {
        warnOnce("skinChange:" + root->name, "player \"" + root->name + "\" has no model below its mesh node");
        return;
    }
    scene()->destroy(old->gameObject());

    newSkin->setParent(model, false);
    newSkin->transform().setLocalPosition(Vector3(0.0f));
    newSkin->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
    model->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
    // Matches the unturned model, so facing and appearance agree after the change.
    eyeDir = Vector3(0, 0, 1);

    // The old animator and callback belong to the model being destroyed, so both are replaced
    // before the animator is used again below.
    ani = newSkin->getComponentInChildren<engine::Animator>();
    aniCallback = newSkin->getComponentInChildren<AniCallbackRootMotion>();
    if (aniCallback) aniCallback->master = this;
    // Done while the hands are still outside the new model, so the weapons do not become blinking
    // parts.
    if (blink) blink->setMesh(newSkin);

    attachHolder(leftHand, newSkin, "Hand_L", Vector3(-0.064f, -0.026f, -0.006f), Vector3(0, 0, 0));
    attachHolder(rightHand, newSkin, "Hand_R", Vector3(0.064f, 0.026f, -0.006f), Vector3(0, 90, -90));
    attachHolder(leftFoot, newSkin, "Ball_L", Vector3(0.0f), Vector3(0.0f));
    attachHolder(rightFoot, newSkin, "Ball_R", Vector3(0.0f), Vector3(0.0f));

    // The new animator does not know the values given to the old one.
    aniFloat("attackSpeed", playerAttackSpeed);
    if (ani) ani->setAlwaysAnimate(true);
}

void Player::weaponChange(int index) {
    moveDir = Vector3(0.0f);
    setBodyVelocity(Vector3(0.0f));
    // It may point into a weapon that is destroyed just below.
    weaponEvent = nullptr;
    for (engine::GameObject* hand : {rightHand.get(), leftHand.get()})
        if (hand)
            for (engine::GameObject* old : hand->children()) scene()->destroy(old);
    curAttackIndex = index;

    if (const WeaponGroup* group = weaponData.group(index)) {
        for (const WeaponInfo& w : group->weapon) {
            engine::GameObject* holder = (w.hand == WeaponInfo::Hand::Left ? leftHand : rightHand).get();
            // An entry without a model, or for a hand without a holder, is skipped; the other
            // weapons of the group are still made.
            if (!w.obj || !holder) continue;
            engine::GameObject* copy = scene()->instantiate(*w.obj, holder, false);
            copy->transform().setLocalPosition(Vector3(0.0f));
            copy->transform().setLocalScale(Vector3(1.0f));
            copy->transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
            // When both weapons carry one, the later entry in the group is kept.
            if (WeaponEvent* we = copy->getComponent<WeaponEvent>()) weaponEvent = we;
        }
    } else {
        warnOnce("weapon:" + std::to_string(index), "the player has no weapon group " + std::to_string(index));
    }
    // Follows the index even when the weapon group is missing, so attacks use the table that
    // matches curAttackIndex.
    curAnimationEvent = animationEventGroup ? animationEventGroup->getAttackAniEvent(index) : nullptr;
}

}  // namespace game
