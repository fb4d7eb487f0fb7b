// Every stage template of the generated archives, set up as the game sets it up: it builds, its
// navigation mesh builds, the player can start on it, it counts enemies, it can be finished, and
// every enemy area and enemy stands on the mesh.
#include "StageFixture.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/navigation/NavMesh.h"
#include "stage/Area.h"
#include "stage/FinishFlag.h"
#include "stage/GoldBox.h"
#include "stage/RewardArea.h"
#include "stage/StageLook.h"
#include "engine/render/MeshRenderer.h"

namespace stage_test {
namespace {

using engine::Vector3;

// Both ends of the range are included, so an archive should hold to - from + 1 stages, for example
// 30 - 21 + 1 = 10 for levels2.
struct Expected {
    const char* archive;
    int from, to;
};

// The ranges join without gap or overlap, so walking through them visits each stage from 1 to 100
// once.
const Expected kArchives[] = {{"levels", 1, 20},  {"levels2", 21, 30}, {"levels3", 31, 50},
                              {"levels4", 51, 70}, {"levels5", 71, 100}};

class StageContent : public StageTest {
protected:
    // Looks for the nearest mesh point within 0.6 and then wants it less than 0.5 away along both
    // x and z. A point found 0.55 to the side is therefore rejected, while height is limited by
    // the search distance alone.
    bool onMesh(engine::NavMesh& mesh, const Vector3& p) {
        Vector3 hit;
        return mesh.samplePosition(p, 0.6f, hit) && std::abs(hit.x - p.x) < 0.5f && std::abs(hit.z - p.z) < 0.5f;
    }

    // Loads, sets up and checks one stage; returns its enemy count.
    int check(const engine::Archive& archive, const std::string& name, int n, bool timeAttack) {
        SCOPED_TRACE(archive.name() + "/" + name);
        std::string error;
        auto proto = archive.load(name, error);
        EXPECT_TRUE(proto) << error;
        // gtest's ASSERT macros cannot be used in a function that returns a value, so failures are
        // recorded with EXPECT and followed by an early return. The 0 then counts as no enemies
        // for the caller.
        if (!proto) return 0;
        // Set before makeStage, because the enemies get their levels while the stage initialises.
        game::PlayData::gameMode = timeAttack ? game::PlayData::GameMode::TimeAttack : game::PlayData::GameMode::Stage;
        game::Stage* stage = makeStage(proto->root, n);
        if (!stage) return 0;
        auto* mesh = stage->gameObject()->getComponent<engine::NavMesh>();
        EXPECT_TRUE(mesh && mesh->built() && !mesh->empty()) << "a navigation mesh";
        int enemies = stage->totalEnemyCount;
        // Without a mesh the position checks would use a null pointer or fail for every enemy, so
        // the single failure above stands for them.
        if (mesh && !mesh->empty()) {
            EXPECT_TRUE(stage->startPos && onMesh(*mesh, stage->startPos->transform().position())) << "a start node";
            EXPECT_FALSE(stage->areaList.empty());
            for (const auto& area : stage->areaList) {
                engine::GameObject* anchor = area->gameObject()->findChild("anchor");
                EXPECT_TRUE(anchor && onMesh(*mesh, anchor->transform().position())) << area->gameObject()->name;
                for (const auto& e : area->enemyList) {
                    EXPECT_TRUE(onMesh(*mesh, e->transform().position()))
                        << area->gameObject()->name << " enemy at " << e->transform().position().x << ","
                        << e->transform().position().z;
                    EXPECT_EQ(e->stats->curAttackLevel, timeAttack ? 10 : n);
                }
            }
        }
        EXPECT_GE(enemies, 1) << "at least one counted enemy";
        EXPECT_EQ(stage->curEnemyCount, enemies);
        // Each mode is finished in its own way, so the stage needs a finish flag in time attack
        // and a reward area otherwise; the object of the other mode is not required.
        if (timeAttack) {
            EXPECT_TRUE(stage->finishFlag) << "a finish flag";
            if (stage->finishFlag) {
                EXPECT_FALSE(stage->finishFlag->gameObject()->activeSelf()) << "hidden at first";
            }
        } else {
            EXPECT_TRUE(stage->rewardArea && stage->rewardArea->gb) << "a reward area with its gold box";
            if (stage->rewardArea) {
                EXPECT_FALSE(stage->rewardArea->gameObject()->activeSelf()) << "hidden at first";
            }
        }
        scene.destroy(stage->gameObject());
        run(1);
        return enemies;
    }
};

TEST_F(StageContent, EveryStageOfTheArchivesSetsUpAndCanBeFinished) {
    // One slot more than there are stages, so that the stage number is the index; slot 0 stays
    // unused.
    std::vector<int> counts(101, 0);
    for (const Expected& a : kArchives) {
        std::string error;
        auto archive = engine::Archive::open(a.archive, error);
        ASSERT_TRUE(archive) << error;
        std::set<std::string> names;
        for (const auto& n : archive->templateNames()) names.insert(n);
        for (int n = a.from; n <= a.to; ++n) {
            const std::string name = "Stage" + std::to_string(n);
            ASSERT_TRUE(names.count(name)) << a.archive << " lacks " << name;
            setStoredStage(n);
            counts[n] = check(*archive, name, n, false);
        }
        // Every expected name was found above, so an equal size means the archive contains nothing
        // else.
        EXPECT_EQ(names.size(), static_cast<size_t>(a.to - a.from + 1)) << a.archive << " holds only its stages";
    }
    // Harder further on: the last stages field more enemies than the first ones.
    int early = 0, late = 0;
    // Both sums cover ten stages, so they can be compared directly.
    for (int n = 1; n <= 10; ++n) early += counts[n];
    for (int n = 91; n <= 100; ++n) late += counts[n];
    EXPECT_GT(late, early * 2);
}

TEST_F(StageContent, TimeAttackStageIsOneLongRouteWithAFinishFlag) {
    std::string error;
    auto archive = engine::Archive::open("speciallevel", error);
    ASSERT_TRUE(archive) << error;
    ASSERT_TRUE(archive->contains("TimeAttackLevel"));
    // The stored stage is 37, yet check() expects level 10 from every enemy, since time attack
    // ignores the stage number. A stage that fails to load returns 0 and misses the minimum of 20
    // too.
    setStoredStage(37);
    EXPECT_GE(check(*archive, "TimeAttackLevel", 37, true), 20);
}

TEST_F(StageContent, GeneratorWritesTheSameArchivesOnEveryRun) {
    // Two fresh runs of the generator, compared byte for byte with each other and with the build's.
    testing_support::TempDir first, second;
    for (const auto* dir : {&first, &second}) {
        // Adjacent literals are joined by the compiler, so KNOCKOUT_SOURCE_DIR has to be a string
        // literal macro. The generator's output is discarded, which leaves the command itself as
        // the failure message.
        const std::string cmd = std::string("python3 " KNOCKOUT_SOURCE_DIR "/tools/stagegen/generate_stages.py --design ")
            + KNOCKOUT_SOURCE_DIR "/content/stages/design.json --content " KNOCKOUT_SOURCE_DIR "/content --out " +
            dir->str() + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // Binary mode keeps the bytes untouched. A file that cannot be opened reads as an empty
    // string, so the emptiness check below is needed: two missing files would otherwise compare
    // equal.
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* name : {"levels", "levels2", "levels3", "levels4", "levels5", "b", "speciallevel"}) {
        const std::string a = bytes(first.file(name));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, bytes(second.file(name))) << name;
        // Catches a build whose archives were made from older stage data than the generator now
        // reads.
        EXPECT_EQ(a, bytes(engine::Paths::archiveDir() + "/" + name)) << name << " of the build";
    }
}

TEST_F(StageContent, BossesGuardEveryTenthStage) {
    for (int n : {10, 20, 50, 100}) {
        std::string error;
        auto archive = engine::Archive::open(game::GameManager::getBundleName(n), error);
        ASSERT_TRUE(archive) << error;
        auto proto = archive->load("Stage" + std::to_string(n), error);
        ASSERT_TRUE(proto) << error;
        int bosses = 0;
        // Reads the settings straight from the loaded template. No stage is initialised, so this
        // counts the bosses asked for in the second special slot, not enemies created.
        for (game::Area* area : proto->root->getComponentsInChildren<game::Area>())
            if (area->limitEnemy2 && area->limitEnemyCount2 > 0) bosses += area->limitEnemyCount2;
        EXPECT_GE(bosses, 1) << "stage " << n;
    }
}

// Every band of stages wears its own palette: coloured ground slabs a shade apart, walls with caps,
// a field beyond the walls and the band's sky as the camera background.
TEST_F(StageContent, EachBandHasItsOwnGroundPaletteWithVariedTilesAndCappedWalls) {
    std::set<std::string> bands;
    std::set<std::array<int, 3>> firstTiles;
    // One stage from each of the five archives, in the order of kArchives.
    for (int n : {5, 25, 40, 60, 95}) {
        SCOPED_TRACE("stage " + std::to_string(n));
        std::string error;
        auto archive = engine::Archive::open(game::GameManager::getBundleName(n), error);
        ASSERT_TRUE(archive) << error;
        auto proto = archive->load("Stage" + std::to_string(n), error);
        ASSERT_TRUE(proto) << error;
        auto* look = proto->root->getComponent<game::StageLook>();
        ASSERT_NE(look, nullptr);
        bands.insert(look->band);
        engine::GameObject* ground = proto->root->findChild("Ground");
        ASSERT_NE(ground, nullptr);
        std::set<std::array<int, 3>> colours;
        int outside = 0;
        for (engine::MeshRenderer* mr : ground->getComponentsInChildren<engine::MeshRenderer>()) {
            const engine::Color c = mr->getMaterial().color;
            // Adding 0.5 before the cut rounds to the nearest step, so a channel stored as 50.9999
            // counts as 51 and float noise does not split one shade into two.
            colours.insert({int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)});
            if (mr->gameObject()->name == "Outside") ++outside;
        }
        EXPECT_GE(colours.size(), 6u) << "tiles vary in shade";
        EXPECT_EQ(outside, 4) << "the field beyond the walls on every side";
        // The set is ordered by red, then green, then blue, so its first entry is a repeatable
        // sample of the stage's palette.
        firstTiles.insert(*colours.begin());
        int walls = 0, caps = 0;
        for (engine::GameObject* c : proto->root->findChild("Walls")->children()) {
            // rfind with position 0 can match at the start alone, which makes it a prefix test;
            // numbered or suffixed names are counted too.
            if (c->name.rfind("Wall", 0) == 0) ++walls;
            if (c->name.rfind("Cap", 0) == 0) ++caps;
        }
        EXPECT_GT(walls, 0);
        EXPECT_EQ(caps, walls) << "every wall segment has its cap";
    }
    // Sets drop duplicates, so a size of five means that no two of the five stages share a band or
    // a sample colour.
    EXPECT_EQ(bands.size(), 5u) << "five bands, five looks";
    EXPECT_EQ(firstTiles.size(), 5u);
}

}  // namespace
}  // namespace stage_test
