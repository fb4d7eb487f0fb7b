#include "engine/vendor/VideoPresenter.h"

#include <cmath>
#include <string>

#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/scene/GameObject.h"
#include "engine/vendor/GamesService.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine::vendor {
namespace {

constexpr int kTopmost = 30000;

RectTransform& rectOf(GameObject* o) {
    auto* rt = o->getComponent<RectTransform>();
    return rt ? *rt : *o->addComponent<RectTransform>();
}

void stretch(GameObject* o) {
    RectTransform& rt = rectOf(o);
    rt.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt.setSizeDelta({0.0f, 0.0f});
}

void place(GameObject* o, Vector2 anchor, Vector2 position, Vector2 size) {
    RectTransform& rt = rectOf(o);
    rt.setAnchors(anchor, anchor);
    rt.setAnchoredPosition(position);
    rt.setSizeDelta(size);
}

}  // namespace

VideoPresenter::VideoPresenter(Scene&) { VideoOverlay::instance().setAutoClose(false); }

bool VideoPresenter::windowMode() { return !Settings::getBool("headless", true) && Runner::hasWindowLoop(); }

GameObject* VideoPresenter::buildScreen(Scene& scene, const char* name, Text*& label, GameObject*& closeButton) {
    GameObject* root = scene.createObject(name);
    scene.dontDestroyOnLoad(root);
    root->addComponent<Canvas>()->sortingOrder = kTopmost;

    GameObject* backdrop = scene.createObject("Backdrop", root);
    stretch(backdrop);
    backdrop->addComponent<Image>()->color = Color(0.04f, 0.05f, 0.08f, 0.96f);  // takes every touch

    GameObject* text = scene.createObject("Label", root);
    place(text, {0.5f, 0.5f}, {0.0f, 80.0f}, {640.0f, 900.0f});
    label = text->addComponent<Text>();
    label->fontSize = 44;
    label->wrap = true;
    label->color = Color(1.0f);

    closeButton = scene.createObject("Close", root);
    place(closeButton, {0.5f, 0.0f}, {0.0f, 160.0f}, {320.0f, 110.0f});
    auto* bg = closeButton->addComponent<Image>();
    bg->color = Color(0.95f, 0.75f, 0.2f, 1.0f);
    bg->cornerRadius = 24;
    closeButton->addComponent<Button>()->targetGraphic = bg;
    GameObject* caption = scene.createObject("Caption", closeButton);
    stretch(caption);
    Text* t = caption->addComponent<Text>();
    t->text = "CLOSE";
    t->fontSize = 40;
    t->fontStyle = FontStyle::Bold;
    t->color = Color(0.1f, 0.1f, 0.1f, 1.0f);
    return root;
}

RectTransform* VideoPresenter::videoCloseButton() const {
    return videoClose_ ? videoClose_->getComponent<RectTransform>() : nullptr;
}

void VideoPresenter::onInput(Scene& scene) {
    syncVideo(scene);
    syncLeaderboard(scene);
}

void VideoPresenter::syncVideo(Scene& scene) {
    const VideoOverlay& overlay = VideoOverlay::instance();
    if (!overlay.active()) {
        if (video_) scene.destroy(video_.get());
        video_.reset();
        shownSeconds_ = -1;
        return;
    }
    if (!video_) {
        Text* label = nullptr;
        GameObject* close = nullptr;
        video_ = buildScreen(scene, "PlatformVideo", label, close);
        videoLabel_ = label;
        videoClose_ = close;
        // Closing at any time: before the countdown ends the video counts as skipped.
        close->getComponent<Button>()->addListener([] { VideoOverlay::instance().close(); });
    }
    const auto& s = overlay.state();
    const int left = s.canClose() ? 0 : static_cast<int>(std::ceil(s.remaining()));
    if (left == shownSeconds_ || !videoLabel_) return;
    shownSeconds_ = left;
    videoLabel_->setText(left == 0 ? s.title + "\n\nReward earned" : s.title + "\n\n" + std::to_string(left));
}

void VideoPresenter::syncLeaderboard(Scene& scene) {
    GamesService& games = GamesService::instance();
    if (!games.screenOpen()) {
        if (board_) scene.destroy(board_.get());
        board_.reset();
        return;
    }
    if (board_) return;
    Text* label = nullptr;
    GameObject* close = nullptr;
    board_ = buildScreen(scene, "PlatformLeaderboard", label, close);
    std::string text;
    for (const std::string& line : games.screenLines()) text += line + "\n";
    label->fontSize = 34;
    label->setText(text);
    close->getComponent<Button>()->addListener([] { GamesService::instance().closeScreen(); });
}

}  // namespace engine::vendor
