#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/JobPool.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Fewer skeletons than this are posed by the caller alone: each pose made on a worker is read back
// on the caller's core, which cost more than the workers saved at 200 fighters and paid at 1000.
constexpr size_t kPosesSharedFrom = 400;

// A fighter-sized sphere around an animator's object: from its feet to well above its head.
constexpr float kViewRadius = 2.0f;
// The sphere's centre lies 1 above the object, so at scale 1 it reaches from 1 below to 3 above
// it.
constexpr float kViewLift = 1.0f;

// World position and lossy scale of a transform in one walk up its parents, with the arithmetic of
// Transform::position() and Transform::lossyScale().
void placement(const Transform& t, Vector3& position, Vector3& scale) {
    constexpr size_t kMaxDepth = 32;
    const Transform* chain[kMaxDepth];
    size_t depth = 0;
    // Up the objects, whose parent links are inline, rather than through Transform::parent().
    for (const GameObject* o = &t.gameObject(); o; o = o->parent()) {
        if (depth == kMaxDepth) {
            position = t.position();
            scale = t.lossyScale();
            return;
        }
        chain[depth++] = &o->transform();
    }
    position = t.localPosition();
    for (size_t i = 1; i < depth; ++i)
        position = chain[i]->localPosition() + chain[i]->localRotation() * (chain[i]->localScale() * position);
    scale = chain[depth - 1]->localScale();
    for (size_t i = depth - 1; i-- > 0;) scale = scale * chain[i]->localScale();
}

}  // namespace

AnimationSystem::AnimationSystem(Scene&) {
    animators_.reserve(256);
    posing_.reserve(256);
}

void AnimationSystem::add(Animator* a) {
    if (a->system_ == this) return;
    a->system_ = this;
    a->systemIndex_ = animators_.size();
    animators_.push_back(a);
}

void AnimationSystem::remove(Animator* a) {
    if (a->system_ != this) return;
    // Nulled rather than erased, because onAnimate may be walking the list by index and shifting
    // entries would make it skip one.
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

// The six planes of the main camera's view (Gribb and Hartmann), normals pointing inwards.
bool AnimationSystem::takeView() {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    // glm stores columns, so the transpose makes m[0] to m[3] the rows that the planes are built
    // from.
    const Matrix4 m = glm::transpose(cam->viewProjection());
    const Vector4 rows[4] = {m[0], m[1], m[2], m[3]};
    planes_[0] = rows[3] + rows[0];
    planes_[1] = rows[3] - rows[0];
    planes_[2] = rows[3] + rows[1];
    planes_[3] = rows[3] - rows[1];
    planes_[4] = rows[3] + rows[2];
    planes_[5] = rows[3] - rows[2];
    for (Vector4& p : planes_) {
        // Unit normals make the dot product in inView a distance that can be compared with the
        // radius.
        const float len = glm::length(Vector3(p));
        if (len > 0) p /= len;
    }
    return true;
}

bool AnimationSystem::inView(const Animator& a) const {
    Vector3 position, scale;
    placement(a.transform(), position, scale);
    // At least 1, so a shrunken object keeps the full sphere; at scale 3 the centre is 3 up and
    // the radius 6.
    const float size = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z), 1.0f});
    const Vector3 centre = position + Vector3(0, kViewLift * size, 0);
    const float radius = kViewRadius * size;
    for (const Vector4& p : planes_)
        if (glm::dot(Vector3(p), centre) + p.w < -radius) return false;
    return true;
}

void AnimationSystem::onAnimate(Scene&, float dt) {
    animating_ = true;
    const size_t n = animators_.size();
    posing_.clear();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (a && a->isActiveAndEnabled() && a->stepWithoutPose(dt)) posing_.push_back(a);
    }
    const bool culling = takeView();
    size_t kept = 0;
    for (Animator* a : posing_) {
        // Handlers of later animators may have removed this one.
        if (a->system_ != this || animators_[a->systemIndex_] != a) continue;
        if (culling && !a->alwaysAnimate && !inView(*a)) {
            a->skipPose();
            continue;
        }
        posing_[kept++] = a;
    }
    posing_.resize(kept);
    JobPool& pool = pool_ ? *pool_ : JobPool::shared();
    pool.forEach(posing_.size(), [this](size_t i) { posing_[i]->evaluatePose(); }, kPosesSharedFrom);
    for (size_t i = 0; i < posing_.size(); ++i) {
        if (i + 1 < posing_.size()) posing_[i + 1]->prefetchPose();
        posing_[i]->writePose();
    }
    animating_ = false;
    compact();
}

}  // namespace engine
