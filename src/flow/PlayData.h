#pragma once
// Per-run state that outlives reloads of the play scene and is never stored.
namespace game {

struct PlayData {
    enum class GameMode { Stage = 0, TimeAttack = 1 };

    static inline bool isRandomWeapon = false;
    static inline int takenCoin = 0;
    static inline GameMode gameMode = GameMode::Stage;

    // Back to the values of a fresh application run (tests).
    static void resetForNewRun() {
        isRandomWeapon = false;
        takenCoin = 0;
        gameMode = GameMode::Stage;
    }
};

}  // namespace game
