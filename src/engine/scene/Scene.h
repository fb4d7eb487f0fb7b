#pragma once
// The scene world: owns every live GameObject, the clock, the routines and the per-scene systems
// (physics, navigation, animation, rendering, input), and runs the frame:
//
//   1. input                  systems' onInput
//   2. fixed steps            while the accumulated scaled time holds a fixed step: pending start(),
//                             fixedUpdate() of every active component, systems' onFixedStep (the
//                             physics step and its callbacks); none while the time scale is 0
//   3. update()               pending start() first, then update() of every active component
//   4. routines               resumed in start order
//   5. animators              systems' onAnimate
//   6. lateUpdate()
//   7. render                 systems' onRender (window mode only)
//   8. end of frame           delayed destructions that came due, objects marked for destruction are
//                             destroyed, a requested scene load takes effect
//
// One Scene lives for the application; loading a scene by name destroys every object that is not
// persistent, tells the systems, and builds the named scene document. Persistent objects survive.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

namespace engine {

class Scene;

// A per-scene engine service hooked into the frame. Created on first use with Scene::system<T>().
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void onInput(Scene&) {}
    virtual void onFixedStep(Scene&, float /*step*/) {}
    virtual void onAnimate(Scene&, float /*dt*/) {}
    virtual void onRender(Scene&) {}
    virtual void onEndFrame(Scene&) {}
    // All non-persistent objects are gone; the next scene document is about to be built.
    virtual void onSceneUnloaded(Scene&) {}
    virtual void onSceneLoaded(Scene&) {}
    // Lower runs first within each phase.
    virtual int order() const { return 0; }
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that runs (the last one constructed, or the one inside frame()).
    static Scene* current();
    void makeCurrent();

    Clock& clock() { return clock_; }
    RoutineScheduler& routines() { return routines_; }

    GameObject* createObject(const std::string& name = "GameObject", GameObject* parent = nullptr);
    // Copies a template prototype or a live object (with its children and components). Every
    // component of the copy has had awake() (if the copy is active) before this returns.
    GameObject* instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr, bool worldPositionStays = false);
    // Instantiates every child of a document root as a top-level object (scenes).
    std::vector<GameObject*> instantiateChildren(const GameObject& documentRoot);

    // Destruction takes effect at the end of the frame (delay 0) or at the end of the first frame
    // whose scaled time has passed the delay.
    void destroy(GameObject* object, float delay = 0);
    void destroy(Component* component);
    void dontDestroyOnLoad(GameObject* object);
    bool isPersistent(const GameObject* object) const;

    // Top-level objects in creation order.
    std::vector<GameObject*> roots() const;
    // A top-level object by name, or a path "Root/Child".
    GameObject* find(const std::string& nameOrPath) const;
    std::vector<GameObject*> findWithTag(const std::string& tag) const;
    template <class T> T* findComponent(bool includeInactive = false) const;
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const;
    size_t objectCount() const { return objects_.size(); }

    // One whole frame with the given real time step.
    void frame(double realDt);

    // Scene documents by name (SceneManager resolves names to documents).
    void loadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool loadPending() const { return !pendingScene_.empty(); }
    // Builds a scene document now (used at start-up and by tests); false on a content error.
    bool loadSceneNow(const std::string& name);

    void applicationPause(bool paused);

    template <class T> T& system();
    template <class T> T* findSystem() const;

    // Called for each component as it is destroyed; used by systems keeping indexes.
    void registerComponentListener(std::function<void(Component&, bool added)> listener);

private:
    friend class GameObject;
    friend class Component;

    void adopt(GameObject* object);
    void attach(Component& c);
    void activateTree(GameObject* object);
    void deactivateTree(GameObject* object);
    void awakeTree(GameObject* object);
    void enableTree(GameObject* object);
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);
    // Brings the component's phase bits up to date with its state and its object's.
    void refreshCalls(Component& c);
    unsigned char callsOf(const Component& c) const;
    void setPhases(size_t index, unsigned char phases);
    unsigned char phasesAt(size_t index) const;
    // Calls `call` for each component of the phase, in index order, up to the count at the start;
    // each slot is read when the loop reaches it, so a call that switches a later component on or
    // off is seen in the same loop.
    template <class Call> void forEachInPhase(int phase, Call call);
    void runPendingStarts();
    void runFixedSteps();
    void markDestroy(GameObject* object);
    void destroyMarked();
    void destroyNow(GameObject* object);
    void unloadScene();
    void compactComponents();
    void track(Component* c);
    void untrack(Component* c);
    const std::vector<SceneSystem*>& orderedSystems();

    Clock clock_;
    RoutineScheduler routines_{clock_};
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    // Per component and phase (fixedUpdate, update, lateUpdate), one bit (index / 64 is the word,
    // index % 64 the bit): set while its type overrides that call and it is started, enabled and on
    // an active object that is not being destroyed; clear otherwise and once it is gone. Every change
    // of any of those states refreshes the component's bits (refreshCalls), so they are exactly
    // whether the loops would call it. The frame loops go from one set bit to the next, so components
    // that would not be called (switched-off trails, the widgets of hidden panels, types without
    // that call) cost nothing, and the components that are called are not looked at before the call.
    std::vector<uint64_t> phaseWords_[3];
    std::vector<Component*> pendingStart_;
    // The storage of the last batch of starts, emptied, for the next batch to take.
    std::vector<Component*> spareStartBatch_;
    std::vector<GameObject*> markedForDestroy_;
    struct Delayed {
        Ref<GameObject> object;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::vector<Component*> componentsToRemove_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    std::vector<std::function<void(Component&, bool)>> componentListeners_;
    std::string sceneName_;
    std::string pendingScene_;
    size_t removedComponents_ = 0;
    bool inFrame_ = false;
    Scene* previousCurrent_ = nullptr;
};

template <class T> T& Scene::system() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    // orderedSystems() sees the new count and sorts again; a phase already running keeps its list.
    systems_.emplace(std::type_index(typeid(T)), std::move(owned));
    return ref;
}

template <class T> T* Scene::findSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T> T* Scene::findComponent(bool includeInactive) const {
    for (Component* c : components_)
        if (c && !c->removed() && (includeInactive || c->gameObject()->activeInHierarchy()))
            if (T* t = GameObject::componentAs<T>(c)) return t;
    return nullptr;
}

template <class T> std::vector<T*> Scene::findComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (c && !c->removed() && (includeInactive || c->gameObject()->activeInHierarchy()))
            if (T* t = GameObject::componentAs<T>(c)) out.push_back(t);
    return out;
}

}  // namespace engine
