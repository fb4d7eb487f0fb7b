#pragma once
// Draws the platform services' full-screen screens over the game as top-most canvases, and routes
// their buttons:
//  - the ad video (VideoOverlay): a dark screen with a countdown ring and a progress bar; the close
//    button appears when the countdown is over;
//  - the games service's leaderboard screen: one tab per board, the board's best scores, the player's
//    best and rank, and a close button.
// Texts come from the text source the game installs (its localisation table), each with an English
// fallback. Window runs create the presenter (and the video then waits for its close button);
// headless runs have none, the video closes itself and the leaderboard screen is logged. Tests may
// create it headless too: the screens are ordinary widgets.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace engine::vendor {

class VideoPresenter : public SceneSystem {
public:
    // Text of an id ("video_title", "close", "ranking", "board_level", ...), or the fallback.
    using TextSource = std::function<std::string(const std::string& id, const std::string& fallback)>;
    static void setTextSource(TextSource source);
    static std::string text(const std::string& id, const std::string& fallback);

    explicit VideoPresenter(Scene& scene);
    ~VideoPresenter() override;

    // Right after VendorPump, before the UI system reads touches.
    int order() const override { return -999; }
    void onInput(Scene& scene) override;

    // Whether this run has a window to draw in (the setting "headless" is "0" and a window loop
    // exists).
    static bool windowMode();

    // The video's close button while a video shows (active once the countdown is over).
    RectTransform* videoCloseButton() const;
    // The leaderboard screen's close button and tabs while it shows.
    RectTransform* boardCloseButton() const;
    std::vector<RectTransform*> boardTabs() const;
    const std::string& shownBoard() const { return shownBoard_; }
    // The lines the leaderboard screen shows for the selected board (best, rank, scores).
    std::vector<std::string> boardLines() const;

private:
    struct VideoScreen {
        Ref<GameObject> root;
        Ref<Text> title, countdown, caption;
        Ref<Image> progress;
        std::vector<Ref<Image>> ringDots;
        Ref<GameObject> close;
        int shownSeconds = -1;
        int shownDots = -1;
        bool shownDone = false;
    };
    struct BoardScreen {
        Ref<GameObject> root;
        Ref<GameObject> tabRow;
        std::vector<std::pair<std::string, Ref<GameObject>>> tabs;
        Ref<Text> best, rank, list, empty;
        Ref<GameObject> close;
    };

    void syncVideo(Scene& scene);
    void syncLeaderboard(Scene& scene);
    void buildVideo(Scene& scene);
    void buildBoard(Scene& scene);
    void showBoard(const std::string& boardId);

    VideoScreen video_;
    BoardScreen board_;
    std::string shownBoard_;
};

}  // namespace engine::vendor
