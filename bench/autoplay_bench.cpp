// Headless autoplay throughput: simulated seconds per wall second of the bot playing the real play
// scene, on stage 1 and on the stage with the most enemies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Archive.h"
#include "engine/storage/Prefs.h"
#include "flow/AutoPlayer.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "stage/Area.h"
#include "stage/Stage.h"
#include "support/PlatformServices.h"
#include "ui/GxLocalization.h"

using namespace engine;
using namespace game;

namespace {

// Each benchmark picks a stage number and hands it to runAutoplay, which builds one Session and
// then times blocks of frames on it. The Session resets the global state, fills the scene with the
// persistent services and loads the play scene, in that order, before any frame is timed. The
// heaviest stage is found beforehand by summing the enemy counts in the stage templates, without
// playing them.
constexpr double kStep = 1.0 / 60.0;

// Counted enemies a stage template will create.
int plannedEnemies(int stage) {
    // An archive or template that does not load counts as 0 enemies, so the search goes on to the
    // next stage.
    std::string error;
    auto archive = Archive::open(GameManager::getBundleName(stage), error);
    GameObject* proto = archive ? archive->loadCached("Stage" + std::to_string(stage), error) : nullptr;
    if (!proto) return 0;
    int count = 0;
    // An area of 3 by 4 with limitEnemy on and limitEnemyCount 5 adds 12 + 5 = 17; a limit count
    // whose flag is off adds nothing.
    for (Area* a : proto->getComponentsInChildren<Area>(true))
        count += a->enemyCountX * a->enemyCountZ + (a->limitEnemy ? a->limitEnemyCount : 0) + (a->limitEnemy2 ? a->limitEnemyCount2 : 0);
    return count;
}

int heaviestStage() {
    // The static local runs the search once per process, since it opens an archive for every
    // stage.
    static const int heaviest = [] {
        int best = 1, most = -1;
        // Starting from -1 lets stage 1 win even with no enemies, and the strict comparison keeps
        // the lowest stage number on a tie.
        for (int n = 1; n <= GameManager::lastTemplateStage; ++n)
            if (const int c = plannedEnemies(n); c > most) {
                most = c;
                best = n;
            }
        return best;
    }();
    return heaviest;
}

// One play session: the persistent services, the play scene at `stage`, the bot.
struct Session {
    explicit Session(int stage) {
        setLogLevel(LogLevel::Warn);
        Screen::reset();
        Random::seed(3);
        PlayData::resetForNewRun();
        DataManager::instance.reset();
        scene = std::make_unique<Scene>();
        scene->createObject("DataManager")->addComponent<DataManager>();
        for (const char* t : {"templates/feedback/sound_manager", "templates/feedback/vib_manager",
                              "templates/services/localization", "templates/services/analytics",
                              "templates/services/leaderboard", "templates/services/primary_ads",
                              "templates/services/secondary_ads"})
            if (GameObject* proto = TemplateStore::get(t)) scene->instantiate(*proto);
        if (GxLocalization::instance) GxLocalization::instance->_initialize();
        Prefs::setString("firstinit", "ok");
        // The stage is chosen through the preferences, so it must be stored before the play scene
        // loads.
        Prefs::setInt("stage", stage);
        scene->loadSceneNow("Play");
        scene->system<AutoPlayer>();
        frames(120);  // start-up and stage set-up
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene->frame(kStep);
            // The platform services advance by the same step as the scene, keeping both on
            // simulated time.
            testing_support::PlatformServicesScope::pump(kStep);
        }
    }
    // Declared before the scene, so the services exist before it is built and are destroyed after
    // it.
    testing_support::PlatformServicesScope services;
    std::unique_ptr<Scene> scene;
};

void runAutoplay(benchmark::State& state, int stage, const char* counter) {
    // 1200 frames of 1/60 s make 20 simulated seconds per iteration. Later iterations continue the
    // same session; if three of them take 2 s of wall time, the counter reads 60 / 2 = 30.
    const int simFrames = 60 * 20;
    double sim = 0, wall = 0;
    Session session(stage);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        session.frames(simFrames);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        sim += simFrames * kStep;
    }
    state.counters[counter] = sim / wall;
    state.counters["stage"] = stage;
}

void BM_AutoplayStage1(benchmark::State& state) { runAutoplay(state, 1, "autoplay_speed_stage1_x"); }
void BM_AutoplayHeaviest(benchmark::State& state) { runAutoplay(state, heaviestStage(), "autoplay_speed_heaviest_x"); }

}  // namespace

BENCHMARK(BM_AutoplayStage1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoplayHeaviest)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
