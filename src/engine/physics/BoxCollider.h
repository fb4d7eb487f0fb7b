/*
 * A box collider with full edge lengths, one unit each unless set otherwise.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 size{1.0f};

    static void reflect(Reflector<BoxCollider>& r) { r.base<Collider>().field("size", &BoxCollider::size); }
    ColliderShape shape() const override;
};

}  // namespace engine
