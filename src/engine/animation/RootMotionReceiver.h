#pragma once
// A component that takes the root motion of the animator on its own object. Each animator step
// calls onAnimatorMove with the position change the playing clips made this step, in world space.
// The receiver decides whether to apply it; without a receiver on the object, root motion is
// discarded and nothing moves.
//
//   class AniCallbackRootMotion : public AniCallback, public engine::RootMotionReceiver {
//       void onAnimatorMove(const engine::Vector3& delta) override { ... }
//   };
#include "engine/core/Math.h"

namespace engine {

class RootMotionReceiver {
public:
    virtual ~RootMotionReceiver() = default;
    virtual void onAnimatorMove(const Vector3& deltaPosition) = 0;
};

}  // namespace engine
