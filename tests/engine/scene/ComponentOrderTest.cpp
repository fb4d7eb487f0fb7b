#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

std::vector<int>* ran = nullptr;

class Numbered : public Component {
public:
    int id = 0;
    void update() override {
        if (ran) ran->push_back(id);
    }
};

// Every frame updates the living components exactly once, in the order they were made, however many
// were removed before (components or whole objects) and however many were added after.
TEST(ComponentOrder, UpdatesFollowCreationOrderThroughRemovalsAndAdditions) {
    Scene scene;
    std::vector<int> log;
    ran = &log;
    std::vector<Numbered*> alive;
    int next = 0;
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            GameObject* o = scene.createObject("n" + std::to_string(next));
            auto* c = o->addComponent<Numbered>();
            c->id = next++;
            alive.push_back(c);
        }
    };
    auto removeEvery = [&](size_t stride, bool wholeObject) {
        std::vector<Numbered*> kept;
        for (size_t i = 0; i < alive.size(); ++i) {
            if (i % stride == 0) {
                if (wholeObject)
                    scene.destroy(alive[i]->gameObject());
                else
                    scene.destroy(alive[i]);
            } else {
                kept.push_back(alive[i]);
            }
        }
        alive = kept;
    };
    auto expectOneFrameInOrder = [&](const char* step) {
        scene.frame(1.0 / 60.0);  // the removals of the last step take effect at its end
        log.clear();
        scene.frame(1.0 / 60.0);
        std::vector<int> expected;
        for (Numbered* c : alive) expected.push_back(c->id);
        EXPECT_EQ(log, expected) << step;
    };

    add(40);
    expectOneFrameInOrder("forty made");
    removeEvery(13, true);  // a few: fewer than a quarter of the list
    expectOneFrameInOrder("a few objects gone");
    add(3);
    expectOneFrameInOrder("three added after a few went");
    removeEvery(2, false);  // half of them at once
    expectOneFrameInOrder("half the components gone");
    add(5);
    removeEvery(7, true);
    expectOneFrameInOrder("added and removed in one frame");
    removeEvery(1, true);
    expectOneFrameInOrder("all gone");
    add(2);
    expectOneFrameInOrder("new ones after all went");
    ran = nullptr;
}

}  // namespace
