#pragma once
// Window mode only: draws the platform services' full-screen screens over the game as a top-most
// canvas, and routes their close buttons:
//  - the ad video (VideoOverlay): a dark screen, a countdown, then a close button; tapping close
//    early skips the video;
//  - the games service's leaderboard screen (GamesService::screenLines) with its close button.
// Headless runs have no presenter: the video closes itself and the leaderboard screen is logged.
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace engine::vendor {

class VideoPresenter : public SceneSystem {
public:
    explicit VideoPresenter(Scene& scene);

    // Right after VendorPump, before the UI system reads touches.
    int order() const override { return -999; }
    void onInput(Scene& scene) override;

    // Whether this run has a window to draw in (the setting "headless" is "0" and a window loop
    // exists).
    static bool windowMode();

    // The video's close button while a video shows (it takes taps once the countdown is over).
    RectTransform* videoCloseButton() const;

private:
    void syncVideo(Scene& scene);
    void syncLeaderboard(Scene& scene);
    GameObject* buildScreen(Scene& scene, const char* name, Text*& label, GameObject*& closeButton);

    Ref<GameObject> video_;
    Ref<Text> videoLabel_;
    Ref<GameObject> videoClose_;
    Ref<GameObject> board_;
    int shownSeconds_ = -1;
};

}  // namespace engine::vendor
