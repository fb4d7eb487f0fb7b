#pragma once
// The panels the stage triggers open, reached through UIManager::instance. A panel the scene lacks
// (the tutorial panel may be destroyed) is tested for and skipped; a missing rating panel counts as
// "did not open".
namespace game {

class StagePanels {
public:
    static void openUpgrade();
    static void closeUpgrade();
    // True when the rating panel actually opened.
    static bool openRate(bool forceOpen);
    static void openRandomWeapon();
    static bool tutorExists();
    // Shows page `tutorIndex` of the tutorial panel.
    static void openTutor(int tutorIndex);
    static void showNextWeapon();
};

}  // namespace game
