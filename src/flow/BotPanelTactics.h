#pragma once
// What the autoplay bot does on an open upgrade or defeat panel, decided from what the panels show,
// the way a person would read the screen:
//   upgrade: first look into the weapon collection when its button shows the "new" badge (or when
//            asked to look anyway, once per scene); then buy the lower of the two levels while a buy
//            button shows (attack on a tie); nothing to do once neither row can be bought, so the
//            bot walks on and the panel closes behind it.
//   weapon collection: select the newest unlocked weapon (scrolling it into view), then close.
//   skin collection: close.
//   random weapon: wait for the window; take the offer when a video may come, else close.
//   defeat:  wait while the window is hidden; then press the offered revive, and restart once the
//            message line says that no video is left.
//   rating:  wait while the window is hidden; then "later" before stage 5, "rate" from stage 5 on.
//   tutorial: a page that waits for a touch is closed with its close button; a page that closes by
//            itself is left alone (None), and the bot plays on through it.
//   options: closed with its close button.
//   time attack: nothing to do until the result window shows; then restart the mode or go back to
//            the stage mode, as the bot was told.
// Under the setting "botPolicy" = "nobuy" (--bot-policy nobuy) it never buys a level and takes only
// the plain revive, so a run shows how far a player gets without upgrades.
// The bot itself (AutoPlayer) turns a Tap into a finger tap on the widget's centre.
namespace engine {
class Scene;
class RectTransform;
}  // namespace engine

namespace game {

class BotPanelTactics {
public:
    // Scroll: drag the list under `widget` so that the wanted entry comes into view (up when
    // scrollUp, which brings lower entries up).
    enum class Action { None, Wait, Tap, Scroll };

    struct Move {
        Action action = Action::None;
        engine::RectTransform* widget = nullptr;  // for Tap and Scroll
        bool scrollUp = true;
    };

    // None when no upgrade panel is open or nothing on it is left to do.
    static Move onUpgrade(const engine::Scene& scene, bool lookAtWeapons = false);
    // None when neither collection panel is open.
    static Move onCollection(const engine::Scene& scene);
    // None when the random weapon offer is not open; takeOffer: press the video button, else close.
    static Move onRandomWeapon(const engine::Scene& scene, bool takeOffer);
    // None when no defeat panel is open.
    static Move onDefeat(const engine::Scene& scene);
    // None when no rating prompt is open.
    static Move onRate(const engine::Scene& scene);
    // None when no tutorial page waits for a touch.
    static Move onTutor(const engine::Scene& scene);
    // None when no options panel is open.
    static Move onOption(const engine::Scene& scene);

    // The stage from which the bot answers the rating prompt with "rate" instead of "later".
    static constexpr int rateFromStage = 5;
    // None when no time-attack result window is showing.
    static Move onTimeAttack(const engine::Scene& scene, bool restart);
};

}  // namespace game
