/*
 * Switches a component on and off and manages its routines, passing the work to the owner's Scene;
 * without an owner or scene, routines are refused and the stop calls do nothing.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Scene* Component::scene() const { return owner_ ? owner_->scene() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    Scene* s = scene();
    if (s) s->refreshCalls(*this);
    // The new flag is already stored. The scene is told of the change only if the object is active
    // and the component has been awoken.
    if (!s || !owner_->activeInHierarchy() || !awoken_) return;
    if (e)
        s->componentBecameActive(*this);
    else
        s->componentBecameInactive(*this);
}

bool Component::startRoutine(const std::string& name, Routine routine) {
    Scene* s = scene();
    // enabled_ is not tested here: a disabled component on an active object may still start a
    // routine.
    if (!s || !owner_->activeInHierarchy() || owner_->destroying() || removed_) {
        logWarn("routine \"{}\" not started: {} is inactive", name, owner_ ? owner_->name : std::string("?"));
        return false;
    }
    return s->routines().start(this, name, std::move(routine));
}

void Component::stopRoutine(const std::string& name) {
    if (Scene* s = scene()) s->routines().stop(this, name);
}

void Component::stopAllRoutines() {
    if (Scene* s = scene()) s->routines().stopAll(this);
}

bool Component::isRoutineRunning(const std::string& name) const {
    Scene* s = scene();
    return s && s->routines().isRunning(this, name);
}

}  // namespace engine
