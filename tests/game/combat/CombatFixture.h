#pragma once
// A real combat scene for the fighter tests: a walled arena with its navigation mesh, fighters made
// from the game's templates, and helpers to run frames and to watch state changes.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "combat/AniCallback.h"
#include "combat/Character.h"
#include "combat/CharacterEffect.h"
#include "combat/CharacterSound.h"
#include "combat/GxAnimationEventGroup.h"
#include "combat/RandomAttack.h"
#include "combat/TrailManager.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/PlayerSkinChanger.h"
#include "combat/PlayerWeaponChanger.h"
#include "combat/Stats.h"
#include "combat/WarnOnce.h"
#include "support/WalledArena.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

namespace combat_test {

using State = game::Character::State;

class CombatTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    engine::Scene scene;
    engine::GameObject* arena = nullptr;

    void SetUp() override {
        engine::Random::seed(7);
        game::resetWarnOnce();
        game::Player::instance.reset();
        buildArena(20, 20);
    }

    // A closed square arena of half size w x d with walls tagged "wall" and its navigation mesh.
    void buildArena(float w, float d) {
        arena = testing_support::buildWalledArena(scene, w, d);
        engine::NavMesh* mesh = scene.system<engine::NavMeshSystem>().build(*arena);
        ASSERT_FALSE(mesh->empty());
    }

    engine::GameObject* spawn(const std::string& templateName, const engine::Vector3& at) {
        std::string error;
        engine::GameObject* proto = engine::TemplateStore::get(templateName, &error);
        EXPECT_NE(proto, nullptr) << error;
        if (!proto) return nullptr;
        return scene.instantiate(*proto, at, engine::Quaternion(1, 0, 0, 0));
    }

    // The player as the game flow sets it up: init, skin 0, the weapon, Decision.
    game::Player* spawnPlayer(const engine::Vector3& at = {0, 0, 0}, int weapon = 0) {
        engine::GameObject* o = spawn("templates/fighters/player", at);
        auto* p = o->getComponent<game::Player>();
        p->init();
        o->getComponent<game::PlayerSkinChanger>()->changeSkin(0);
        o->getComponent<game::PlayerWeaponChanger>()->changeWeapon(weapon, false);
        p->changeState(State::Decision);
        return p;
    }

    // An enemy as an area sets it up: init (Idle), levels, target.
    game::Enemy* spawnEnemy(const std::string& kind, const engine::Vector3& at, game::Character* target,
                            int level = 1) {
        engine::GameObject* o = spawn("templates/fighters/enemies/" + kind, at);
        auto* e = o->getComponent<game::Enemy>();
        e->init();
        e->stats->setAttackLevel(level);
        e->stats->setDefenseLevel(level);
        e->target = target;
        return e;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) scene.frame(kFrame);
    }
    void runSeconds(double s) { run(static_cast<int>(s * 60.0 + 0.5)); }
    // Runs frames until pred holds or the limit passes; returns whether it held.
    template <class Pred> bool runUntil(Pred pred, double maxSeconds = 10) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (pred()) return true;
            scene.frame(kFrame);
        }
        return pred();
    }

    // Records every state a fighter is sent to.
    std::vector<State>& watch(game::Character* c) {
        std::vector<State>* log = &stateLogs_.emplace_back();
        c->onChangeState = [log](State s) { log->push_back(s); };
        return *log;
    }

private:
    std::list<std::vector<State>> stateLogs_;
};

}  // namespace combat_test
