#pragma once
// Singleton bases of the game's services. The first component of each type T wins: it becomes
// T::instance; a later copy destroys its own object when created. GxSingletonDontDestroy also marks
// its object to survive scene loads; GxSingleton ends with its scene.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

// The "first one wins, and lives for the whole run" rule of the persistent managers: a later copy
// destroys its own object; the first becomes `instance` and survives scene loads. Returns whether
// `self` is the one kept.
template <class T>
bool keepFirstPersistent(engine::Ref<T>& instance, T* self) {
    if (instance && instance.get() != self) {
        self->scene()->destroy(self->gameObject());
        return false;
    }
    instance = self;
    self->scene()->dontDestroyOnLoad(self->gameObject());
    return true;
}

template <class T>
class GxSingletonDontDestroy : public engine::Component {
public:
    static inline engine::Ref<T> instance;

    void awake() override { onCreated(); }

protected:
    // The creation step; derived classes that need awake() of their own call this first.
    virtual bool onCreated() { return keepFirstPersistent(instance, static_cast<T*>(this)); }
};

template <class T>
class GxSingleton : public engine::Component {
public:
    static inline engine::Ref<T> instance;

    void awake() override { onCreated(); }

protected:
    virtual bool onCreated() {
        if (instance && instance.get() != static_cast<T*>(this)) {
            scene()->destroy(gameObject());
            return false;
        }
        instance = static_cast<T*>(this);
        return true;
    }
};

}  // namespace game
