#pragma once
// Base of every behaviour attached to a GameObject.
//
// Lifecycle (driven by Scene):
//   awake()      once, when the object is created active or first becomes active in the hierarchy;
//                for an instantiated copy, before instantiate() returns.
//   onEnable()   after awake and whenever the component becomes active and enabled.
//   start()      once, before the component's first fixedUpdate or update.
//   fixedUpdate() each fixed step; update() each frame; lateUpdate() after animators.
//   onTriggerEnter/Exit, onCollisionEnter  during the fixed step (see physics).
//   onDisable()  when it stops being active and enabled; onDestroy() at destruction.
// Inactive objects and disabled components get none of the per-frame calls. Routines keep running
// while a component is disabled, and stop when its object is deactivated or destroyed.
#include <string>

#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct TypeInfo;

// The dense number of a registered type, for per-type lookup tables.
size_t registeredTypeSlot(const TypeInfo* type);

class Component : public Referenceable {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    Scene* scene() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Destroyed as a component (Scene::destroy(component)) or with its object.
    bool removed() const { return removed_; }

    // The registered type, or null for a type that never registered (it cannot be copied).
    const TypeInfo* typeInfo() const { return type_; }

    template <class T> T* getComponent() const;

    // Routines. The first step runs inside startRoutine. Starting on an inactive object logs and does
    // nothing (returns false). Names need not be unique; stopRoutine stops every routine of that name.
    bool startRoutine(const std::string& name, Routine routine);
    void stopRoutine(const std::string& name);
    void stopAllRoutines();
    bool isRoutineRunning(const std::string& name) const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collision&) {}
    virtual void onApplicationPause(bool) {}

private:
    friend class GameObject;
    friend class Scene;
    friend class ObjectCopier;
    friend class TemplateLoader;
    friend struct TypeInfo;

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool removed_ = false;
    size_t sceneIndex_ = 0;
};

}  // namespace engine
