// The collections, the random weapon offer and a fighter in a chosen skin and weapon, drawn for
// real in a window (Xvfb when there is no display) from the play scene, and read back: the locked
// slots are dimmed and show their level, the offer's video button shows.
#include "CollectionsFixture.h"

#include "engine/window/WindowLoop.h"
#include "flow/AutoPlayer.h"
#include "combat/Enemy.h"
#include "support/DemoScene.h"
#include "support/PngProbe.h"
#include "support/VirtualDisplay.h"

namespace cycle_test {
namespace {

using testing_support::Png;
using testing_support::loadPng;
using testing_support::shareNear;

class CollectionsScreenshotTest : public CollectionsTest {
protected:
    // Renders a few frames in a window and reads the last one back; empty when no window can be had.
    Png shoot(const std::string& name) {
        RunOptions options;
        options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/" + name + ".png";
        options.frames = 4;
        const int code = runWindowed(scene, options);
        if (code == kExitNoWindow) return {};
        EXPECT_EQ(code, 0);
        return loadPng(options.screenshot);
    }
    const RectTransform& rectOf(Component& c) { return *c.gameObject()->getComponent<RectTransform>(); }

    testing_support::VirtualDisplay display;
};

TEST_F(CollectionsScreenshotTest, SkinCollection) {
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    startAt(12, 0, 4);
    stepSeconds(3);  // the stage's fade-in, which the paused panel would hold
    skins().panelOpen();
    const Png png = shoot("collection-skins");
    if (png.w == 0) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    EXPECT_GT(shareNear(png, rectOf(*slotOf(skins(), 11).imgLock), testing_support::hex("#1d2233"), 0.15f), 0.3f)
        << "a locked skin is dimmed";
}

TEST_F(CollectionsScreenshotTest, WeaponCollectionWithLockedSlots) {
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    startAt(25, 2);
    stepSeconds(3);
    weapons().panelOpen();
    ASSERT_TRUE(slotOf(weapons(), 3).isLock);
    const Png png = shoot("collection-weapons");
    if (png.w == 0) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    EXPECT_GT(shareNear(png, rectOf(*slotOf(weapons(), 3).textLevel), testing_support::hex("#ffd23f"), 0.2f), 0.02f)
        << "the level a locked weapon needs";
    EXPECT_LT(shareNear(png, rectOf(*slotOf(weapons(), 1).icon), testing_support::hex("#1d2233"), 0.1f), 0.5f)
        << "an unlocked weapon is not dimmed";
}

TEST_F(CollectionsScreenshotTest, RandomWeaponOffer) {
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    startAt(25);
    stepSeconds(3);
    openOffer();
    ASSERT_TRUE(shown(offer().mainWindow.get()));
    const Png png = shoot("random-weapon-offer");
    if (png.w == 0) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    EXPECT_GT(shareNear(png, rectOf(*buttonOn(offer(), "Window/Get")), testing_support::hex("#2fbf71"), 0.25f), 0.3f);
}

TEST_F(CollectionsScreenshotTest, FightInAChosenSkinAndWeapon) {
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    startAt(35, 3, 7);
    ASSERT_EQ(heldWeapon(), 3);
    auto& bot = scene.system<AutoPlayer>();
    // Play until the bot is fighting with an enemy close by.
    auto enemyNear = [&] {
        for (Enemy* e : scene.findComponents<Enemy>())
            if (!e->isDead && e->gameObject()->activeInHierarchy() &&
                glm::length(e->transform().position() - player().transform().position()) < 2.5f)
                return bot.attacks() > 2;
        return false;
    };
    ASSERT_TRUE(stepUntil(enemyNear, 60));
    step(20);
    const Png png = shoot("fight-skin-weapon");
    if (png.w == 0) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    EXPECT_EQ(heldWeapon(), 3);
    EXPECT_EQ(Prefs::getInt("skin"), 7);
}

}  // namespace
}  // namespace cycle_test
