/*
 * Runs the life of a scene: objects enter, are woken, enabled and started, get their per-frame
 * calls, and are taken out at the end of a frame. Objects live in one flat list and components in
 * another, where a bit per component and phase says whether it is due a call; each object and
 * component stores its own index, which must match its slot. Creation links and copies first, then
 * tracks, then calls awake(), onEnable() and, from a queue, start(). Destruction only sets flags
 * and stops routines; frame() later delivers onDisable() and onDestroy() and frees the memory. A
 * requested scene change comes last in the frame, after the doomed objects are gone.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ObjectCopier.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SubtreeList.h"

namespace engine {
namespace {
Scene* currentScene = nullptr;
}  // namespace

// The scene current at construction is remembered and put back by the destructor, so nested scenes
// must be destroyed in the reverse order of their creation.
Scene::Scene() : previousCurrent_(currentScene) { currentScene = this; }

Scene::~Scene() {
    // Callbacks that ask for Scene::current() during teardown must get this scene, even if another
    // one was current.
    makeCurrent();
    // Destroy everything, persistent objects included, delivering onDisable/onDestroy.
    for (int guard = 0; guard < 8 && !objects_.empty(); ++guard) {
        // An onDestroy() may create new objects, so the roots are gathered again on each pass, up
        // to eight times; the limit ends a chain of callbacks that keeps creating.
        for (GameObject* r : roots()) markDestroy(r);
        destroyMarked();
    }
    // The systems outlive the callbacks delivered above, which may still use them.
    systems_.clear();
    objects_.clear();
    currentScene = previousCurrent_ == this ? nullptr : previousCurrent_;
}

Scene* Scene::current() { return currentScene; }
void Scene::makeCurrent() { currentScene = this; }

GameObject* Scene::createObject(const std::string& name, GameObject* parent) {
    NodeList nodes;
    nodes.push_back(std::make_unique<GameObject>(name));
    GameObject* o = nodes.front().get();
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(o);
        // The parent gets a new stamp because its subtree grew; anything cached under the old
        // stamp would miss the new child.
        parent->structureChanged();
    }
    o->refreshActiveInHierarchy();
    for (auto& n : nodes) {
        n->scene_ = this;
        n->sceneIndex_ = objects_.size();
        objects_.push_back(std::move(n));
    }
    return o;
}

// Brings a linked tree to life; callers have already placed its nodes in objects_ and copied their
// fields. The whole tree is tracked and announced before the first awake(), and every awake() pass
// ends before the first onEnable(), so a callback can rely on the rest of the tree being
// registered.
void Scene::adopt(GameObject* root) {
    if (root->parent()) root->parent()->structureChanged();
    const SubtreeList nodes(root);
    for (GameObject* n : nodes) {
        n->scene_ = this;
        for (auto& c : n->components_) {
            track(c.get());
            for (auto& l : componentListeners_) l(*c, true);
        }
    }
    root->refreshActiveInHierarchy();
    awakeTree(root);
    enableTree(root);
}

void Scene::awakeTree(GameObject* root) {
    const SubtreeList nodes(root);
    for (GameObject* n : nodes) {
        if (!n->activeInHierarchy_ || n->destroying_) continue;
        // Loops by index because awake() may add a component to this object, which can reallocate
        // the vector and would break an iterator.
        for (size_t i = 0; i < n->components_.size(); ++i) {
            Component* c = n->components_[i].get();
            if (!c->awoken_ && !c->removed_) {
                // Set before the call, so that activating or attaching something from inside
                // awake() cannot wake this component a second time.
                c->awoken_ = true;
                c->awake();
            }
        }
    }
}

void Scene::enableTree(GameObject* root) {
    const SubtreeList nodes(root);
    for (GameObject* n : nodes) {
        if (!n->activeInHierarchy_ || n->destroying_) continue;
        for (size_t i = 0; i < n->components_.size(); ++i) {
            Component* c = n->components_[i].get();
            // The active flag is tested again for each component, since the onEnable() of an
            // earlier one may have switched the object off.
            if (c->awoken_ && c->enabled_ && !c->enabledCalled_ && !c->removed_ && n->activeInHierarchy_) {
                c->enabledCalled_ = true;
                c->onEnable();
            }
            // Disabled or removed components may be queued here, and one component may be queued
            // twice; runPendingStarts() filters both cases, the second entry by started_.
            if (!c->started_) pendingStart_.push_back(c);
        }
    }
}

void Scene::attach(Component& c) {
    track(&c);
    for (auto& l : componentListeners_) l(c, true);
    // Under an inactive or doomed owner the component is only tracked; activateTree() wakes it if
    // the owner becomes active later.
    if (c.owner_->activeInHierarchy_ && !c.owner_->destroying_) componentBecameActive(c);
}

void Scene::componentBecameActive(Component& c) {
    if (c.removed_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Read after awake() on purpose: awake() may disable the component or deactivate its owner,
    // and then onEnable() must not follow.
    if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    if (!c.started_) pendingStart_.push_back(&c);
}

void Scene::componentBecameInactive(Component& c) {
    // onDisable() is sent only if onEnable() was, which keeps the two strictly paired however
    // often this is called.
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
}

void Scene::activateTree(GameObject* root) {
    root->refreshActiveInHierarchy();
    const SubtreeList nodes(root);
    for (GameObject* n : nodes) {
        if (!n->activeInHierarchy_ || n->destroying_) continue;
        for (size_t i = 0; i < n->components_.size(); ++i) componentBecameActive(*n->components_[i]);
    }
}

void Scene::deactivateTree(GameObject* root) {
    const SubtreeList nodes(root);
    std::vector<bool> was(nodes.size());
    // The old flags are saved before the refresh so that only objects that really change get
    // onDisable(). A child that was already inactive by its own flag has was[i] false and is
    // skipped.
    for (size_t i = 0; i < nodes.size(); ++i) was[i] = nodes[i]->activeInHierarchy_;
    root->refreshActiveInHierarchy();
    for (size_t i = 0; i < nodes.size(); ++i) {
        GameObject* n = nodes[i];
        if (!was[i] || n->activeInHierarchy_) continue;
        for (size_t k = 0; k < n->components_.size(); ++k) {
            Component* c = n->components_[k].get();
            routines_.stopAll(c);
            componentBecameInactive(*c);
        }
    }
}

GameObject* Scene::instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                               GameObject* parent) {
    NodeList nodes;
    RemapContext map;
    GameObject* root = ObjectCopier::copyInto(original, nodes, map);
    ObjectCopier::copyFieldsAndRemap(map);
    if (parent) {
        // Only the link is made here; adopt() renews the parent's structure stamp.
        root->transform_.parent_ = parent;
        parent->children_.push_back(root);
    }
    // Placement comes before adopt(), so awake() and onEnable() already see the final position and
    // rotation.
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
    for (auto& n : nodes) {
        // The index is taken just before the push, so it equals the slot the object lands in;
        // destroyNow() finds the object by it.
        n->sceneIndex_ = objects_.size();
        objects_.push_back(std::move(n));
    }
    adopt(root);
    return root;
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays) {
    NodeList nodes;
    RemapContext map;
    GameObject* root = ObjectCopier::copyInto(original, nodes, map);
    ObjectCopier::copyFieldsAndRemap(map);
    if (parent) {
        root->transform_.parent_ = parent;
        parent->children_.push_back(root);
        // Without a parent this flag has no effect. With one, the original's position and rotation
        // are set again after linking.
        if (worldPositionStays) {
            root->transform_.setPosition(original.transform().position());
            root->transform_.setRotation(original.transform().rotation());
        }
    }
    for (auto& n : nodes) {
        n->sceneIndex_ = objects_.size();
        objects_.push_back(std::move(n));
    }
    adopt(root);
    return root;
}

std::vector<GameObject*> Scene::instantiateChildren(const GameObject& documentRoot) {
    NodeList nodes;
    RemapContext map;
    std::vector<GameObject*> tops;
    // All top-level copies share one map, so a reference from one of them into another is
    // re-pointed at the copy and not left on the document.
    for (const GameObject* child : documentRoot.children()) tops.push_back(ObjectCopier::copyInto(*child, nodes, map));
    ObjectCopier::copyFieldsAndRemap(map);
    for (auto& n : nodes) {
        n->sceneIndex_ = objects_.size();
        objects_.push_back(std::move(n));
    }
    // Everything is in the scene before anyone wakes, so awake() can find the other top-level objects.
    for (GameObject* t : tops) {
        const SubtreeList sub(t);
        for (GameObject* n : sub) {
            n->scene_ = this;
            for (auto& c : n->components_) {
                track(c.get());
                for (auto& l : componentListeners_) l(*c, true);
            }
        }
        t->refreshActiveInHierarchy();
    }
    for (GameObject* t : tops) awakeTree(t);
    for (GameObject* t : tops) enableTree(t);
    return tops;
}

void Scene::destroy(GameObject* object, float delay) {
    if (!object || object->scene_ != this) return;
    if (delay > 0) {
        // The due time is on the scene clock: at time 10 a delay of 1.5 gives 11.5. The Ref tests
        // false if the object dies sooner, and frame() then drops the entry.
        delayed_.push_back({Ref<GameObject>(object), clock_.time + delay});
        return;
    }
    markDestroy(object);
}

void Scene::destroy(Component* component) {
    if (!component || component->removed_ || !component->owner_ || component->owner_->scene_ != this) return;
    // Lookups such as getComponent() skip the component from now on, but its memory stays until
    // compactComponents(). The flag must be set before refreshCalls(), which reads it to clear the
    // phase bits.
    component->removed_ = true;
    component->owner_->structureChanged();
    refreshCalls(*component);
    routines_.stopAll(component);
    componentsToRemove_.push_back(component);
}

void Scene::markDestroy(GameObject* object) {
    if (object->destroying_) return;
    const SubtreeList nodes(object);
    for (GameObject* n : nodes) {
        n->destroying_ = true;
        for (auto& c : n->components_) {
            routines_.stopAll(c.get());
            refreshCalls(*c);
        }
    }
    // Only the top of the subtree is queued, because destroyNow() takes everything below it along.
    markedForDestroy_.push_back(object);
}

// Works in stages: callbacks for the whole subtree while all of its memory is valid, then the
// queues, then the link to the parent, and only then the freeing. Freeing inside the first loop
// would let a later onDestroy() reach a sibling or parent that is gone.
void Scene::destroyNow(GameObject* root) {
    const SubtreeList nodes(root);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        GameObject* n = *it;
        // markDestroy stopped the routines of everything it marked, and none can start on a
        // destroying object since; only objects put under a doomed one afterwards may have some.
        const bool routinesStopped = n->destroying_;
        for (size_t k = 0; k < n->components_.size(); ++k) {
            Component* c = n->components_[k].get();
            if (!routinesStopped) routines_.stopAll(c);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
            if (c->awoken_) c->onDestroy();
            for (auto& l : componentListeners_) l(*c, false);
            untrack(c);
            // Makes every Ref to the component test false, and is also what the filter on the
            // queues below looks for.
            c->markDead();
        }
        n->markDead();
    }
    // Drop doomed components from the start queue while their memory is still valid.
    auto doomed = [](Component* c) { return !c->alive(); };
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), doomed), pendingStart_.end());
    componentsToRemove_.erase(std::remove_if(componentsToRemove_.begin(), componentsToRemove_.end(), doomed),
                              componentsToRemove_.end());
    if (root->transform_.parent_) {
        // Must run while the parent link still exists, since the new stamps go up from the parent
        // to the root.
        root->transform_.parent_->structureChanged();
        auto& s = root->transform_.parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), root), s.end());
        root->transform_.parent_ = nullptr;
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        GameObject* n = *it;
        const size_t idx = n->sceneIndex_;
        if (idx >= objects_.size() || objects_[idx].get() != n) continue;
        // Removal swaps with the last slot, so it costs the same for a list of any length but does
        // not keep the order. With 5 objects and idx 1, the object in slot 4 moves to slot 1, its
        // index becomes 1, and 4 slots remain.
        std::unique_ptr<GameObject> doomed = std::move(objects_[idx]);
        if (idx != objects_.size() - 1) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->sceneIndex_ = idx;
        }
        objects_.pop_back();
        // The links are cleared before the object is freed, so its destructor finds no pointers to
        // nodes freed earlier in this loop.
        doomed->children_.clear();
        doomed->transform_.parent_ = nullptr;
    }
}

void Scene::destroyMarked() {
    // Loops by index with the size read each time, because an onDestroy() may mark further
    // objects; those are handled in this same call.
    for (size_t i = 0; i < markedForDestroy_.size(); ++i) {
        GameObject* o = markedForDestroy_[i];
        // An ancestor destroyed earlier in this loop took this one with it.
        bool gone = true;
        if (o->sceneIndex_ < objects_.size() && objects_[o->sceneIndex_].get() == o) gone = false;
        if (!gone) destroyNow(o);
    }
    markedForDestroy_.clear();
}

void Scene::compactComponents() {
    for (Component* c : componentsToRemove_) {
        GameObject* o = c->owner_;
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        for (auto& l : componentListeners_) l(*c, false);
        untrack(c);
        // The queue holds raw pointers, so the component must leave it before the erase below
        // frees it.
        pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c), pendingStart_.end());
        auto& v = o->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
    }
    componentsToRemove_.clear();
    // The frame loops skip the empty slots, so the list is closed up only once they make a quarter
    // of it: each removal then costs a constant share of one pass instead of a pass per frame.
    if (removedComponents_ == 0 || removedComponents_ * 4 < components_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < components_.size(); ++r) {
        if (!components_[r]) continue;
        // w <= r: slot r is read before any later write can reach it.
        const unsigned char phases = phasesAt(r);
        components_[w] = components_[r];
        components_[w]->sceneIndex_ = w;
        setPhases(w, phases);
        ++w;
    }
    components_.resize(w);
    for (auto& words : phaseWords_) {
        // For w = 70 this keeps 2 words, and the mask below keeps bits 0 to 5 of the second,
        // clearing those of slots that no longer exist. When w is a multiple of 64 the last word
        // is full, or there is none at all when w is 0, so the mask is skipped.
        words.resize((w + 63) / 64);
        if (w % 64) words.back() &= (uint64_t{1} << (w % 64)) - 1;
    }
    removedComponents_ = 0;
}

void Scene::track(Component* c) {
    const size_t index = components_.size();
    c->sceneIndex_ = index;
    components_.push_back(c);
    // A new word is needed at index 0, 64, 128 and so on; it must exist before setPhases() writes
    // to it.
    if (index % 64 == 0)
        for (auto& words : phaseWords_) words.push_back(0);
    setPhases(index, callsOf(*c));
}

// Bit k of phases goes to word array k. For index 70 and phases 5 (fixed and late update), bit 6
// of word 1 is set in arrays 0 and 2 and cleared in array 1.
void Scene::setPhases(size_t index, unsigned char phases) {
    const uint64_t bit = uint64_t{1} << (index % 64);
    for (int k = 0; k < 3; ++k) {
        uint64_t& word = phaseWords_[k][index / 64];
        word = (phases & (1u << k)) ? (word | bit) : (word & ~bit);
    }
}

unsigned char Scene::phasesAt(size_t index) const {
    unsigned char phases = 0;
    for (int k = 0; k < 3; ++k)
        if (phaseWords_[k][index / 64] >> (index % 64) & 1u) phases |= static_cast<unsigned char>(1u << k);
    return phases;
}

// Calls the components whose bit is set, in slot order. The count is fixed at the start, so
// components tracked during the loop are left out of this pass, while one whose bit an earlier
// call cleared is skipped at once.
template <class Call> void Scene::forEachInPhase(int phase, Call call) {
    static_assert(kPhaseFixedUpdate == 1 && kPhaseUpdate == 2 && kPhaseLateUpdate == 4);
    const int k = phase == kPhaseFixedUpdate ? 0 : phase == kPhaseUpdate ? 1 : 2;
    const size_t n = components_.size();
    const size_t wordCount = (n + 63) / 64;
    for (size_t w = 0; w < wordCount; ++w) {
        // Bits of this word from `from` on; the word is read again after every call.
        for (unsigned from = 0; from < 64;) {
            if (w >= phaseWords_[k].size()) return;
            // Masks off the slots already visited: with bits 10110 and from = 2, 10100 remains and
            // the next slot is 2. from never reaches this shift as 64, which would be undefined,
            // because the loop condition stops it.
            const uint64_t bits = phaseWords_[k][w] & (~uint64_t{0} << from);
            if (!bits) break;
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(bits));
            const size_t i = w * 64 + bit;
            if (i >= n) return;
            call(components_[i]);
            from = bit + 1;
        }
    }
}

// The one rule for who gets per-frame calls. Whoever changes a state read here must call
// refreshCalls() afterwards, or the stored bits go stale.
unsigned char Scene::callsOf(const Component& c) const {
    const GameObject* o = c.owner_;
    if (!c.started_ || !c.enabled_ || c.removed_ || !o || !o->activeInHierarchy_ || o->destroying_) return 0;
    return c.type_ ? c.type_->phases : static_cast<unsigned char>(kAllPhases);
}

void Scene::refreshCalls(Component& c) {
    // The slot is compared with the component itself, so one that is not tracked, or no longer,
    // cannot overwrite the bits of another.
    if (c.sceneIndex_ < components_.size() && components_[c.sceneIndex_] == &c) setPhases(c.sceneIndex_, callsOf(c));
}

void Scene::untrack(Component* c) {
    if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c) {
        // The slot is emptied and not erased, so the indices of the others hold while a phase loop
        // may be running. A second call finds no match and does not count the removal twice.
        components_[c->sceneIndex_] = nullptr;
        setPhases(c->sceneIndex_, 0);
        ++removedComponents_;
    }
}

void Scene::dontDestroyOnLoad(GameObject* object) {
    // The flag is put on the root of the moment, and isPersistent() asks the root at the time of
    // the query, so moving an object under another root can change the answer.
    if (object) object->root()->persistent_ = true;
}

bool Scene::isPersistent(const GameObject* object) const {
    const GameObject* o = object;
    while (o->transform_.parent_) o = o->transform_.parent_;
    return o->persistent_;
}

// Includes inactive and doomed roots. The result is a separate list, so callers can destroy while
// walking it.
std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->transform_.parent_) out.push_back(o.get());
    return out;
}

GameObject* Scene::find(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->transform_.parent_ || o->destroying_ || o->name != first) continue;
        if (slash == std::string::npos) return o.get();
        // When this root has no such child the search goes on, since several roots may share the
        // first name.
        if (GameObject* c = o->findChild(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::findWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy_ && !o->destroying_) out.push_back(o.get());
    return out;
}

const std::vector<SceneSystem*>& Scene::orderedSystems() {
    // order() is read only when the number of systems has changed; systems of equal order keep
    // their sequence in systems_.
    if (systemOrder_.size() != systems_.size()) {
        systemOrder_.clear();
        for (auto& [k, s] : systems_) systemOrder_.push_back(s.get());
        std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                         [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
    }
    return systemOrder_;
}

void Scene::runPendingStarts() {
    if (pendingStart_.empty()) return;
    // The queue and the batch trade storage, so neither grows again from nothing each frame; a start()
    // that ran the queue again would find the spare taken and make a new one.
    std::vector<Component*> batch = std::move(spareStartBatch_);
    // Components queued by a start() below land in the now empty queue and wait for the next call.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        // Components that went inactive again are queued anew when they come back.
        if (c->started_ || c->removed_ || !c->enabled_ || !c->owner_->activeInHierarchy_ || c->owner_->destroying_)
            continue;
        // Set before refreshCalls(), which gives no phase bits to a component that has not
        // started, and before start(), so a duplicate entry in the batch is skipped.
        c->started_ = true;
        refreshCalls(*c);
        c->start();
    }
    batch.clear();
    if (batch.capacity() > spareStartBatch_.capacity()) spareStartBatch_ = std::move(batch);
}

void Scene::runFixedSteps() {
    const float step = clock_.fixedDeltaTime;
    if (clock_.timeScale <= 0 || step <= 0) return;
    clock_.fixedAccumulator += clock_.deltaTime;
    int guard = 0;
    // With a step of 0.02 and a frame of 0.05, two steps run and 0.01 is carried over. The small
    // tolerance keeps rounding from delaying a step that is due, and at most 64 steps run per
    // frame, the rest staying in the accumulator.
    while (clock_.fixedAccumulator >= step - 1e-7 && guard++ < 64) {
        clock_.fixedAccumulator -= step;
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        // Objects created in one step are started before the fixedUpdate() of the next, not only
        // once per frame.
        runPendingStarts();
        forEachInPhase(kPhaseFixedUpdate, [](Component* c) { c->fixedUpdate(); });
        for (SceneSystem* s : orderedSystems()) s->onFixedStep(*this, step);
        clock_.inFixedStep = false;
    }
}

void Scene::frame(double realDt) {
    Scene* outer = currentScene;
    currentScene = this;
    inFrame_ = true;
    clock_.beginFrame(realDt);

    for (SceneSystem* s : orderedSystems()) s->onInput(*this);
    runFixedSteps();

    runPendingStarts();
    forEachInPhase(kPhaseUpdate, [](Component* c) { c->update(); });

    routines_.resumeDue();

    for (SceneSystem* s : orderedSystems()) s->onAnimate(*this, clock_.deltaTime);

    forEachInPhase(kPhaseLateUpdate, [](Component* c) { c->lateUpdate(); });

    for (SceneSystem* s : orderedSystems()) s->onRender(*this);

    for (size_t i = 0; i < delayed_.size();) {
        if (!delayed_[i].object) {
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        } else if (clock_.time >= delayed_[i].at - 1e-7) {
            // Marked just before destroyMarked(), so an object that falls due leaves in this same
            // frame.
            markDestroy(delayed_[i].object.get());
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    destroyMarked();
    compactComponents();
    for (SceneSystem* s : orderedSystems()) s->onEndFrame(*this);
    if (!pendingScene_.empty()) {
        const std::string name = pendingScene_;
        // Cleared before loading, so a loadScene() called while the new scene is built is kept for
        // the end of the next frame.
        pendingScene_.clear();
        unloadScene();
        loadSceneNow(name);
    }
    inFrame_ = false;
    // Gives the current scene back to the caller's; if there was none, this scene stays current.
    currentScene = outer ? outer : this;
}

// Only notes the name; frame() makes the change at its end, and the last request in a frame wins.
void Scene::loadScene(const std::string& name) { pendingScene_ = name; }

void Scene::unloadScene() {
    for (GameObject* r : roots())
        if (!r->persistent_) markDestroy(r);
    destroyMarked();
    compactComponents();
    delayed_.clear();
    for (SceneSystem* s : orderedSystems()) s->onSceneUnloaded(*this);
}

// Does not unload what is there; frame() does that first. On failure the scene name stays as it
// was and the systems are not told.
bool Scene::loadSceneNow(const std::string& name) {
    Scene* outer = currentScene;
    currentScene = this;
    const bool ok = SceneManager::build(*this, name);
    if (ok) {
        sceneName_ = name;
        for (SceneSystem* s : orderedSystems()) s->onSceneLoaded(*this);
    }
    currentScene = outer ? outer : this;
    return ok;
}

void Scene::applicationPause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Disabled components are called too, as long as their object is active; empty slots left
        // by untrack() are skipped.
        if (c && !c->removed_ && c->owner_->activeInHierarchy_) c->onApplicationPause(paused);
    }
}

void Scene::registerComponentListener(std::function<void(Component&, bool)> listener) {
    // A listener hears of components from now on, true when one is tracked and false when it goes;
    // those already present are not reported.
    componentListeners_.push_back(std::move(listener));
}

}  // namespace engine
