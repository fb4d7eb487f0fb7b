/*
 * Gives each stage test its own scene, temporary data folder and progress store, with the game's
 * static instances cleared first. Tests turn JSON or a loaded archive into a prototype, pass it to
 * makeStage for an initialised copy, and then advance the scene in fixed steps of 1/60 second.
 * Nothing moves between those calls, so a check placed before the next run sees the immediate
 * effect of a hit or call.
 */
#pragma once
// A real scene for the stage-world tests: a fresh data folder with the progress store, stages made
// from template text or loaded from the generated archives, fighters from the game's templates, and
// helpers to run frames.
#include <gtest/gtest.h>

#include <string>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Stats.h"
#include "combat/WarnOnce.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Archive.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "stage/CoinDropManager.h"
#include "stage/Stage.h"
#include "support/TempDir.h"
#include "ui/UIManager.h"

namespace stage_test {

using State = game::Character::State;

class StageTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        // A fixed seed makes random placement and rolls repeat from run to run.
        engine::Random::seed(5);
        game::resetWarnOnce();
        game::PlayData::resetForNewRun();
        // These pointers are static and outlive a test's scene, so they are cleared before new
        // objects are made.
        game::Player::instance.reset();
        game::GameManager::instance.reset();
        game::UIManager::instance.reset();
        game::CoinDropManager::instance.reset();
        game::DataManager::instance.reset();
        // Comes before the store is created and initialised, so that progress is kept in this
        // test's folder.
        data.useAsDataDir();
        scene.makeCurrent();
        store = scene.createObject("DataManager")->addComponent<game::DataManager>();
        store->init();
    }
    void TearDown() override {
        game::PlayData::resetForNewRun();
        game::DataManager::instance.reset();
        game::CoinDropManager::instance.reset();
        engine::Prefs::reset();
    }

    void setStoredStage(int n) { store->setStage(n); }
    int storedCoins() const { return engine::Prefs::getInt("coin", 0); }

    // A template from JSON text, registered under `name`.
    engine::GameObject* prototype(const std::string& name, const std::string& json) {
        std::string error;
        engine::GameObject* p = engine::TemplateStore::addFromText(name, json, &error);
        EXPECT_NE(p, nullptr) << error;
        return p;
    }
    engine::GameObject* spawn(const std::string& templateName, const engine::Vector3& at = {0, 0, 0}) {
        std::string error;
        engine::GameObject* proto = engine::TemplateStore::get(templateName, &error);
        EXPECT_NE(proto, nullptr) << error;
        // The quaternion is written w first, so (1, 0, 0, 0) means no rotation.
        return proto ? scene.instantiate(*proto, at, engine::Quaternion(1, 0, 0, 0)) : nullptr;
    }
    // A stage instance at the origin, initialised for stage number n.
    game::Stage* makeStage(engine::GameObject* proto, int n) {
        engine::GameObject* o = scene.instantiate(*proto, engine::Vector3(0.0f), engine::Quaternion(1, 0, 0, 0));
        auto* s = o->getComponent<game::Stage>();
        EXPECT_NE(s, nullptr);
        // The manager is null unless the test created a GameManager beforehand.
        if (s) s->init(game::GameManager::instance.get(), n);
        return s;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) scene.frame(kFrame);
    }
    // Rounds to the nearest frame: 0.95 s is 57 frames, 1.1 s is 66.
    void runSeconds(double s) { run(static_cast<int>(s * 60.0 + 0.5)); }
    // Tests the condition before each frame and once more after the last, so a condition already
    // true costs no frame and one met by the final frame still counts.
    template <class Pred> bool runUntil(Pred pred, double maxSeconds = 10) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (pred()) return true;
            scene.frame(kFrame);
        }
        return pred();
    }

    // Members are destroyed in reverse order, so the scene goes before the folder it may use.
    testing_support::TempDir data;
    engine::Scene scene;
    game::DataManager* store = nullptr;
};

}  // namespace stage_test
