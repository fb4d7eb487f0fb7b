/*
 * Checks which objects outlive a scene change. Two scenes are registered as builder functions that
 * count their runs; a component marks its own object as persistent and keeps a routine going while
 * the scenes are swapped around it.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

class Keeper : public Component {
public:
    static void reflect(Reflector<Keeper>&) {}
    // Runs inside addComponent, so the object is already marked before any later load is
    // requested.
    void awake() override { scene()->dontDestroyOnLoad(gameObject()); }
    Routine beat() {
        for (;;) {
            ++beats;
            co_await nextFrame();
        }
    }
    int beats = 0;
};

TEST(Persistence, PersistentObjectsSurviveSceneLoadsAndTheRestIsDestroyed) {
    int builds = 0;
    SceneManager::registerScene("test-a", [&](Scene& s) {
        ++builds;
        s.createObject("local-a");
    });
    SceneManager::registerScene("test-b", [&](Scene& s) {
        ++builds;
        s.createObject("local-b");
    });
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("test-a"));
    GameObject* keeperObj = scene.createObject("keeper");
    Keeper* keeper = keeperObj->addComponent<Keeper>();
    keeper->startRoutine("beat", keeper->beat());
    Ref<GameObject> local(scene.find("local-a"));

    scene.loadScene("test-b");
    EXPECT_TRUE(local) << "the load waits for the end of the frame";
    scene.frame(1.0 / 60.0);
    EXPECT_FALSE(local);
    EXPECT_EQ(scene.sceneName(), "test-b");
    EXPECT_TRUE(scene.find("local-b"));
    EXPECT_TRUE(scene.find("keeper"));

    // This load also takes effect at the end of the next frame. The builders have then run for a,
    // b and a again, which makes three.
    scene.loadScene("test-a");
    scene.frame(1.0 / 60.0);
    scene.frame(1.0 / 60.0);
    EXPECT_EQ(builds, 3);
    EXPECT_FALSE(scene.find("local-b"));
    EXPECT_EQ(scene.find("keeper"), keeperObj);
    // One beat falls inside startRoutine, and the three frames allow one more each.
    EXPECT_GE(keeper->beats, 3) << "routines of persistent objects go on";
}

TEST(Persistence, UnknownSceneIsReported) {
    Scene scene;
    EXPECT_FALSE(scene.loadSceneNow("no-such-scene"));
}

}  // namespace
