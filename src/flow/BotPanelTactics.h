#pragma once
// What the autoplay bot does on an open upgrade or defeat panel, decided from what the panels show,
// the way a person would read the screen:
//   upgrade: buy the lower of the two levels while a buy button shows (attack on a tie); nothing to
//            do once neither row can be bought, so the bot walks on and the panel closes behind it.
//   defeat:  wait while the window is hidden; then press the offered revive, and restart once the
//            message line says that no video is left.
// The bot itself (AutoPlayer) turns a Tap into a finger tap on the widget's centre.
namespace engine {
class Scene;
class RectTransform;
}  // namespace engine

namespace game {

class BotPanelTactics {
public:
    enum class Action { None, Wait, Tap };

    struct Move {
        Action action = Action::None;
        engine::RectTransform* widget = nullptr;  // for Tap
    };

    // None when no upgrade panel is open or nothing on it can be bought.
    static Move onUpgrade(const engine::Scene& scene);
    // None when no defeat panel is open.
    static Move onDefeat(const engine::Scene& scene);
};

}  // namespace game
