// Skeletons posed on the job pool: every bone of every fighter must come out the same, to the bit,
// whatever the number of threads, in crowds big enough for the pool to hand them out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/JobPool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

struct BonePose {
    Vector3 position;
    Quaternion rotation;
};

void collect(const GameObject& o, std::vector<BonePose>& out) {
    out.push_back({o.transform().localPosition(), o.transform().localRotation()});
    for (const GameObject* c : o.children()) collect(*c, out);
}

// A crowd of fighters, each told to run, strike or stagger at its own moments, posed for 90 frames.
std::vector<BonePose> poseCrowd(int workers, int fighters) {
    JobPool pool(workers);
    Scene scene;
    scene.makeCurrent();
    scene.system<AnimationSystem>().setJobPool(pool);
    const char* skins[] = {"templates/models/skins/skin_01", "templates/models/skins/skin_04"};
    std::vector<GameObject*> models;
    for (int i = 0; i < fighters; ++i) {
        GameObject* proto = TemplateStore::get(skins[i % 2]);
        if (!proto) return {};
        GameObject* m = scene.instantiate(*proto);
        m->transform().setPosition({static_cast<float>(i % 30) * 2.0f, 0, static_cast<float>(i / 30) * 2.0f});
        models.push_back(m);
    }
    std::vector<BonePose> poses;
    for (int f = 0; f < 90; ++f) {
        for (int i = 0; i < fighters; ++i) {
            Animator* a = models[static_cast<size_t>(i)]->getComponent<Animator>();
            if (!a) return {};
            const int phase = (f + i * 7) % 45;
            a->setBool("isMove", phase < 20);
            if (phase == 25) a->setTrigger(i % 3 == 0 ? "damage" : "attack");
        }
        scene.frame(1.0 / 60);
        if (f % 15 == 14)
            for (const GameObject* m : models) collect(*m, poses);
    }
    return poses;
}

}  // namespace

TEST(AnimationThreads, ACrowdOfFightersIsPosedTheSameToTheBitWhateverTheNumberOfThreads) {
    constexpr int kFighters = 450;
    const std::vector<BonePose> alone = poseCrowd(0, kFighters);
    ASSERT_FALSE(alone.empty()) << "the skins load and carry an animator";
    for (int workers : {1, 3}) {
        const std::vector<BonePose> shared = poseCrowd(workers, kFighters);
        ASSERT_EQ(shared.size(), alone.size());
        size_t first = alone.size();
        for (size_t i = 0; i < alone.size() && first == alone.size(); ++i)
            if (std::memcmp(&alone[i], &shared[i], sizeof(BonePose)) != 0) first = i;
        EXPECT_EQ(first, alone.size()) << workers << " workers: bone " << first << " differs";
    }
}
