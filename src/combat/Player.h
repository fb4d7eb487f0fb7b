#pragma once
// The fighter the user steers. Touching the screen outside the interface sets the steering origin,
// dragging sets the running direction (and charges the power attack), lifting the finger attacks.
// Decision is the running state; death waits in Dead for a revive or a restart.
#include <functional>
#include <string>

#include "combat/Character.h"

namespace game {

class MeshBlink;

class Player : public Character {
public:
    static constexpr float kDeadDownSeconds = 3.0f;
    static constexpr float kReviveNoDamageSeconds = 4.0f;
    static constexpr float kReviveComboValue = 1.0f;

    static inline engine::Ref<Player> instance;

    std::function<void(float _max, float _current)> _delegateSetHP;
    std::function<void()> _delegateWhenDead;
    engine::Ref<engine::GameObject> rightHand;
    engine::Ref<engine::GameObject> leftHand;
    engine::Ref<engine::GameObject> rightFoot;
    engine::Ref<engine::GameObject> leftFoot;
    float playerAttackSpeed = 1.5f;
    engine::Ref<MeshBlink> blink;
    bool isDown = false;
    engine::Vector3 downPos{0.0f};
    engine::Vector3 movePos{0.0f};

    static void reflect(engine::Reflector<Player>& r);

    void init() override;
    void update() override;
    void onApplicationPause(bool paused) override;

    void stop();
    bool takeDamage(Damage damage, engine::Vector3 damageDir) override;
    void attackStart() override;
    void dead() override;
    void setHP(float newHP) override;

    void skinChange(engine::GameObject* newSkin);
    // Depth-first search below `root` for a node named targetName that is a direct child of one of
    // root's descendants (root's own children are never matched); leaves `dest` empty when not found.
    void findNode(const std::string& targetName, engine::GameObject* root, engine::Ref<engine::GameObject>& dest);
    void weaponChange(int index);

protected:
    engine::Routine OnDecision() override;
    engine::Routine OnDeadDown() override;
    engine::Routine OnDead() override;
    engine::Routine OnRevive() override;

private:
    void steer();
    void touchBegan(const engine::Vector3& screenPoint);
    void touchMoved(const engine::Vector3& screenPoint);
    void touchEnded();
    void setCameraForward(const engine::Vector3& f);
    void reportHP();
    void attachHolder(engine::Ref<engine::GameObject>& holder, engine::GameObject* skin, const char* bone,
                      const engine::Vector3& position, const engine::Vector3& euler);
};

}  // namespace game
