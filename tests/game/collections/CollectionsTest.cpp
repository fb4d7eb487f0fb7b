// The skin and weapon collections and the random weapon offer inside the real play scene: the
// generated stage archives, the panels of the scene, the game flow's reward wiring, buttons pressed
// with touches and videos from the local ad networks.
#include "CollectionsFixture.h"

#include <map>
#include <set>

namespace cycle_test {
namespace {

TEST_F(CollectionsTest, SlotsUnlockFromTheirStageAndALockedSlotShowsItsLevel) {
    // Skins unlock from stages 1, 1, 1, 3, 6, 9, 13, 17, 22, 28, 35, 45; weapon k from 10 k + 1.
    struct Case {
        // Stage 10 has reached the skin stages 1, 1, 1, 3, 6 and 9, which makes six skins, but
        // weapon 1 needs stage 11, so one weapon. The pairs 10 and 11, 44 and 45, 90 and 91 stand
        // on both sides of an unlock.
        int stage, skinsUnlocked, weaponsUnlocked;
    } cases[] = {{1, 3, 1}, {2, 3, 1}, {3, 4, 1}, {10, 6, 1}, {11, 6, 2}, {44, 11, 5}, {45, 12, 5}, {90, 12, 9}, {91, 12, 10}};
    startAt(1);
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        setUpStage(c.stage);
        EXPECT_EQ(skins().unlockCount, c.skinsUnlocked);
        EXPECT_EQ(weapons().unlockCount, c.weaponsUnlocked);
        EXPECT_EQ(RunSummary::number("skinsUnlocked"), c.skinsUnlocked);
        EXPECT_EQ(RunSummary::number("weaponsUnlocked"), c.weaponsUnlocked);
        // The two panels have different types; without the casts the braced list would have no
        // common element type to loop over.
        for (PanelScrollView* panel : {static_cast<PanelScrollView*>(&skins()), static_cast<PanelScrollView*>(&weapons())}) {
            const int unlocked = panel == &skins() ? c.skinsUnlocked : c.weaponsUnlocked;
            for (int i = 0; i < static_cast<int>(panel->getSlot().size()); ++i) {
                Slot& s = slotOf(*panel, i);
                EXPECT_EQ(s.id, i);
                // The unlock stages never fall from one slot to the next, so the count alone
                // splits the row: slots below it are open, the rest locked.
                const bool locked = i >= unlocked;
                EXPECT_EQ(s.isLock, locked) << "slot " << i;
                EXPECT_EQ(s.button->isInteractable(), !locked) << "slot " << i;
                EXPECT_EQ(s.imgLock->gameObject()->activeSelf(), locked) << "slot " << i;
                EXPECT_EQ(s.textLevel->gameObject()->activeSelf(), locked) << "slot " << i;
                if (locked) EXPECT_EQ(s.textLevel->getText(), "LV" + std::to_string(s.unlockLevel));
            }
        }
    }
}

TEST_F(CollectionsTest, TestUnlocksOpenEverySlotButCountOnlyTheStageOnes) {
    startAt(11);
    // Set before the set-up, because that is when the slots are locked or opened anew. By stage
    // alone only weapons 0 and 1 would be open at stage 11.
    gm().isTest = true;
    setUpStage(11);
    for (const auto& s : weapons().getSlot()) EXPECT_FALSE(s->isLock) << "slot " << s->id;
    EXPECT_EQ(weapons().unlockCount, 2);
    EXPECT_FALSE(badge(weapons())) << "the stored count (10) is not beaten by test unlocks";
}

TEST_F(CollectionsTest, TheBadgeShowsWhenASlotUnlocksAndClearsOnceThePanelWasOpened) {
    // A new player: the store announces 3 skins and 1 weapon at the first start.
    createServices();
    // startAt would not do here: it stores unlock counts of 12 and 10, the full collections, and
    // no stage could then raise a badge.
    loadPlay();
    step(3);
    ASSERT_EQ(Prefs::getInt("skinUnlockCount"), 3);
    EXPECT_FALSE(badge(skins()));
    EXPECT_FALSE(badge(weapons()));
    setUpStage(2);
    EXPECT_FALSE(badge(skins())) << "stage 2 unlocks nothing new";
    setUpStage(3);
    EXPECT_TRUE(badge(skins())) << "the fourth skin";
    EXPECT_FALSE(badge(weapons()));
    EXPECT_EQ(Prefs::getInt("skinUnlockCount"), 4);
    // The badge sits on the upgrade panel's skin button; opening and closing the panel clears it.
    upgrade().panelOpen();
    step(2);
    // badge looks only at the image's own active flag and can be true under a closed panel. shown
    // also needs the parents to be active, hence the upgrade panel is opened first.
    ASSERT_TRUE(shown(*skins().imgNew));
    tap(buttonOn(upgrade(), "Skin"));
    ASSERT_TRUE(shown(skins()));
    tap(doneButton(skins()));
    EXPECT_FALSE(shown(skins()));
    EXPECT_FALSE(badge(skins()));
    // Announced once: the same unlock count at the next set-ups raises nothing.
    setUpStage(3);
    EXPECT_FALSE(badge(skins()));
    // From stage 3 to 11 the skin count goes from 4 to 6 and the weapon count from 1 to 2, so one
    // set-up raises both badges.
    setUpStage(11);
    EXPECT_TRUE(badge(skins())) << "skins 5 and 6";
    EXPECT_TRUE(badge(weapons())) << "the second weapon";
    setUpStage(12);
    EXPECT_FALSE(badge(skins())) << "a set-up without new unlocks hides it";
    EXPECT_FALSE(badge(weapons()));
}

TEST_F(CollectionsTest, OpeningPausesAndClosingEquipsStoresAndResumes) {
    // Stage 11 opens weapons 0 and 1 and leaves 2 locked, which gives the test a slot to choose
    // and a slot to be refused. Skin 5, from stage 9, is open as well.
    startAt(11);
    upgrade().panelOpen();
    step(2);
    tap(buttonOn(upgrade(), "Weapon"));
    ASSERT_TRUE(shown(weapons()));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const double before = Time::time();
    step(30);
    // The comparison can be exact: at time scale 0 the 30 steps add nothing to the game time.
    EXPECT_EQ(Time::time(), before) << "game time stands still while the panel is open";
    ASSERT_TRUE(weapons().curSlot);
    EXPECT_EQ(weapons().curSlot->id, 0) << "the stored weapon is selected";
    RectTransform* frame = weapons().imgSelected->gameObject()->getComponent<RectTransform>();
    // The frame keeps a fixed offset of (100, -96) from the anchored position of the selected
    // slot, so its place shows which slot the player sees as chosen.
    EXPECT_EQ(frame->getAnchoredPosition(),
              slotOf(weapons(), 0).gameObject()->getComponent<RectTransform>()->getAnchoredPosition() + Vector2(100, -96));

    tap(&slotOf(weapons(), 2));
    EXPECT_EQ(weapons().curSlot->id, 0) << "a locked slot cannot be chosen";
    // The tap above goes through the slot's button, which is not interactable while locked. This
    // call goes round the button, so setSelect has to refuse a locked slot itself.
    slotOf(weapons(), 2).setSelect();
    EXPECT_EQ(weapons().curSlot->id, 0) << "not even by a call";
    tap(&slotOf(weapons(), 1));
    EXPECT_EQ(weapons().curSlot->id, 1);
    EXPECT_EQ(frame->getAnchoredPosition(),
              slotOf(weapons(), 1).gameObject()->getComponent<RectTransform>()->getAnchoredPosition() + Vector2(100, -96));
    EXPECT_EQ(heldWeapon(), 0) << "nothing changes before the panel closes";

    // Taken just before closing, so the difference afterwards is what this one change of weapon
    // added.
    const int weaponChanges = GxAnalytics::instance->loadEventCondition().weaponChangeCount;
    tap(doneButton(weapons()));
    EXPECT_FALSE(shown(weapons()));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(GxAnalytics::instance->loadEventCondition().weaponChangeCount, weaponChanges + 1);
    EXPECT_EQ(heldWeapon(), 1);
    EXPECT_EQ(Prefs::getInt("weapon"), 1);
    EXPECT_EQ(RunSummary::number("weapon"), 1);

    // The skin collection the same way; reopening without a change re-applies and stores.
    tap(buttonOn(upgrade(), "Skin"));
    ASSERT_TRUE(shown(skins()));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    tap(&slotOf(skins(), 5));
    tap(doneButton(skins()));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Prefs::getInt("skin"), 5);
    EXPECT_EQ(RunSummary::number("skin"), 5);
    const int skinChanges = GxAnalytics::instance->loadEventCondition().skinChangeCount;
    // Changes the stored skin while the panel is closed and slot 5 was its last choice. Opening
    // must therefore read the store again rather than keep its old selection.
    Prefs::setInt("skin", 0);
    tap(buttonOn(upgrade(), "Skin"));
    EXPECT_EQ(skins().curSlot->id, 0) << "opening selects the stored skin";
    tap(doneButton(skins()));
    EXPECT_EQ(Prefs::getInt("skin"), 0) << "applied and stored again";
    EXPECT_EQ(GxAnalytics::instance->loadEventCondition().skinChangeCount, skinChanges) << "no change, no event";
}

TEST_F(CollectionsTest, TheOfferIsAlwaysALockedWeapon) {
    struct Case {
        // With weapon k opening at stage 10 k + 1, stage 21 has weapons 0 to 2 open and 3 to 9
        // locked; stage 71 leaves 8 and 9, and stage 90 is one short of the last.
        int stage;
        std::set<int> locked;
    } cases[] = {{21, {3, 4, 5, 6, 7, 8, 9}}, {71, {8, 9}}, {90, {9}}};
    startAt(1);
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        setUpStage(c.stage);
        std::map<int, int> drawn;
        for (int i = 0; i < 60; ++i) {
            openOffer();
            ASSERT_TRUE(shown(offer().mainWindow.get()));
            ++drawn[offer().randomWeaponID];
            offer().panelClose();
            // The upgrade panel follows a closed offer, so it is put away too before the next
            // draw.
            upgrade().panelClose();
        }
        for (const auto& [id, times] : drawn) EXPECT_TRUE(c.locked.count(id)) << "weapon " << id << " is unlocked";
        // Each drawn weapon was found in the locked set above, so equal sizes mean that the two
        // sets are the same.
        EXPECT_EQ(drawn.size(), c.locked.size()) << "every locked weapon comes up";
        // Asks for a third of an even share, in whole numbers: with seven locked weapons 60 / 7 is
        // 8 and 8 / 3 is 2 draws; with two it is 10, with one 20.
        for (const auto& [id, times] : drawn) EXPECT_GE(times, 60 / static_cast<int>(c.locked.size()) / 3) << "weapon " << id;
    }
}

TEST_F(CollectionsTest, ATakenWeaponIsWornForTheStageOnlyAndTheStoredOneComesBack) {
    startAt(21, 1);
    ASSERT_EQ(heldWeapon(), 1);
    // The order matters: the stage clear pass moves the player on to stage 22, and the restart
    // pass plays there. Weapons 0 to 2 are the open ones at both stages, so the lower bound of 3
    // on the offer holds in both passes.
    for (const char* end : {"stage clear", "restart"}) {
        SCOPED_TRACE(end);
        openOffer();
        const int offered = offer().randomWeaponID;
        ASSERT_GE(offered, 3);
        tap(buttonOn(offer(), "Window/Get"));
        // The fixture sets videos to one second, so five seconds leave room for the video and the
        // closing of the panel.
        ASSERT_TRUE(stepUntil([&] { return !shown(offer()); }, 5)) << "the video pays";
        EXPECT_EQ(heldWeapon(), offered);
        EXPECT_TRUE(PlayData::isRandomWeapon);
        EXPECT_EQ(Prefs::getInt("weapon"), 1) << "not stored";
        EXPECT_TRUE(shown(upgrade()));
        if (std::string(end) == "stage clear") {
            gm().stageFinish();
            step(3);
        } else {
            ui().panelDead->restart();
            step(3);
            // The restart may leave no stage for a while, so the weapon is only looked at once
            // there is one again.
            ASSERT_TRUE(stepUntil([&] { return stage() != nullptr; }, 5));
        }
        // After a stage clear this is checked before the result panel and the next stage:
        // finishing the stage is what must bring the stored weapon back.
        EXPECT_EQ(heldWeapon(), 1);
        EXPECT_FALSE(PlayData::isRandomWeapon);
        EXPECT_EQ(Prefs::getInt("weapon"), 1);
        if (std::string(end) == "stage clear") {
            ASSERT_TRUE(stepUntil([&] { return ui().panelResult && shown(*ui().panelResult); }, 10));
            gm().nextStage();
            ASSERT_TRUE(stepUntil([&] { return Prefs::getInt("stage") == 22; }, 10));
            step(3);
        }
    }
}

// The checkpoint at a stage's start draws the offer; whatever becomes of it, the upgrade panel
// follows while the player stands there.
enum class Outcome { Taken, Closed, NoVideo, NothingToOffer };

// CollectionsTest already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class CheckpointOfferTest : public CollectionsTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(CheckpointOfferTest, TheUpgradePanelFollowsTheOffer) {
    const Outcome outcome = GetParam();
    // The ad setting comes before the restart, so the services start again with it in place.
    Settings::set("ads", outcome == Outcome::NoVideo ? "never" : "always");
    services->restartServices();
    // At stage 95 all ten weapons are open and nothing is left to offer; at stage 12 weapons 2 to
    // 9 are still locked.
    startAt(outcome == Outcome::NothingToOffer ? 95 : 12);
    CheckPoint* checkpoint = scene.findComponent<CheckPoint>();
    ASSERT_NE(checkpoint, nullptr);
    // From in front of the checkpoint, with whatever its own roll opened put away, into it.
    const Vector3 at = checkpoint->transform().position();
    // The player has to be outside for a few steps first, so that moving back counts as entering
    // the checkpoint anew.
    player().transform().setPosition(at - Vector3(0, 0, 6));
    step(3);
    offer().gameObject()->setActive(false);
    upgrade().panelClose();
    // Fixes what the checkpoint will open, in place of its own roll; lastOffer confirms the choice
    // below.
    checkpoint->showRandomWeapon = true;
    checkpoint->forceOpen = false;
    player().transform().setPosition(at);
    step(3);
    // This also holds when no weapon is locked: the checkpoint still picks the offer and its panel
    // is active, and only after the wait does it turn out to be empty.
    ASSERT_EQ(checkpoint->lastOffer, CheckPoint::Offer::RandomWeapon);
    EXPECT_TRUE(shown(offer()));
    EXPECT_FALSE(shown(offer().mainWindow.get())) << "nothing for the first second";
    EXPECT_FALSE(shown(upgrade()));
    stepSeconds(1.1);
    switch (outcome) {
        case Outcome::Taken:
            tap(buttonOn(offer(), "Window/Get"));
            // The result is not checked here: if the video never paid, the offer would still be
            // open and the check after the switch would fail.
            stepUntil([&] { return !shown(offer()); }, 5);
            EXPECT_TRUE(PlayData::isRandomWeapon);
            break;
        case Outcome::Closed:
            tap(buttonOn(offer(), "Window/Close"));
            break;
        case Outcome::NoVideo:
            tap(buttonOn(offer(), "Window/Get"));
            // Sixty steps are one second, as long as a test video lasts, so a video that did start
            // would have had its time.
            step(60);
            EXPECT_FALSE(videoPlaying());
            EXPECT_TRUE(shown(offer())) << "the offer stays open";
            EXPECT_FALSE(shown(upgrade()));
            tap(buttonOn(offer(), "Window/Close"));
            EXPECT_FALSE(PlayData::isRandomWeapon);
            break;
        // No tap is needed: with nothing to offer the panel closes by itself when its wait is
        // over.
        case Outcome::NothingToOffer:
            break;
    }
    EXPECT_FALSE(shown(offer()));
    EXPECT_TRUE(shown(upgrade()));
    // Walking off the checkpoint closes the upgrade panel as usual.
    player().transform().setPosition(at - Vector3(0, 0, 6));
    step(3);
    EXPECT_FALSE(shown(upgrade()));
}

// Gives each case a readable suffix in place of its index. gtest takes only letters, digits and
// underscores here, and no two cases may share a name.
std::string outcomeName(const ::testing::TestParamInfo<Outcome>& info) {
    switch (info.param) {
        case Outcome::Taken: return "Taken";
        case Outcome::Closed: return "Closed";
        case Outcome::NoVideo: return "NoVideo";
        case Outcome::NothingToOffer: return "NothingToOffer";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CheckpointOfferTest,
                         ::testing::Values(Outcome::Taken, Outcome::Closed, Outcome::NoVideo, Outcome::NothingToOffer),
                         outcomeName);

TEST_F(CollectionsTest, WithEveryWeaponUnlockedTheUpgradePanelOpensWithoutAnOffer) {
    startAt(91);
    ASSERT_TRUE(offer().lockedWeapons().empty());
    offer().panelOpen();
    step(2);
    // Two steps are far less than the one-second wait, which runs even when there is nothing to
    // offer; the 1.05 seconds below carry it past the end.
    EXPECT_FALSE(shown(upgrade()));
    stepSeconds(1.05);
    EXPECT_FALSE(shown(offer()));
    EXPECT_TRUE(shown(upgrade()));
}

TEST_F(CollectionsTest, TakingTheOfferAfterADeathReportsBothEventsAndClosingClearsTheFlag) {
    startAt(21);
    // Set by hand in place of a real death; taking the offer is expected to use the flag up.
    DataManager::instance->isDead = true;
    openOffer();
    tap(buttonOn(offer(), "Window/Get"));
    ASSERT_TRUE(stepUntil([&] { return !shown(offer()); }, 5));
    EXPECT_FALSE(DataManager::instance->isDead);
    EXPECT_EQ(analyticsEvents("weapon"), 1u);
    EXPECT_EQ(analyticsEvents("die_weapon"), 1u);
    openOffer();
    tap(buttonOn(offer(), "Window/Get"));
    ASSERT_TRUE(stepUntil([&] { return !shown(offer()); }, 5));
    // The count covers the whole event list, so the first take is still in it. The second take
    // came without a death and adds to this event only.
    EXPECT_EQ(analyticsEvents("weapon"), 2u);
    EXPECT_EQ(analyticsEvents("die_weapon"), 1u);
}

}  // namespace
}  // namespace cycle_test
