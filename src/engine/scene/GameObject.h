#pragma once
// A node of the scene: name, tag, layer, active flag, parent and children, a Transform and components.
// The Scene owns every live object; destruction is deferred to the end of the frame (Scene::destroy).
// Objects built from a template document and kept as the template's prototype have no scene: they
// never run, they are only copied (Scene::instantiate).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {

class Component;
class Scene;
struct TypeInfo;

class GameObject : public Referenceable {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    int layer() const { return layer_; }
    void setLayer(int layer);
    // Unknown names log a warning and leave the layer unchanged.
    void setLayer(const std::string& layerName);
    const std::string& layerName() const;
    // Bumped at each layer change; physics re-files a body when it sees a new value.
    uint32_t layerStamp() const { return layerStamp_; }
    bool compareTag(const std::string& t) const { return tag == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    GameObject* parent() const { return transform_.parent_; }
    GameObject* root();
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // Direct child by name, or a path "A/B/C" below this object.
    GameObject* findChild(const std::string& nameOrPath) const;
    // Depth-first search of the whole subtree (excluding this object).
    GameObject* findDescendant(const std::string& name) const;
    bool isDescendantOf(const GameObject* ancestor) const;
    // Changes whenever an object joins or leaves this object's subtree (created under it, moved,
    // destroyed) or a component is added to or removed from one of its objects; unique to this
    // object from its creation. While it holds, everything found below this object earlier is still
    // alive, below it, and has the same components.
    uint64_t structureStamp() const { return structureStamp_; }
    int siblingIndex() const;

    Scene* scene() const { return scene_; }
    bool isPrototype() const { return scene_ == nullptr; }
    // True from the moment destruction is asked for (this object or an ancestor).
    bool destroying() const { return destroying_; }

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> T* addComponent();
    Component* addComponent(const TypeInfo& type);
    Component* getComponent(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // dynamic_cast<T*>(c) without its cost for registered component types (see below).
    template <class T> static T* componentAs(Component* c);

    // Calls a method listed by the components' reflect functions on every component that has it.
    // Returns how many were called.
    int sendMessage(const std::string& method, const std::string& s = {}, int i = 0, float f = 0) const;

private:
    friend class Scene;
    friend class ObjectCopier;
    friend class TemplateLoader;
    void attachComponent(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy();
    // Something in this object's subtree changed shape: new structure stamps up to the root.
    void structureChanged();
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const;

    // The members the frame's walks read come first: the flags, layer and stamps share the first
    // cache line with the base, the transform (with the parent) fills the second one on its own.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool persistent_ = false;
    int layer_ = 0;
    uint32_t layerStamp_ = 0;
    Scene* scene_ = nullptr;
    size_t sceneIndex_ = 0;
    uint64_t structureStamp_;
    Transform transform_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

public:
    std::string name;
    std::string tag = "Untagged";
};

}  // namespace engine

#include "engine/scene/Component.h"

namespace engine {

// dynamic_cast<T*>(c), answered from a per-thread table of "does registered type N derive from T" once
// a type has been seen: every component of a registered type is exactly that type, so the answer only
// depends on the type, and the pointer adjustment is then a plain static_cast.
template <class T> T* GameObject::componentAs(Component* c) {
    if constexpr (requires { static_cast<T*>(std::declval<Component*>()); }) {
        if (const TypeInfo* type = c->type_) {
            thread_local std::vector<signed char> derives;  // -1 not yet known
            const size_t slot = registeredTypeSlot(type);
            if (slot >= derives.size()) derives.resize(slot + 1, -1);
            signed char& known = derives[slot];
            if (known < 0) known = dynamic_cast<T*>(c) ? 1 : 0;
            return known ? static_cast<T*>(c) : nullptr;
        }
    }
    return dynamic_cast<T*>(c);
}

template <class T> T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = componentAs<T>(c.get()); t && !c->removed()) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = componentAs<T>(c.get()); t && !c->removed()) out.push_back(t);
    return out;
}

template <class T> void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isPrototype()) return;
    for (const auto& c : components_)
        if (auto* t = componentAs<T>(c.get()); t && !c->removed()) out.push_back(t);
    for (GameObject* ch : children_) ch->collectInChildren(out, includeInactive);
}

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy_ || isPrototype())
        if (T* t = getComponent<T>()) return t;
    for (GameObject* ch : children_)
        if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->transform_.parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T> T* GameObject::addComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    attachComponent(std::move(owned));
    return raw;
}

}  // namespace engine

namespace engine {
template <class T> T* Component::getComponent() const { return owner_ ? owner_->getComponent<T>() : nullptr; }
}  // namespace engine
