#pragma once
// Per-stage figures of a run for the headless summary (the difficulty report reads them): for every
// stage played, the enemies' summed hit points and power as the stage set them up, the player's
// levels on entering it, the deaths suffered in it and the game time at which it was cleared.
// Kept across reloads of the play scene; written into RunSummary under "stages".
namespace game {

class Stage;

class StageReport {
public:
    static void stageStarted(int stageNumber, const Stage& stage, int attackLevel, int defenseLevel);
    static void playerDied(int stageNumber);
    static void stageCleared(int stageNumber, double gameTime);
};

}  // namespace game
