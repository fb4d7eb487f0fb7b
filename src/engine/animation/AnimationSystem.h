#pragma once
// The scene's animator phase: advances every active, enabled Animator once per frame with the
// frame's scaled step (after routines, before lateUpdate). Animators register themselves when
// enabled and leave when disabled or destroyed; an animator enabled during the phase starts
// with the next frame. The state machines and their events run one animator after the other;
// the poses are then sampled on the job pool and written here (see Animator.h for the culling).
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace engine {

class Animator;
class JobPool;

class AnimationSystem : public SceneSystem {
public:
    explicit AnimationSystem(Scene& scene);
    void onAnimate(Scene& scene, float dt) override;

    void add(Animator* animator);
    void remove(Animator* animator);
    size_t animatorCount() const { return animators_.size() - holes_; }
    // The pool that poses the skeletons (JobPool::shared() unless set); the poses are the same to
    // the bit whatever its number of threads.
    void setJobPool(JobPool& pool) { pool_ = &pool; }

private:
    void compact();
    bool takeView();
    bool inView(const Animator& animator) const;

    JobPool* pool_ = nullptr;
    std::vector<Animator*> animators_;
    std::vector<Animator*> posing_;
    Vector4 planes_[6];
    size_t holes_ = 0;
    bool animating_ = false;
};

}  // namespace engine
