/*
 * Builds and updates two full-screen widget trees from state owned by VideoOverlay and
 * GamesService. Each onInput compares that state with what is on screen: a tree is built when its
 * owner first reports it open, refreshed or left alone while it stays open, and destroyed once it
 * is closed. The close buttons only change the owner's state, so a tree is removed by a later
 * onInput and not inside the click that closed it.
 */
#include "engine/vendor/VideoPresenter.h"

#include <algorithm>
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
constexpr int kRingDots = 24;
constexpr float kRingRadius = 150;
const Color kGold(0.98f, 0.78f, 0.22f, 1.0f);
const Color kDim(1.0f, 1.0f, 1.0f, 0.16f);
const Color kSlate(0.24f, 0.29f, 0.42f, 1.0f);

VideoPresenter::TextSource& textSource() {
    static VideoPresenter::TextSource source;
    return source;
}

// Reuses the RectTransform an object already has, so the helpers can call this without adding a
// second one.
RectTransform& rectOf(GameObject* o) {
    auto* rt = o->getComponent<RectTransform>();
    return rt ? *rt : *o->addComponent<RectTransform>();
}

GameObject* node(Scene& scene, GameObject* parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject* o = scene.createObject(name, parent);
    RectTransform& rt = rectOf(o);
    // Both anchors are the same point, so the size is plain width and height, and the position is
    // an offset from that point of the parent: anchor (0.5, 1) with y -110 lies 110 units below
    // the top centre.
    rt.setAnchors(anchor, anchor);
    rt.setAnchoredPosition(position);
    rt.setSizeDelta(size);
    return o;
}

Text* label(GameObject* o, float size, const Color& color, FontStyle style = FontStyle::Bold) {
    Text* t = o->addComponent<Text>();
    t->fontSize = size;
    t->fontStyle = style;
    t->color = color;
    t->bestFit = true;
    t->minFontSize = 14;
    return t;
}

GameObject* screenRoot(Scene& scene, const char* name) {
    GameObject* root = scene.createObject(name);
    // The root is kept across scene loads, so it goes away only when syncVideo or syncLeaderboard
    // destroys it.
    scene.dontDestroyOnLoad(root);
    root->addComponent<Canvas>()->sortingOrder = kTopmost;
    GameObject* backdrop = scene.createObject("Backdrop", root);
    RectTransform& rt = rectOf(backdrop);
    rt.ignoreSafeArea = true;
    // Anchors at opposite corners with a zero size delta stretch the backdrop over the whole
    // canvas, and ignoreSafeArea lets it reach the screen's edges.
    rt.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt.setSizeDelta({0.0f, 0.0f});
    Image* bg = backdrop->addComponent<Image>();  // takes every touch
    bg->color = Color(0.05f, 0.06f, 0.1f, 0.97f);
    bg->gradient = 0.5f;
    return root;
}

GameObject* button(Scene& scene, GameObject* parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                   const std::string& caption, const Color& color) {
    GameObject* b = node(scene, parent, name, anchor, position, size);
    Image* bg = b->addComponent<Image>();
    bg->color = color;
    bg->cornerRadius = 26;
    bg->gradient = 0.2f;
    bg->shadowSoftness = 10;
    // The background is the target graphic, so the button's pressed and disabled looks go to its
    // tint. Its color stays free for showBoard, which uses it to mark the selected tab.
    b->addComponent<Button>()->targetGraphic = bg;
    // The caption box is 15 units narrower on each side and 8 at top and bottom: a 340 by 110
    // button gets a 310 by 94 caption.
    GameObject* c = node(scene, b, "Caption", {0.5f, 0.5f}, {0.0f, 0.0f}, size - Vector2(30.0f, 16.0f));
    label(c, 40, Color(0.1f, 0.1f, 0.12f, 1.0f))->setText(caption);
    return b;
}

// The name of a board on its tab: the known boards ("level" or a platform id ending in ".level")
// by the lang table's words, others by their id.
std::string boardName(const std::string& boardIdText) {
    // Only the part after the last dot counts, so "game.boards.level" and "level" both give the
    // stage text. An id that matches no known board is shown as that last part, without its
    // prefix.
    const size_t dot = boardIdText.rfind('.');
    const std::string boardId = dot == std::string::npos ? boardIdText : boardIdText.substr(dot + 1);
    if (boardId == "level") return VideoPresenter::text("stage", "STAGE");
    if (boardId == "attack") return VideoPresenter::text("attack", "ATTACK");
    if (boardId == "defense") return VideoPresenter::text("defense", "DEFENSE");
    if (boardId == "timeattack") return VideoPresenter::text("time_attack", "TIME ATTACK");
    return boardId;
}

}  // namespace

void VideoPresenter::setTextSource(TextSource source) { textSource() = std::move(source); }

std::string VideoPresenter::text(const std::string& id, const std::string& fallback) {
    // Without an installed source the function object is empty, and calling it would throw.
    if (!textSource()) return fallback;
    std::string t = textSource()(id, fallback);
    // An empty answer counts as missing, so a gap in the game's table does not leave a blank
    // label.
    return t.empty() ? fallback : t;
}

// While a presenter exists, the video waits for its close button. The destructor turns auto-close
// back on, since otherwise a later video would have nothing to end it.
VideoPresenter::VideoPresenter(Scene&) { VideoOverlay::instance().setAutoClose(false); }
VideoPresenter::~VideoPresenter() { VideoOverlay::instance().setAutoClose(true); }

// "headless" counts as true when it is not set, so a run has to switch it off explicitly before a
// window is used.
bool VideoPresenter::windowMode() { return !Settings::getBool("headless", true) && Runner::hasWindowLoop(); }

RectTransform* VideoPresenter::videoCloseButton() const {
    return video_.close ? video_.close->getComponent<RectTransform>() : nullptr;
}

RectTransform* VideoPresenter::boardCloseButton() const {
    return board_.close ? board_.close->getComponent<RectTransform>() : nullptr;
}

std::vector<RectTransform*> VideoPresenter::boardTabs() const {
    std::vector<RectTransform*> out;
    for (const auto& [id, tab] : board_.tabs)
        if (tab) out.push_back(tab->getComponent<RectTransform>());
    return out;
}

std::vector<std::string> VideoPresenter::boardLines() const {
    std::vector<std::string> out;
    // Hidden labels are skipped, and showBoard shows either the three score labels or the empty
    // message. With scores the result is best, rank and one string holding all rows separated by
    // newlines; without scores it is the single message.
    for (const Ref<Text>& t : {board_.best, board_.rank, board_.list, board_.empty})
        if (t && t->gameObject()->activeInHierarchy() && !t->getText().empty()) out.push_back(t->getText());
    return out;
}

void VideoPresenter::onInput(Scene& scene) {
    syncVideo(scene);
    syncLeaderboard(scene);
}

// ---- the video -----------------------------------------------------------------------------------

void VideoPresenter::buildVideo(Scene& scene) {
    GameObject* root = screenRoot(scene, "PlatformVideo");
    // A fresh VideoScreen sets the shown values back to -1, which no real count equals, so the
    // first syncVideo after a build writes every label and dot.
    video_ = VideoScreen{};
    video_.root = root;
    GameObject* badge = node(scene, root, "Badge", {0.5f, 1.0f}, {0.0f, -110.0f}, {120.0f, 52.0f});
    Image* badgeBg = badge->addComponent<Image>();
    badgeBg->color = kGold;
    badgeBg->cornerRadius = 14;
    label(node(scene, badge, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 44.0f}), 30, Color(0.1f, 0.1f, 0.12f, 1.0f))
        ->setText("AD");
    video_.title = label(node(scene, root, "Title", {0.5f, 1.0f}, {0.0f, -200.0f}, {640.0f, 90.0f}), 56, Color(1.0f));
    video_.title->setText(text("video_title", "REWARDED VIDEO"));

    GameObject* ring = node(scene, root, "Ring", {0.5f, 0.5f}, {0.0f, 80.0f}, {2 * kRingRadius + 40, 2 * kRingRadius + 40});
    for (int i = 0; i < kRingDots; ++i) {
        // Clockwise from the top, as a clock's hand runs.
        const float a = static_cast<float>(M_PI) * 0.5f - 2.0f * static_cast<float>(M_PI) * i / kRingDots;
        GameObject* dot = node(scene, ring, "Dot", {0.5f, 0.5f}, {kRingRadius * std::cos(a), kRingRadius * std::sin(a)},
                               {22.0f, 22.0f});
        Image* img = dot->addComponent<Image>();
        img->circle = true;
        img->color = kGold;
        img->raycastTarget = false;
        video_.ringDots.push_back(img);
    }
    video_.countdown = label(node(scene, ring, "Seconds", {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 160.0f}), 120, Color(1.0f));
    video_.caption = label(node(scene, root, "Caption", {0.5f, 0.5f}, {0.0f, -170.0f}, {640.0f, 70.0f}), 34,
                           Color(0.85f, 0.88f, 0.95f, 1.0f), FontStyle::Normal);

    GameObject* track = node(scene, root, "Progress", {0.5f, 0.0f}, {0.0f, 330.0f}, {560.0f, 20.0f});
    Image* trackImg = track->addComponent<Image>();
    trackImg->color = kDim;
    trackImg->cornerRadius = 10;
    trackImg->raycastTarget = false;
    GameObject* fill = node(scene, track, "Fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 20.0f});
    video_.progress = fill->addComponent<Image>();
    video_.progress->color = kGold;
    video_.progress->cornerRadius = 10;
    video_.progress->fillHorizontal = true;
    video_.progress->fillAmount = 0;
    video_.progress->raycastTarget = false;

    GameObject* close = button(scene, root, "Close", {0.5f, 0.0f}, {0.0f, 190.0f}, {340.0f, 110.0f}, text("close", "CLOSE"), kGold);
    close->getComponent<Button>()->addListener([] { VideoOverlay::instance().close(); });
    // Hidden until syncVideo sees the countdown finished, so the player cannot skip from this
    // screen.
    close->setActive(false);
    video_.close = close;
}

void VideoPresenter::syncVideo(Scene& scene) {
    const VideoOverlay& overlay = VideoOverlay::instance();
    if (!overlay.active()) {
        // The widgets go first, then the references and shown values are reset, so the next video
        // starts from a clean build.
        if (video_.root) scene.destroy(video_.root.get());
        video_ = VideoScreen{};
        return;
    }
    if (!video_.root) buildVideo(scene);
    const auto& s = overlay.state();
    const bool done = s.canClose();
    // A video of length 0 counts as fully played, which also avoids dividing by zero.
    const double part = s.length > 0 ? std::clamp(s.elapsed / s.length, 0.0, 1.0) : 1.0;
    if (video_.progress) video_.progress->setFillAmount(static_cast<float>(part));
    // Rounding up keeps at least one dot lit until the end. At 1.2 s of a 5 s video, part is 0.24
    // and 0.76 * 24 = 18.24, so dots 0 to 18 stay lit and the last five are dim; the lit arc
    // shrinks back towards the top.
    const int lit = done ? 0 : static_cast<int>(std::ceil((1.0 - part) * kRingDots));
    if (lit != video_.shownDots) {
        video_.shownDots = lit;
        for (int i = 0; i < kRingDots; ++i)
            if (Image* dot = video_.ringDots[static_cast<size_t>(i)].get()) dot->color = i < lit ? kGold : kDim;
    }
    // Whole seconds are rounded up too: 3.8 s left reads "4", and "1" stays until the countdown is
    // over.
    const int left = done ? 0 : static_cast<int>(std::ceil(s.remaining()));
    // The texts and the close button are touched only when the second or the done flag changes;
    // the progress bar above moves every frame.
    if (left == video_.shownSeconds && done == video_.shownDone) return;
    video_.shownSeconds = left;
    video_.shownDone = done;
    if (video_.countdown) video_.countdown->setText(done ? "" : std::to_string(left));
    if (video_.caption)
        video_.caption->setText(done ? text("video_reward", "Reward earned!")
                                     : text("video_wait", "The reward comes when the video ends"));
    if (video_.close) video_.close->setActive(done);
}

// ---- the leaderboard -----------------------------------------------------------------------------

void VideoPresenter::buildBoard(Scene& scene) {
    GameObject* root = screenRoot(scene, "PlatformLeaderboard");
    board_ = BoardScreen{};
    board_.root = root;
    label(node(scene, root, "Title", {0.5f, 1.0f}, {0.0f, -120.0f}, {640.0f, 100.0f}), 64, kGold)
        ->setText(text("ranking", "RANKING"));

    GamesService& games = GamesService::instance();
    // The tab list is taken once, when the screen is built. A board that appears while the screen
    // is open gets its tab the next time it is opened.
    std::vector<std::string> ids;
    for (const GamesService::Board& b : games.boards()) ids.push_back(b.boardId);
    // The board the screen was opened on has a tab even before its first score.
    const std::string opened = games.screenBoard();
    if (!opened.empty() && std::find(ids.begin(), ids.end(), opened) == ids.end()) ids.push_back(opened);
    GameObject* row = node(scene, root, "Tabs", {0.5f, 1.0f}, {0.0f, -240.0f}, {660.0f, 80.0f});
    board_.tabRow = row;
    // Tabs are at most 200 wide and share the 660 row beyond three boards. Four boards give 165
    // each, centred at x = -247.5, -82.5, 82.5 and 247.5, so the row stays centred. Each button is
    // 10 narrower than its slot to leave a gap.
    const float width = ids.empty() ? 0.0f : std::min(200.0f, 660.0f / static_cast<float>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        const float x = (static_cast<float>(i) + 0.5f - static_cast<float>(ids.size()) * 0.5f) * width;
        GameObject* tab = button(scene, row, "Tab", {0.5f, 0.5f}, {x, 0.0f}, {width - 10.0f, 72.0f}, boardName(ids[i]), kSlate);
        tab->getComponentInChildren<Text>()->color = Color(1.0f);
        tab->getComponentInChildren<Text>()->fontSize = 30;
        // The listener keeps its own copy of the id, because ids is gone once this function
        // returns.
        const std::string id = ids[i];
        tab->getComponent<Button>()->addListener([this, id] { showBoard(id); });
        board_.tabs.push_back({id, tab});
    }
    GameObject* card = node(scene, root, "Card", {0.5f, 0.5f}, {0.0f, -10.0f}, {640.0f, 700.0f});
    Image* cardBg = card->addComponent<Image>();
    cardBg->color = Color(0.12f, 0.15f, 0.24f, 0.95f);
    cardBg->cornerRadius = 30;
    cardBg->outlineWidth = 3;
    cardBg->outlineColor = Color(1.0f, 1.0f, 1.0f, 0.15f);
    board_.best = label(node(scene, card, "Best", {0.5f, 1.0f}, {0.0f, -80.0f}, {580.0f, 90.0f}), 54, kGold);
    board_.rank = label(node(scene, card, "Rank", {0.5f, 1.0f}, {0.0f, -160.0f}, {580.0f, 60.0f}), 36, Color(1.0f));
    board_.list = label(node(scene, card, "Scores", {0.5f, 1.0f}, {0.0f, -450.0f}, {520.0f, 460.0f}), 30,
                        Color(0.88f, 0.9f, 0.96f, 1.0f), FontStyle::Normal);
    board_.list->wrap = true;
    board_.list->alignment = TextAnchor::UpperCenter;
    board_.empty = label(node(scene, card, "Empty", {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 80.0f}), 38, Color(1.0f));
    board_.empty->setText(text("ranking_empty", "No scores yet"));

    GameObject* close = button(scene, root, "Close", {0.5f, 0.0f}, {0.0f, 140.0f}, {340.0f, 110.0f}, text("close", "CLOSE"), kGold);
    close->getComponent<Button>()->addListener([] { GamesService::instance().closeScreen(); });
    board_.close = close;
    // The board the screen was opened on is selected first, otherwise the first listed one. With
    // no boards at all the id stays empty and showBoard displays the empty message.
    std::string first = opened;
    if (first.empty() && !ids.empty()) first = ids.front();
    showBoard(first);
}

// Selects a board: recolours the tabs, reads its scores afresh and fills the card. Scores are read
// only here, so a new score appears after a tab is pressed or the screen is reopened.
void VideoPresenter::showBoard(const std::string& boardId) {
    shownBoard_ = boardId;
    for (const auto& [id, tab] : board_.tabs)
        if (tab) tab->getComponent<Image>()->color = id == boardId ? kGold : kSlate;
    for (const auto& [id, tab] : board_.tabs)
        if (Text* t = tab ? tab->getComponentInChildren<Text>() : nullptr)
            t->color = id == boardId ? Color(0.1f, 0.1f, 0.12f, 1.0f) : Color(1.0f);
    const std::vector<int64_t> scores = boardId.empty() ? std::vector<int64_t>{} : GamesService::instance().bestScores(boardId, GamesService::boardScreenRows);
    const bool any = !scores.empty();
    for (const Ref<Text>& t : {board_.best, board_.rank, board_.list})
        if (t) t->gameObject()->setActive(any);
    if (board_.empty) board_.empty->gameObject()->setActive(!any);
    if (!any) return;
    // The first score is taken as the best, and the rows below keep the order in which bestScores
    // returned them.
    board_.best->setText(text("ranking_best", "BEST") + "  " + std::to_string(scores.front()));
    // The local service keeps this player's scores only: the player holds the board's first place.
    board_.rank->setText(text("ranking_rank", "MY RANK") + "  #1");
    std::string lines;
    // Row numbers start at 1, so scores 900 and 400 become "1.   900" and "2.   400", each ending
    // in a newline.
    for (size_t i = 0; i < scores.size(); ++i) lines += std::to_string(i + 1) + ".   " + std::to_string(scores[i]) + "\n";
    board_.list->setText(lines);
}

void VideoPresenter::syncLeaderboard(Scene& scene) {
    GamesService& games = GamesService::instance();
    if (!games.screenOpen()) {
        if (board_.root) scene.destroy(board_.root.get());
        board_ = BoardScreen{};
        shownBoard_.clear();
        return;
    }
    // An open screen is built once and then left alone; later changes come from its buttons.
    if (!board_.root) buildBoard(scene);
}

}  // namespace engine::vendor
