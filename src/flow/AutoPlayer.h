#pragma once
// The autoplay bot: plays the game through touches only, the way a person would. It looks at the
// scene (where the fighters and the gold box are, which panels and buttons are showing) and answers
// with touches: it taps through the loading screen, drags towards the nearest enemy or the gold box,
// lifts the finger to attack, keeps dragging to charge a power attack for the box, and presses the
// buttons of the result, upgrade, defeat, rating, tutorial and options panels. In time-attack mode
// it waits through the count-down, clears the enemies, runs into the finish flag and, on the result
// window, restarts the mode (even seeds) or goes back to the stage mode (odd seeds). It never changes
// game state directly.
//
// It is an input source of the scene world, created by --autoplay (the setting "autoplay" = "1")
// or by tests with scene.system<AutoPlayer>(). Runs before the input system folds the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "flow/BotPanelTactics.h"

namespace engine {
class RectTransform;
}

namespace game {

class Player;
class Character;
class Enemy;

class AutoPlayer : public engine::SceneSystem {
public:
    // Distance from the target's centre at which the bot lifts the finger to strike.
    static constexpr float strikeReach = 1.6f;
    // Drag length in screen pixels.
    static constexpr float dragRadius = 60.0f;
    // Frames between two taps on the interface.
    static constexpr int tapInterval = 20;
    // A drag is re-aimed when the direction to the target turns by more than about 3 degrees.
    static constexpr float kTurnCosine = 0.9986f;
    // Frames the bot reads the time-attack result before pressing a button.
    static constexpr int resultReadFrames = 120;

    explicit AutoPlayer(engine::Scene& scene);

    int order() const override { return -110; }
    void onInput(engine::Scene& scene) override;
    void onSceneLoaded(engine::Scene& scene) override;

    // What the bot is doing, for tests and the headless summary.
    const std::string& activity() const { return activity_; }
    int attacks() const { return attacks_; }
    int powerAttacks() const { return powerAttacks_; }

    // Installs the bot on the application's scene when the setting "autoplay" is "1".
    static void installIfAsked(engine::Scene& scene);

private:
    struct Target {
        engine::Vector3 position{0.0f};
        bool valid = false;
        bool needsPower = false;
        // Close enough is enough: the target cannot be hit yet (a falling gold box).
        bool wait = false;
        // Walked into rather than struck (the finish flag).
        bool touch = false;
    };

    void playLoading();
    void watchVideo(engine::Scene& scene);
    bool playPanels();
    bool playResult();
    bool playUpgrade();
    bool playDefeat();
    bool playRate();
    bool playTutor();
    bool playOption();
    // Carries out a panel move; false for None.
    bool follow(const BotPanelTactics::Move& move, const char* activity);
    bool playTimeAttack();
    bool playCollection();
    bool playRandomWeapon();
    void scroll(engine::RectTransform& view, bool up);
    void fight();
    Target chooseTarget(const Player& player) const;
    Target nearestEnemy(const Player& player, const std::vector<Enemy*>& enemies) const;
    void press();
    void holdStill();
    void steerTowards(engine::Vector3 direction, bool charge);
    void strike(const Player& player, engine::Vector3 direction);
    engine::Vector3 unstick(const Player& player, engine::Vector3 direction);
    bool tapWidget(engine::RectTransform* widget);
    bool tapReady() const;
    void lift();
    engine::Vector2 dragOrigin() const;

    engine::Scene& scene_;
    engine::VirtualFinger finger_;
    uint64_t frame_ = 0;
    uint64_t lastTap_ = 0;
    uint64_t strikeFrame_ = 0;
    bool alternate_ = false;
    bool aimed_ = false;
    engine::Vector2 pressOrigin_{0.0f};
    engine::Vector2 lastDragDir_{0.0f};
    std::string activity_ = "idle";
    mutable std::vector<Enemy*> candidates_;
    int attacks_ = 0;
    int powerAttacks_ = 0;
    // Stuck detection while steering.
    engine::Vector3 lastCheckPos_{0.0f};
    uint64_t lastCheckFrame_ = 0;
    uint64_t sidestepUntil_ = 0;
    int sidestepSign_ = 1;
    // The result panel opening the bot has already asked a video for.
    uint64_t resultSeenFrame_ = 0;
    bool videoAsked_ = false;
    // The frame the time-attack result window was first seen (0: not showing).
    uint64_t timeAttackResultFrame_ = 0;
    // The random weapon offer: when the bot asked for its video.
    uint64_t weaponVideoFrame_ = 0;
    uint64_t lastVideoFrame_ = 0;
    // Whether the bot has looked into the weapon collection since the scene loaded.
    bool weaponsSeen_ = false;
    // Frames into the current scroll drag (0: none).
    int scrollStep_ = 0;
};

}  // namespace game
