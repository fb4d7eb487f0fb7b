/*
 * Implements the scene tree's node: parent and child links, the active flags, the layer, and
 * finding, adding and messaging components. Each change of shape goes through structureChanged,
 * which stamps the node and its ancestors so that cached lookups can be checked. An active-state
 * change takes one of two paths: with a scene, the scene activates or deactivates the subtree;
 * without one, refreshActiveInHierarchy just recomputes the flags.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// One counter serves all objects, so a number is never handed out twice; the first is 1.
uint64_t nextStructureStamp() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

GameObject::GameObject(std::string n) : structureStamp_(nextStructureStamp()), transform_(*this), name(std::move(n)) {}

// The body runs before the members are destroyed, so every component is already marked dead when
// the first component's destructor starts.
GameObject::~GameObject() {
    markDead();
    for (auto& c : components_) c->markDead();
}

void GameObject::setLayer(int l) {
    // Setting the same layer again must not bump the stamp, since a new value means a real change.
    // Accepted indices are 0 to 31.
    if (l < 0 || l >= Layers::kMaxLayers || l == layer_) return;
    layer_ = l;
    ++layerStamp_;
}

void GameObject::setLayer(const std::string& layerName) {
    const int l = Layers::index(layerName);
    if (l < 0) {
        logWarn("unknown layer \"{}\" for {}", layerName, name);
        return;
    }
    setLayer(l);
}

const std::string& GameObject::layerName() const { return Layers::name(layer_); }

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->transform_.parent_) o = o->transform_.parent_;
    return o;
}

GameObject* GameObject::child(int index) const {
    return (index >= 0 && index < childCount()) ? children_[static_cast<size_t>(index)] : nullptr;
}

// Walks one name per turn: for "A/B" the first turn takes "A" and moves start to 2, the second
// takes "B" and stops. Only the first live match at each level is entered, so a second sibling
// named "A" is not tried when the first has no "B".
GameObject* GameObject::findChild(const std::string& path) const {
    const GameObject* node = this;
    size_t start = 0;
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (GameObject* c : node->children_)
            if (c->name == part && !c->destroying_) {
                next = c;
                break;
            }
        node = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(node == this ? nullptr : node);
}

GameObject* GameObject::findDescendant(const std::string& n) const {
    for (GameObject* c : children_) {
        if (c->name == n && !c->destroying_) return c;
        if (GameObject* d = c->findDescendant(n)) return d;
    }
    return nullptr;
}

bool GameObject::isDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* p = transform_.parent_; p; p = p->transform_.parent_)
        if (p == ancestor) return true;
    return false;
}

int GameObject::siblingIndex() const {
    if (!transform_.parent_) return 0;
    const auto& s = transform_.parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    // Parenting to itself or to a descendant would close a loop, and the walks up the parents, as
    // in root(), would never end.
    if (newParent == transform_.parent_ || newParent == this || (newParent && newParent->isDescendantOf(this))) return;
    // The world values and the old active state are read while the old parent is still linked.
    const Vector3 worldPos = transform_.position();
    const Quaternion worldRot = transform_.rotation();
    const Vector3 worldScale = transform_.lossyScale();
    const bool wasActive = activeInHierarchy_;
    if (transform_.parent_) {
        transform_.parent_->structureChanged();
        auto& s = transform_.parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
    transform_.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        newParent->structureChanged();
    }
    if (worldPositionStays) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        if (newParent) {
            const Vector3 ps = newParent->transform_.lossyScale();
            // Turns the world scale into a local one per axis: world 6 under a parent scale of 2
            // gives 3. A parent scale near zero cannot be divided by, so the world value is kept.
            auto div = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : a; };
            transform_.setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
        } else {
            transform_.setLocalScale(worldScale);
        }
    } else {
        transform_.setLocalPosition(transform_.localPosition());
    }
    if (scene_) {
        const bool nowActive = activeSelf_ && (!transform_.parent_ || transform_.parent_->activeInHierarchy_);
        if (nowActive != wasActive) {
            if (nowActive)
                scene_->activateTree(this);
            else
                scene_->deactivateTree(this);
        }
    } else {
        refreshActiveInHierarchy();
    }
}

// Descendants keep their stamps, because nothing below them changed.
void GameObject::structureChanged() {
    const uint64_t stamp = nextStructureStamp();
    for (GameObject* o = this; o; o = o->transform_.parent_) o->structureStamp_ = stamp;
}

// The own flag is set before the recursion, as each child reads its parent's.
void GameObject::refreshActiveInHierarchy() {
    activeInHierarchy_ = activeSelf_ && (!transform_.parent_ || transform_.parent_->activeInHierarchy_);
    if (scene_)
        for (auto& c : components_) scene_->refreshCalls(*c);
    for (GameObject* c : children_) c->refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    const bool parentActive = !transform_.parent_ || transform_.parent_->activeInHierarchy_;
    if (!scene_) {
        refreshActiveInHierarchy();
        return;
    }
    if (!parentActive) return;  // hierarchy state unchanged
    if (active)
        scene_->activateTree(this);
    else
        scene_->deactivateTree(this);
}

void GameObject::attachComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // addComponent(type) has already set the type; the template version has not, so it is looked
    // up by the object's dynamic class.
    if (!c->type_) c->type_ = Registry::find(std::type_index(typeid(*c)));
    Component* raw = c.get();
    components_.push_back(std::move(c));
    structureChanged();
    if (scene_) scene_->attach(*raw);
}

Component* GameObject::addComponent(const TypeInfo& type) {
    auto c = type.create();
    c->type_ = &type;
    Component* raw = c.get();
    attachComponent(std::move(c));
    return raw;
}

// Matches the exact registered name; a base type's name does not find a derived component.
Component* GameObject::getComponent(const std::string& typeName) const {
    for (const auto& c : components_)
        if (c->type_ && c->type_->name == typeName && !c->removed_) return c.get();
    return nullptr;
}

int GameObject::sendMessage(const std::string& method, const std::string& s, int i, float f) const {
    if (destroying_) return 0;
    MethodArgs args{s, i, f};
    int called = 0;
    // Index loop: a handler may add components.
    for (size_t k = 0; k < components_.size(); ++k) {
        Component* c = components_[k].get();
        if (c->removed_ || !c->type_) continue;
        if (c->type_->invoke(*c, method, args)) ++called;
        if (destroying_) break;
    }
    return called;
}

}  // namespace engine
