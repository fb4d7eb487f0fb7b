/*
 * Scatters a random number of props under this object, drawing kind, x and z separately for each,
 * so kinds can repeat and props can overlap; without props or either corner it places nothing.
 */
#include "stage/SidePropsMaker.h"

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(SidePropsMaker);

void SidePropsMaker::awake() {
    // The upper bound is exclusive, so counts of 2 and 4 give 2, 3 or 4 props.
    const int k = engine::Random::range(minCount, maxCount + 1);
    if (k <= 0 || props.empty() || !tl || !br) return;
    const Vector3 a = tl->transform().localPosition();
    const Vector3 b = br->transform().localPosition();
    const engine::Quaternion facing = engine::lookRotation(lookdir);
    for (int i = 0; i < k; ++i) {
        const engine::GameObject* kind = props[engine::Random::range(0, static_cast<int>(props.size()))].get();
        // An empty slot still uses up its turn, so fewer than k props may appear.
        if (!kind) continue;
        engine::GameObject* prop = scene()->instantiate(*kind, gameObject(), false);
        engine::Transform& t = prop->transform();
        t.setLocalScale(Vector3(1.0f));
        // tl holds the smaller x and the larger z: with tl at (-5, 10) and br at (5, 0), x runs
        // from -5 to 5 and z from 0 to 10.
        const float x = engine::Random::range(a.x, b.x);
        const float z = engine::Random::range(b.z, a.z);
        t.setLocalPosition(Vector3(x, 0, z));
        t.setLocalRotation(facing);
    }
}

}  // namespace game
