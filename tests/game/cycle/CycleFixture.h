/*
 * Runs the play scene frame by frame under test control and gives access to the objects it
 * creates. A test usually writes its archives, creates the services, loads the scene and steps a
 * few frames before it looks at the stage, the interface or the player. The singletons, PlayData,
 * the archive directory and the editor flag are static and outlive a test, so set-up and tear-down
 * put them back. The accessors read those singletons, so they are useful after the scene has
 * loaded.
 */
#pragma once
// The play scene "Play" on the real engine with the persistent services of the loading scene, a
// fresh data folder and stage archives written for the test (or the generated ones).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/Player.h"
#include "combat/Stats.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Archive.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "engine/vendor/VideoOverlay.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "stage/Stage.h"
#include "support/PlatformServices.h"
#include "ui/GxLocalization.h"
#include "ui/UIManager.h"

namespace cycle_test {

using namespace engine;
using namespace game;

// A stage template: a Stage root, a start node and a marker child naming the template.
inline std::string stageDocument(const std::string& name, Vector3 start = {0, 0, 3}, float yaw = 90) {
    // The default yaw of 90 turns the start node towards +x. The marker child carries the name, so
    // a test can tell which template was really loaded.
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "Stage", "startPos": "#Start" } ],
      "children": [ { "name": "Start", "position": [)" + std::to_string(start.x) + "," + std::to_string(start.y) + "," +
           std::to_string(start.z) + R"(], "rotation": [0, )" + std::to_string(yaw) + R"(, 0] },
                    { "name": "Marker)" + name + R"(" } ] })";
}

class CycleTest : public ::testing::Test {
protected:
    // The fixed seed makes random draws repeatable between runs.
    void SetUp() override {
        Screen::reset();
        Random::seed(11);
        PlayData::resetForNewRun();
        services = std::make_unique<testing_support::PlatformServicesScope>();
        Paths::setArchiveDir(archives.str());
        // With no instance left over, a test that skips createServices really starts without a
        // progress store.
        for (auto* ref : {&DataManager::instance}) ref->reset();
        GameManager::instance.reset();
    }
    void TearDown() override {
        services.reset();
        Device::setEditor(false);
        PlayData::resetForNewRun();
        // The temporary directory goes away with the fixture, so the path must not keep pointing
        // at it.
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
    }

    // The persistent services as the loading scene creates them.
    void createServices() {
        scene.createObject("DataManager")->addComponent<DataManager>();
        for (const char* t : {"templates/feedback/sound_manager", "templates/feedback/vib_manager",
                              "templates/services/localization", "templates/services/analytics",
                              "templates/services/leaderboard", "templates/services/primary_ads",
                              "templates/services/secondary_ads"}) {
            GameObject* proto = TemplateStore::get(t);
            // A failed ASSERT leaves this helper but not the calling test, which carries on.
            ASSERT_TRUE(proto) << t;
            scene.instantiate(*proto);
        }
        if (GxLocalization::instance) GxLocalization::instance->_initialize();
    }

    // Archives holding StageN templates for the given stage numbers, each in the archive the game
    // flow expects for that number.
    void writeArchives(const std::vector<int>& stages) {
        // Grouping comes first because an archive is written in one go: 21, 70, 71 and 100 give
        // levels2, levels4 and one levels5 with two templates.
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> byArchive;
        for (int n : stages) byArchive[GameManager::getBundleName(n)].push_back({"Stage" + std::to_string(n), stageDocument("Stage" + std::to_string(n))});
        byArchive["speciallevel"].push_back({"TimeAttackLevel", stageDocument("TimeAttackLevel")});
        for (auto& [name, templates] : byArchive) {
            std::string error;
            ASSERT_TRUE(Archive::write(archives.file(name), name, templates, error)) << error;
        }
    }

    void loadPlay() {
        ASSERT_TRUE(scene.loadSceneNow("Play"));
        step();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.frame(1.0 / 60.0);
            testing_support::PlatformServicesScope::pump(1.0 / 60.0);
        }
    }
    // Adding 0.5 rounds to the nearest frame: 3.5 seconds give 210.
    void stepSeconds(double s) { step(static_cast<int>(s * 60.0 + 0.5)); }

    GameManager& gm() { return *GameManager::instance; }
    // Null until a stage is set up, while gm(), ui() and player() dereference unchecked.
    Stage* stage() { return GameManager::instance ? GameManager::instance->curStage.get() : nullptr; }
    UIManager& ui() { return *UIManager::instance; }
    Player& player() { return *Player::instance; }
    std::string stageMarker() {
        Stage* s = stage();
        if (!s) return "";
        // The prefix "Marker" has six characters, so "MarkerStage1" yields "Stage1".
        for (GameObject* c : s->gameObject()->children())
            if (c->name.rfind("Marker", 0) == 0) return c->name.substr(6);
        return "";
    }

    testing_support::TempDir archives;
    std::unique_ptr<testing_support::PlatformServicesScope> services;
    Scene scene;
};

}  // namespace cycle_test
