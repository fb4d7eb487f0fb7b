/*
 * Builds a small running scene with both panels and a live player, so that a derived test can open
 * a panel, tap its buttons, step frames and read back texts and coin reports. The steps of SetUp
 * depend on each other: the services fill the singletons, the arena gives the navigation mesh, the
 * UI description creates panels and player, and then the player can be initialised and the rewards
 * bound. A defeat reaches the panel through the player's death delegate, and a watched video
 * reaches it through the reward callbacks. The singletons are shared by all tests in the process,
 * so their references are cleared before and after each test.
 */
#pragma once
// The upgrade and defeat panels as the play scene has them: the real panel templates on a canvas with
// a HUD, the real platform services (ads, leaderboard, analytics, localisation, sound) on local
// implementations, the player fighter from its template in a walled arena with a navigation mesh, and
// the seven ad rewards bound the way the game flow binds them. Buttons are pressed with touches.
#include <gtest/gtest.h>

#include <string>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/PlayerSkinChanger.h"
#include "combat/PlayerWeaponChanger.h"
#include "combat/Stats.h"
#include "combat/WarnOnce.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Prefs.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "flow/DataManager.h"
#include "flow/PlayData.h"
#include "services/GxAnalytics.h"
#include "services/GxLeaderboard.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "feedback/SoundManager.h"
#include "support/WalledArena.h"
#include "support/PlatformServices.h"
#include "ui/GxLocalization.h"
#include "ui/PanelDead.h"
#include "ui/PanelUI.h"
#include "ui/PanelUpgrade.h"
#include "ui/UIManager.h"

namespace panels_test {

using State = game::Character::State;

// The canvas part of the play scene with both panels and a HUD that shows the health bar.
inline const char* kUi = R"({ "objects": [
  { "name": "Canvas",
    "components": [ { "type": "RectTransform" }, { "type": "Canvas" },
                    { "type": "UIManager", "textRoot": "#Canvas", "panelUI": "#Canvas/HUD" } ],
    "children": [
      { "name": "HUD", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                                        { "type": "PanelUI", "imgHPBar": "#Canvas/HUD/HPBar", "textHP": "#Canvas/HUD/HP" } ],
        "children": [
          { "name": "HPBar", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 560], "sizeDelta": [200, 20] },
                                             { "type": "Image", "raycastTarget": false } ] },
          { "name": "HP", "components": [ { "type": "RectTransform", "anchoredPosition": [0, 600], "sizeDelta": [200, 40] },
                                          { "type": "Text" } ] } ] },
      { "template": "templates/ui/panel_upgrade",
        "set": { "PanelUpgrade": { "player": "#Player", "panelUI": "#Canvas/HUD" } } },
      { "template": "templates/ui/panel_dead",
        "set": { "PanelDead": { "player": "#Player", "panelUp": "#Canvas/PanelUpgrade" } } } ] },
  { "name": "Player", "template": "templates/fighters/player" }
] })";

class PanelsTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        engine::Screen::reset();
        // With a fixed seed the random draws repeat from run to run, as long as the code asks for
        // them in the same order.
        engine::Random::seed(11);
        engine::Device::setLanguageOverride("en");
        // Set before the services restart; a short video also fits well inside the five seconds
        // that watch() allows.
        engine::Settings::set("ads-video-seconds", "1");
        services.restartServices();
        game::resetWarnOnce();
        game::PlayData::resetForNewRun();
        resetInstances();
        createServices();
        buildArena();
        buildUi();
        initPlayer();
        bindRewards();
        pump(2);
    }

    // Runs before the members are destroyed, so the singleton references are cleared while the
    // scene they point into still exists.
    void TearDown() override {
        engine::Device::setLanguageOverride("");
        game::PlayData::resetForNewRun();
        resetInstances();
    }

    static void resetInstances() {
        game::DataManager::instance.reset();
        game::PrimaryAds::instance.reset();
        game::SecondaryAds::instance.reset();
        game::GxLeaderboard::instance.reset();
        game::GxAnalytics::instance.reset();
        game::GxLocalization::instance.reset();
        game::SoundManager::instance.reset();
        game::UIManager::instance.reset();
        game::Player::instance.reset();
    }

    // A missing template is reported with the store's own message and gives null. EXPECT is used
    // because ASSERT needs a function that returns void.
    engine::GameObject* spawn(const std::string& name, const engine::Vector3& at = {0, 0, 0}) {
        std::string error;
        engine::GameObject* proto = engine::TemplateStore::get(name, &error);
        EXPECT_NE(proto, nullptr) << error;
        return proto ? scene.instantiate(*proto, at, engine::Quaternion(1, 0, 0, 0)) : nullptr;
    }

    void createServices() {
        engine::GameObject* d = scene.createObject("Data");
        data = d->addComponent<game::DataManager>();
        data->init();
        // This init passes a callback that keeps the last coin number reported to the display, so
        // a test can compare shownCoin with the stored coins.
        data->init([this](int c) { shownCoin = c; });
        // resetInstances() has cleared these instance references, so the templates must be spawned
        // before the calls below go through them.
        for (const char* name : {"templates/services/localization", "templates/services/primary_ads",
                                 "templates/services/secondary_ads", "templates/services/leaderboard",
                                 "templates/services/analytics", "templates/feedback/sound_manager"})
            spawn(name);
        game::GxLocalization::instance->_initialize();
        game::PrimaryAds::instance->init();
        game::SecondaryAds::instance->init();
    }

    void buildArena() {
        engine::GameObject* arena = testing_support::buildWalledArena(scene, 15, 15);
        // The mesh is built from the arena object alone, before the player exists. An empty mesh
        // fails here, rather than later as a fighter that cannot find its way.
        ASSERT_FALSE(scene.system<engine::NavMeshSystem>().build(*arena)->empty());
    }

    void buildUi() {
        std::string error;
        auto proto = engine::TemplateLoader::build(engine::TemplateLoader::parse(kUi, "panels.json"), "panels.json", true, error);
        ASSERT_TRUE(proto) << error;
        // The root of the parsed description is only a holder; its children, Canvas and Player,
        // become objects of the scene. They have to come from one description because the panels
        // refer to "#Player" and the HUD across it.
        scene.instantiateChildren(*proto->root);
        canvas = scene.find("Canvas");
        ASSERT_NE(canvas, nullptr);
        // The names PanelUpgrade and PanelDead come from the panel templates, not from kUi.
        // Renaming a template's root breaks this lookup and the "#Canvas/PanelUpgrade" reference
        // in kUi.
        upgrade = canvas->findChild("PanelUpgrade")->getComponent<game::PanelUpgrade>();
        dead = canvas->findChild("PanelDead")->getComponent<game::PanelDead>();
        hud = canvas->findChild("HUD")->getComponent<game::PanelUI>();
        player = scene.find("Player")->getComponent<game::Player>();
        ASSERT_TRUE(upgrade && dead && hud && player);
    }

    // As the game flow starts a stage: stored levels, skin, stored weapon, running state. The HUD is
    // not told about health changes here, so only the panels can refresh it.
    void initPlayer() {
        player->init();
        player->stats->setAttackLevel(data->getAttack());
        player->stats->setDefenseLevel(data->getDefense());
        player->getComponent<game::PlayerSkinChanger>()->changeSkin(0);
        player->getComponent<game::PlayerWeaponChanger>()->changeWeapon(data->getWeapon(), true);
        // Stands in for the game flow: killing the player in a test opens the defeat panel with no
        // further call.
        player->_delegateWhenDead = [this] { dead->panelOpen(); };
        player->changeState(State::Decision);
    }

    // Entries 0, 2, 3, 4 and 5 of both networks, as the game flow binds them.
    void bindRewards() {
        // References, so the assignments below change the live services and not copies of their
        // lists.
        auto& primary = game::PrimaryAds::instance->rewardAdInfo;
        auto& secondary = game::SecondaryAds::instance->adInfo;
        // The callbacks capture the fixture and read the panel pointers when a reward is paid.
        // Both networks get the same callback for an entry, so the reward does not depend on which
        // of them played the video.
        const std::pair<int, std::function<void()>> rewards[] = {
            {0, [this] { dead->revive(); }},
            {2, [this] { upgrade->upgradeAttackAds(); }},
            {3, [this] { upgrade->upgradeDefenseAds(); }},
            {4, [this] { dead->reviveAttack(); }},
            {5, [this] { dead->reviveDefense(); }}};
        for (const auto& [index, reward] : rewards) {
            primary[static_cast<size_t>(index)].rewardCallback = reward;
            secondary[static_cast<size_t>(index)].cb = reward;
        }
    }

    void pump(int frames, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) scene.frame(dt);
    }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 1.1 seconds is 66 frames.
    void pumpSeconds(double s) { pump(static_cast<int>(s * 60.0 + 0.5)); }
    // The condition is tested before each frame, so one that already holds costs no frame, and
    // once more after the last. The limit is in scene time: the default of 10 seconds is at most
    // 600 frames.
    template <class Pred> bool pumpUntil(Pred pred, double maxSeconds = 10) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            if (pred()) return true;
            scene.frame(kFrame);
        }
        return pred();
    }

    // A finger tap on a widget's centre: pressed this frame, released (and clicked) in the next.
    void tap(engine::Component* widget) {
        ASSERT_NE(widget, nullptr);
        // The touch is aimed at a screen position and not handed to the widget, so it passes
        // through the input system as a player's touch would. The widget's object must have a
        // RectTransform.
        finger.tap(widget->gameObject()->getComponent<engine::RectTransform>()->worldCenter());
        pump(2);
    }

    engine::GameObject* node(engine::Component* panel, const std::string& path) const {
        return panel->gameObject()->findChild(path);
    }
    std::string text(engine::Component* panel, const std::string& path) const {
        engine::GameObject* o = node(panel, path);
        // A wrong path comes back as text, for example "<missing Attack/Level>", so the failing
        // comparison names the path instead of dereferencing null.
        return o ? o->getComponent<engine::Text>()->getText() : "<missing " + path + ">";
    }
    // Looks at the whole parent chain: a panel that is active itself but sits under an inactive
    // parent is not shown. Null counts as not shown.
    static bool shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool shown(engine::GameObject* o) { return o && o->activeInHierarchy(); }
    static bool clickable(engine::Button* b) { return shown(b) && b->isInteractable(); }
    bool videoPlaying() const { return engine::vendor::VideoOverlay::instance().active(); }
    // Taps a video button and lets the video run to the end and pay.
    void watch(engine::Button* button) {
        tap(button);
        // Wait for the start first. Without this step the wait for the end would succeed at once,
        // because no video is playing yet.
        ASSERT_TRUE(pumpUntil([this] { return videoPlaying(); }, 1)) << "no video started";
        ASSERT_TRUE(pumpUntil([this] { return !videoPlaying(); }, 5));
        // Two more frames after the video closes, so that the reward and the panel's reaction are
        // in place before the test looks.
        pump(2);
    }
    size_t plays(const std::string& clip) { return scene.system<engine::AudioSystem>().recorder()->countOf(clip); }
    // Counts root objects only, not children. Objects already marked for destruction can still be
    // in the list and are left out.
    size_t objectsNamed(const std::string& name) const {
        size_t n = 0;
        for (engine::GameObject* o : scene.roots())
            if (o->name == name && !o->destroying()) ++n;
        return n;
    }

    // Declared before the scene, so the services are constructed first and destroyed last. The
    // input reference and the finger below in turn need the scene, so keep this order.
    testing_support::PlatformServicesScope services;
    engine::Scene scene;
    engine::InputSystem& input = scene.system<engine::InputSystem>();
    engine::VirtualFinger finger{input};
    // This pointer and those below are set during SetUp and do not own anything; the objects
    // belong to the scene.
    game::DataManager* data = nullptr;
    game::PanelUpgrade* upgrade = nullptr;
    game::PanelDead* dead = nullptr;
    game::PanelUI* hud = nullptr;
    game::Player* player = nullptr;
    engine::GameObject* canvas = nullptr;
    // Starts at -1 so that a reported balance of 0 can be told from no report at all.
    int shownCoin = -1;
};

}  // namespace panels_test
