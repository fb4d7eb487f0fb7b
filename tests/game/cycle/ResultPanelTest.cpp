// The result panel on its own: payment at opening, the x10 payment and its shower of coin icons.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "flow/DataManager.h"
#include "support/TempDir.h"
#include "ui/MovingCoin.h"
#include "ui/PanelResult.h"

using namespace engine;
using namespace game;

namespace {

// A single coin template with a 40 by 40 rectangle. It has to be registered as "tests/cycle/coin",
// because the panel's coinTemplate below refers to it by that name and two tests fetch it from the
// store directly.
const char* kCoin = R"({ "name": "Coin", "components": [ { "type": "RectTransform", "sizeDelta": [40, 40] },
                                                          { "type": "Image" }, { "type": "MovingCoin" } ] })";

// The root canvas is active while "Result" starts inactive, so opening and closing show up as a
// change of that child's own active flag. Paths that start with "#Result" tie the panel's fields
// to its children, and both buttons call back into the same PanelResult.
const char* kPanel = R"({
  "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
  "children": [ { "name": "Result", "active": false,
    "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      { "type": "PanelResult", "textReward": "#Result/Reward", "btnXten": "#Result/XTen", "btnNo": "#Result/No",
        "movingCoinTargetPos": "#Result/Target", "coinTemplate": "@tests/cycle/coin:MovingCoin" } ],
    "children": [
      { "name": "Reward", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "XTen", "components": [ { "type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 100] },
                                         { "type": "Image" }, { "type": "Button", "onClick": "#Result:PanelResult.requestXTen" } ] },
      { "name": "No", "components": [ { "type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [300, 100] },
                                       { "type": "Image" }, { "type": "Button", "onClick": "#Result:PanelResult.rewardNoThanks" } ] },
      { "name": "Target", "components": [ { "type": "RectTransform", "anchoredPosition": [-250, 560], "sizeDelta": [10, 10] } ] } ] } ]
})";

class ResultPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::reset();
        dir.useAsDataDir();
        // The instance pointer is static and can outlive a test, so it is cleared before a new
        // DataManager joins this test's scene. The two init calls below reach the component
        // through that pointer and therefore have to follow addComponent.
        DataManager::instance.reset();
        scene.createObject("Data")->addComponent<DataManager>();
        DataManager::instance->init();
        // This form of init hands over a callback for the coin count. The count is kept in
        // shownCoin, which starts at -1 so that a callback that never ran can't be mistaken for a
        // count of 0.
        DataManager::instance->init([this](int c) { shownCoin = c; });
        std::string error;
        ASSERT_TRUE(TemplateStore::addFromText("tests/cycle/coin", kCoin, &error)) << error;
        GameObject* proto = TemplateStore::addFromText("tests/cycle/result", kPanel, &error);
        ASSERT_TRUE(proto) << error;
        root = scene.instantiate(*proto);
        panel = root->findChild("Result")->getComponent<PanelResult>();
        // One frame runs before the test body and already leaves an entry in newPerFrame. Tests
        // that look at single frames therefore clear the vector first.
        step();
    }
    void TearDown() override {
        DataManager::instance.reset();
        Prefs::reset();
    }
    // Runs frames and counts every coin icon that came into existence.
    void step(int frames = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) {
            scene.frame(dt);
            int fresh = 0;
            for (MovingCoin* c : scene.findComponents<MovingCoin>(true))
                if (seen.insert(c->lifeToken()).second) ++fresh;
            newPerFrame.push_back(fresh);
        }
    }
    // Counts coins over the whole test, including those already gone, whereas liveCoins looks at
    // the scene as it is now.
    int coinsSeen() const { return static_cast<int>(seen.size()); }
    int liveCoins() const { return static_cast<int>(scene.findComponents<MovingCoin>(true).size()); }

    // Members are destroyed in reverse order, so the scene goes before the directory its data was
    // kept in. The root and panel pointers belong to the scene and are not freed here.
    testing_support::TempDir dir;
    Scene scene;
    GameObject* root = nullptr;
    PanelResult* panel = nullptr;
    int shownCoin = -1;
    std::set<std::shared_ptr<LifeToken>> seen;
    std::vector<int> newPerFrame;
};

// The purse goes from 100 to 137 inside panelOpen, with no frame in between. The second opening,
// with a reward of 0, must still write "+0" over the old text.
TEST_F(ResultPanelTest, OpeningPaysTheStageCoinsAtOnceAndOffersBothChoices) {
    DataManager::instance->addCoin(100);
    panel->panelOpen(37);
    EXPECT_TRUE(root->findChild("Result")->activeSelf());
    EXPECT_EQ(root->findChild("Result/Reward")->getComponent<Text>()->getText(), "+37");
    EXPECT_EQ(Prefs::getInt("coin"), 137);
    EXPECT_EQ(shownCoin, 137) << "the HUD follows";
    EXPECT_TRUE(root->findChild("Result/No")->activeSelf());
    EXPECT_TRUE(root->findChild("Result/XTen")->getComponent<Button>()->isInteractable());

    panel->panelOpen(0);
    EXPECT_EQ(root->findChild("Result/Reward")->getComponent<Text>()->getText(), "+0");
    panel->panelClose();
    EXPECT_FALSE(root->findChild("Result")->activeSelf());
}

// Opening pays 37 and xTen adds 370, which makes 407.
TEST_F(ResultPanelTest, TenTimesPaysTheBonusAndShowersFortyOneCoinsEverySecondFrameAtSixtyFps) {
    panel->panelOpen(37);
    newPerFrame.clear();
    panel->xTen();
    EXPECT_EQ(Prefs::getInt("coin"), 37 + 370) << "eleven times the reward in all";
    EXPECT_FALSE(root->findChild("Result/No")->activeSelf()) << "continue is hidden during the shower";
    EXPECT_FALSE(root->findChild("Result/XTen")->getComponent<Button>()->isInteractable());

    // At one coin every second frame, 41 coins need 1 + 40 * 2 = 81 frames. The remaining 39 of
    // the 120 give the last coin time to arrive.
    step(120);
    EXPECT_EQ(coinsSeen(), 41);
    int gaps = 0;
    // Looks at 79 neighbouring pairs in the first 80 frames. Coins at frames 0, 2, ... 78 give 40
    // gaps, and coins at 1, 3, ... 77 give 39, so the limit of 39 holds for either start.
    for (size_t i = 0; i + 1 < 80; ++i) {
        EXPECT_LE(newPerFrame[i], 1) << "at most one coin per frame";
        if (newPerFrame[i] == 1 && newPerFrame[i + 1] == 0) ++gaps;
    }
    EXPECT_GE(gaps, 39) << "one coin every second frame";
    EXPECT_EQ(liveCoins(), 0) << "every coin removed itself on arrival";
}

TEST_F(ResultPanelTest, AtThirtyFpsACoinStartsEveryFrameAndZeroRewardStillShowers) {
    panel->panelOpen(0);
    newPerFrame.clear();
    panel->xTen();
    step(41, 1.0 / 30.0);
    EXPECT_EQ(coinsSeen(), 41);
    for (int n : newPerFrame) EXPECT_EQ(n, 1);
    EXPECT_EQ(Prefs::getInt("coin"), 0);
}

// The way from (0, 0) to (300, 400) is 500 units long, and 3000 units a second at 60 fps make 50
// units a step. The first step happens inside move, before a frame has run.
TEST_F(ResultPanelTest, CoinFliesStraightAtThreeThousandUnitsPerSecond) {
    GameObject* copy = scene.instantiate(*TemplateStore::get("tests/cycle/coin"));
    auto* coin = copy->getComponent<MovingCoin>();
    coin->init(root->findChild("Result")->getComponent<RectTransform>());
    root->findChild("Result")->setActive(true);
    step();
    coin->move({0, 0}, {300, 400});
    EXPECT_NEAR(glm::length(coin->rt->getAnchoredPosition()), 50.0, 0.5) << "the first step runs at once";
    step();
    const Vector2 p = coin->rt->getAnchoredPosition();
    EXPECT_NEAR(glm::length(p), 100.0, 0.5) << "one more 60 fps frame";
    EXPECT_NEAR(p.y / p.x, 4.0 / 3.0, 1e-3);
    // Ten steps cover the 500 units and two are done, so ten more frames leave two to spare.
    step(10);
    EXPECT_EQ(liveCoins(), 0);
}

TEST_F(ResultPanelTest, CoinStartingWithinOneUnitOfTheTargetGoesOnItsFirstStep) {
    GameObject* copy = scene.instantiate(*TemplateStore::get("tests/cycle/coin"));
    root->findChild("Result")->setActive(true);
    auto* coin = copy->getComponent<MovingCoin>();
    coin->init(root->findChild("Result")->getComponent<RectTransform>());
    coin->move({10, 10}, {10.5f, 10});
    // The distance is 0.5, so move itself ends the flight. The mark is read before another frame
    // runs, while the object can still be asked.
    EXPECT_TRUE(copy->destroying());
}

}  // namespace
