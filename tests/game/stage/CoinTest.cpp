// Coin drops from the scene's pool, collectible coins, their grid, the magnet and the scenery maker.
#include "StageFixture.h"

#include <cmath>
#include <set>

#include "engine/physics/SphereCollider.h"
#include "stage/CoinCheck.h"
#include "stage/DroppedCoin.h"
#include "stage/Item.h"
#include "stage/ItemMaker.h"
#include "stage/SidePropsMaker.h"
#include "stage/TileGenerator.h"

namespace stage_test {
namespace {

using engine::Vector3;

class Coins : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        pool = spawn("templates/stage/coin_pool")->getComponent<game::CoinDropManager>();
    }
    // The pool keeps its coins for good and hides the idle ones, so active means in use. The
    // result follows pool order, which the ring test relies on to match coin i with angle i.
    std::vector<game::DroppedCoin*> shown() {
        std::vector<game::DroppedCoin*> out;
        for (const auto& c : pool->coin)
            if (c->gameObject()->activeSelf()) out.push_back(c.get());
        return out;
    }
    game::CoinDropManager* pool = nullptr;
};

TEST_F(Coins, DropsLieOnARingAroundTheDropPoint) {
    ASSERT_EQ(game::CoinDropManager::instance.get(), pool);
    ASSERT_EQ(pool->coin.size(), 32u);
    EXPECT_TRUE(shown().empty()) << "the pool starts hidden";
    const Vector3 at(3, 0, -2);
    pool->dropCoin(at, 1);
    ASSERT_EQ(shown().size(), 1u);
    // The factor (1, 0, 1) removes the height, because the coin has already made its first rise
    // step when it is seen. A single coin uses no ring.
    EXPECT_LT(engine::distance(shown()[0]->transform().position() * Vector3(1, 0, 1), at), 1e-4f) << "exactly at the point";
    // Longer than the rise of about 0.63 s, so the coin is back in the pool before the next drop
    // is counted.
    runSeconds(1);

    pool->dropCoin(at, 3);
    auto coins = shown();
    ASSERT_EQ(coins.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Vector3 d = coins[i]->transform().position() - at;
        EXPECT_NEAR(std::hypot(d.x, d.z), 1.3f, 1e-4f);
        // atan2 gives -180 to 180 degrees, so the third coin comes out as -120. Adding 360 and
        // taking the remainder makes it 240, which is 120 * 2.
        const float angle = std::atan2(d.z, d.x) * 180.0f / 3.14159265f;
        EXPECT_NEAR(std::fmod(angle + 360.0f, 360.0f), 120.0f * i, 1e-2f) << "the first on the +x side, 120 degrees apart";
    }
    // 1 + 3 coins, credited at the drop itself: the second group is still rising here.
    EXPECT_EQ(storedCoins(), 4);
    EXPECT_EQ(game::PlayData::takenCoin, 4);
    runSeconds(1);
    EXPECT_TRUE(shown().empty()) << "coins go back to the pool at the top of their rise";
    // Starts at 2 because a single coin lies on the drop point, and ends at 8, the most that one
    // drop gives.
    for (int n = 2; n <= 8; ++n)
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(glm::length(pool->layout(n)[i]), 1.3f, 1e-5f);
}

TEST_F(Coins, DropCountsAreCappedAndThePoolLimitsWhatIsCredited) {
    struct Case {
        int count, shownAndCredited;
    } cases[] = {{0, 0}, {-3, 0}, {5, 5}, {8, 8}, {12, 8}};
    // Storage keeps growing from case to case, so the credit is measured as a difference. The
    // second at the end refills the pool. A count of 12 is cut to 8, and 0 or -3 gives nothing.
    for (const Case& c : cases) {
        const int before = storedCoins();
        pool->dropCoin(Vector3(0.0f), c.count);
        EXPECT_EQ(static_cast<int>(shown().size()), c.shownAndCredited) << c.count;
        EXPECT_EQ(storedCoins() - before, c.shownAndCredited) << c.count;
        runSeconds(1);
    }
    // 29 of 32 taken: a drop of 5 shows and credits 3.
    for (int i = 0; i < 3; ++i) pool->dropCoin(Vector3(0.0f), 8);
    // 3 * 8 + 5 = 29. No frame runs between these drops, so no coin can return to the pool in
    // between.
    pool->dropCoin(Vector3(0.0f), 5);
    ASSERT_EQ(shown().size(), 29u);
    const int before = storedCoins();
    pool->dropCoin(Vector3(10, 0, 0), 5);
    EXPECT_EQ(shown().size(), 32u);
    EXPECT_EQ(storedCoins() - before, 3);
    pool->dropCoin(Vector3(10, 0, 0), 5);
    EXPECT_EQ(storedCoins() - before, 3) << "an empty pool drops nothing";
}

TEST_F(Coins, ADroppedCoinStartsAtGroundLevelAndStopsAtHeightFiveExactly) {
    // Dropped below the ground on purpose: the coin must start from height 0, not from -2.
    pool->dropCoin(Vector3(0, -2, 0), 1);
    game::DroppedCoin* c = shown().at(0);
    // The first rise step runs at once with the frame's step; then one step per frame at 8 units/s.
    const float first = c->transform().position().y;
    // One step is 8 / 60 = 0.133, so after the first one the coin is between 0 and 0.2.
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 0.2f);
    int frames = 0;
    float last = first;
    // The height is noted before each step, so afterwards last is the height one frame before the
    // coin was hidden. The limit of 100 frames ends the loop if it never hides.
    while (c->gameObject()->activeSelf() && frames < 100) {
        last = c->transform().position().y;
        run(1);
        ++frames;
    }
    // Steps of 0.133 do not meet 5 by themselves, as 38 of them make about 5.07. Exact equality
    // therefore requires the height to be set to the limit and not left where the step ended.
    EXPECT_EQ(c->transform().position().y, 5.0f);
    EXPECT_LT(last, 5.0f);
    EXPECT_NEAR(frames / 60.0, 5.0 / 8.0, 2.0 / 60.0) << "a little more than five eighths of a second";
}

TEST_F(Coins, ItemMakerLaysOutTheGridAndReplacesAnOldAnchor) {
    engine::GameObject* maker = scene.createObject("Maker");
    // Away from the origin, so that grid places relative to the anchor differ from world
    // positions.
    maker->transform().setPosition(Vector3(5, 0, 5));
    engine::GameObject* old = scene.createObject("anchor", maker);
    for (int i = 0; i < 4; ++i) scene.createObject("OldCoin", old);
    auto* m = maker->addComponent<game::ItemMaker>();
    m->realTimeGen = false;
    m->item = engine::TemplateStore::get("templates/stage/coin");
    m->xCount = 2;
    m->zCount = 3;
    m->term = 1.5f;
    m->realTimeGenerate();
    ASSERT_EQ(maker->childCount(), 1) << "the old anchor is gone at once";
    engine::GameObject* anchor = maker->findChild("anchor");
    ASSERT_NE(anchor, old);
    std::vector<Vector3> at;
    for (engine::GameObject* c : anchor->children()) at.push_back(c->transform().localPosition());
    // x runs fastest: two coins 1.5 apart, then the next row in z, for three rows. The last is at
    // (1 * 1.5, 0, 2 * 1.5).
    EXPECT_EQ(at, (std::vector<Vector3>{{0, 0, 0}, {1.5f, 0, 0}, {0, 0, 1.5f}, {1.5f, 0, 1.5f}, {0, 0, 3}, {1.5f, 0, 3}}));
    // A fractional count rounds up: 2.5 gives columns 0, 1 and 2. With 0 or less the anchor is
    // still made but stays empty, so old coins do not remain.
    for (float count : {2.5f, 0.0f, -1.0f}) {
        m->xCount = count;
        m->zCount = 1;
        m->realTimeGenerate();
        EXPECT_EQ(maker->findChild("anchor")->childCount(), count > 0 ? 3 : 0) << count;
    }
    // The old anchor left the maker at once, but its objects are looked for only after a frame has
    // run.
    run(1);
    EXPECT_FALSE(scene.find("OldCoin")) << "the old coins are destroyed";
}

TEST_F(Coins, MagnetPullsCoinsToThePlayerWhoCollectsEachOnce) {
    engine::GameObject* p = spawn("templates/fighters/player", Vector3(0, 0, 0));
    auto* player = p->getComponent<game::Player>();
    player->init();
    player->changeState(State::Decision);
    engine::GameObject* magnet = spawn("templates/stage/coin_magnet");
    magnet->setParent(p, false);
    // A Ref reads as null once its object is destroyed. Plain pointers would dangle here, because
    // collected coins disappear while the test still looks at them.
    std::vector<engine::Ref<game::Item>> items;
    for (float x : {2.5f, -3.0f, 12.0f})
        items.emplace_back(spawn("templates/stage/coin", Vector3(x, 0, 2))->getComponent<game::Item>());
    // A coin may be collected and gone within the second: look at it only while it exists.
    bool attracted = false;
    runUntil(
        [&] {
            if (items[0] && items[0]->target.get() == magnet) attracted = true;
            return attracted;
        },
        1.0);
    EXPECT_TRUE(attracted) << "attracted by the magnet";
    ASSERT_TRUE(items[2]);
    EXPECT_EQ(items[2]->target.get(), nullptr) << "out of the magnet's reach";
    ASSERT_TRUE(runUntil([&] { return !items[0] && !items[1]; }, 3.0)) << "collected, risen and destroyed";
    EXPECT_EQ(storedCoins(), 2);
    EXPECT_EQ(game::PlayData::takenCoin, 2);
    EXPECT_TRUE(items[2]);
    // Leaves time for a late second contact to add to the total before it is compared again.
    runSeconds(1);
    EXPECT_EQ(storedCoins(), 2) << "each coin counts once";
}

TEST_F(Coins, ACollectedCoinRisesToHeightFourAndStaysCreditedOnce) {
    // Starts 20 units away so that the coin exists untouched for two frames. Moving the player
    // onto it then makes the contact happen at a known moment.
    engine::GameObject* p = spawn("templates/fighters/player", Vector3(0, 0, -20));
    p->getComponent<game::Player>()->init();
    game::Item* coin = spawn("templates/stage/coin", Vector3(0, 0, 0))->getComponent<game::Item>();
    // Held separately because the component goes away with its object, and the loop below has to
    // notice that.
    engine::Ref<engine::GameObject> o = coin->gameObject();
    run(2);
    p->transform().setPosition(Vector3(0, 0, 0));
    run(2);
    ASSERT_TRUE(coin->collected());
    // Collecting switches the collider off, so the rising coin cannot touch the player again and
    // be credited twice.
    EXPECT_FALSE(coin->col->enabled());
    float top = 0;
    // Reads the height before each frame, so top ends as the last height the coin had before it
    // was destroyed.
    while (o) {
        top = o->transform().position().y;
        run(1);
    }
    EXPECT_GT(top, 3.8f);
    EXPECT_LE(top, 4.0f);
    EXPECT_EQ(storedCoins(), 1);
}

TEST_F(Coins, SidePropsPlaceBetweenMinAndMaxInTheRectangle) {
    // Index k counts the rounds that placed k props. Both limits are included, so 0, 1 and 2
    // should each take a third of 300 rounds. The tolerance of 0.08 is about three standard
    // deviations.
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 300; ++i) {
        engine::GameObject* maker = scene.createObject("Props");
        // Fields are read in awake, as for a template copy: set them before the first activation.
        maker->setActive(false);
        engine::GameObject* tl = scene.createObject("tl", maker);
        engine::GameObject* br = scene.createObject("br", maker);
        // The two corners span x from -10 to -2 and z from 0 to 8: tl has the smaller x and the
        // larger z.
        tl->transform().setLocalPosition(Vector3(-10, 0, 8));
        br->transform().setLocalPosition(Vector3(-2, 0, 0));
        auto* s = maker->addComponent<game::SidePropsMaker>();
        s->props = {engine::TemplateStore::get("templates/stage/props/rock"), engine::TemplateStore::get("templates/stage/props/tree")};
        s->tl = tl;
        s->br = br;
        s->minCount = 0;
        s->maxCount = 2;
        s->lookdir = Vector3(1, 0, 0);
        maker->setActive(true);
        // The corner markers are children of the maker too and must not be counted as props.
        const int placed = maker->childCount() - 2;
        ASSERT_GE(placed, 0);
        ASSERT_LE(placed, 2);
        ++seen[placed];
        for (engine::GameObject* c : maker->children()) {
            if (c == tl || c == br) continue;
            const Vector3 at = c->transform().localPosition();
            EXPECT_TRUE(at.x >= -10 && at.x <= -2 && at.z >= 0 && at.z <= 8 && at.y == 0);
            EXPECT_LT(engine::distance(c->transform().forward(), Vector3(1, 0, 0)), 1e-4f);
        }
        scene.destroy(maker);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k] / 300.0, 1.0 / 3.0, 0.08) << k;
}

TEST_F(Coins, TileGeneratorWithOneKindPlacesItEverywhere) {
    engine::GameObject* g = scene.createObject("Ground");
    auto* t = g->addComponent<game::TileGenerator>();
    t->tiles = {engine::TemplateStore::get("templates/stage/tile_stone")};
    t->width = 3;
    t->length = 2;
    t->tileSize = 4;
    t->yOffset = 0.5f;
    t->genGround();
    engine::GameObject* anchor = g->findChild("anchor");
    ASSERT_EQ(anchor->childCount(), 6);
    for (engine::GameObject* c : anchor->children()) EXPECT_EQ(c->name, "TileStone");
    // The last of 3 * 2 tiles has column 2 and row 1, so it lies at (2 * 4, 0.5, 1 * 4).
    EXPECT_EQ(anchor->child(5)->transform().localPosition(), Vector3(8, 0.5f, 4));
    t->tiles.push_back(engine::TemplateStore::get("templates/stage/tile_dark"));
    t->width = 20;
    t->length = 20;
    t->genGround();
    int plain = 0;
    for (engine::GameObject* c : g->findChild("anchor")->children()) plain += c->name == "TileStone" ? 1 : 0;
    // With two kinds, the first is expected on about 80 percent of the 400 tiles. The tolerance of
    // 0.06 is three standard deviations of that share.
    EXPECT_NEAR(plain / 400.0, 0.8, 0.06);
}

}  // namespace
}  // namespace stage_test
