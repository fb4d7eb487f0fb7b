#pragma once
// A closed square arena for fighter tests: four static walls tagged "wall" around a floor of half
// size w x d (the physics ground is the floor).
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"

namespace testing_support {

inline engine::GameObject* buildWalledArena(engine::Scene& scene, float w, float d) {
    engine::GameObject* arena = scene.createObject("Arena");
    struct Wall {
        engine::Vector3 center, size;
    };
    const Wall walls[] = {{{0, 1.5f, -d - 0.5f}, {2 * w + 2, 3, 1}},
                          {{0, 1.5f, d + 0.5f}, {2 * w + 2, 3, 1}},
                          {{-w - 0.5f, 1.5f, 0}, {1, 3, 2 * d}},
                          {{w + 0.5f, 1.5f, 0}, {1, 3, 2 * d}}};
    for (const Wall& b : walls) {
        engine::GameObject* o = scene.createObject("Wall", arena);
        o->tag = "wall";
        o->transform().setPosition(b.center);
        o->addComponent<engine::BoxCollider>()->size = b.size;
    }
    return arena;
}

}  // namespace testing_support
