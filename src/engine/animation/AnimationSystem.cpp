#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace engine {

AnimationSystem::AnimationSystem(Scene&) { animators_.reserve(256); }

void AnimationSystem::add(Animator* a) {
    if (a->system_ == this) return;
    a->system_ = this;
    a->systemIndex_ = animators_.size();
    animators_.push_back(a);
}

void AnimationSystem::remove(Animator* a) {
    if (a->system_ != this) return;
    animators_[a->systemIndex_] = nullptr;
    a->system_ = nullptr;
    ++holes_;
    if (!animating_) compact();
}

void AnimationSystem::compact() {
    if (holes_ == 0) return;
    size_t out = 0;
    for (Animator* a : animators_) {
        if (!a) continue;
        a->systemIndex_ = out;
        animators_[out++] = a;
    }
    animators_.resize(out);
    holes_ = 0;
}

void AnimationSystem::onAnimate(Scene&, float dt) {
    animating_ = true;
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (a && a->isActiveAndEnabled()) a->step(dt);
    }
    animating_ = false;
    compact();
}

}  // namespace engine
