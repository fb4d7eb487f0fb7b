/*
 * Clones an object tree in two passes. cloneNode builds the new objects and empty components and
 * records each old-to-new pair in the RemapContext; copyFieldsAndRemap then fills the components
 * through their reflected fields. The split is needed because a field may refer to a node that has
 * not been cloned yet.
 */
#include "engine/scene/ObjectCopier.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

namespace engine {

GameObject* ObjectCopier::cloneNode(const GameObject& src, GameObject* parent, NodeList& out, RemapContext& map) {
    auto owned = std::make_unique<GameObject>(src.name);
    GameObject* copy = owned.get();
    out.push_back(std::move(owned));
    copy->tag = src.tag;
    copy->layer_ = src.layer_;
    copy->activeSelf_ = src.activeSelf_;
    copy->transform_.setLocalPosition(src.transform_.localPosition());
    copy->transform_.setLocalRotation(src.transform_.localRotation());
    copy->transform_.setLocalScale(src.transform_.localScale());
    copy->transform_.parent_ = parent;
    if (parent) parent->children_.push_back(copy);
    map.objects[&src] = copy;
    for (const auto& c : src.components_) {
        // A component marked for removal stays in the list until the scene compacts it, so it has
        // to be filtered out here.
        if (c->removed_) continue;
        if (!c->type_) {
            logWarn("component of unregistered type on {} is not copied", src.name);
            continue;
        }
        auto cc = c->type_->create();
        cc->type_ = c->type_;
        cc->owner_ = copy;
        cc->enabled_ = c->enabled_;
        map.components[c.get()] = cc.get();
        copy->components_.push_back(std::move(cc));
    }
    for (const GameObject* ch : src.children_)
        if (!ch->destroying_) cloneNode(*ch, copy, out, map);
    return copy;
}

GameObject* ObjectCopier::copyInto(const GameObject& original, NodeList& out, RemapContext& map) {
    GameObject* root = cloneNode(original, nullptr, out, map);
    root->refreshActiveInHierarchy();
    return root;
}

void ObjectCopier::copyFieldsAndRemap(const RemapContext& map) {
    for (const auto& [src, dst] : map.components) dst->type_->copyFields(*dst, *src);
    // Copied references still aim at the originals, so this loop must come second; copying
    // afterwards would undo the re-pointing.
    for (const auto& [src, dst] : map.components) dst->type_->remapFields(*dst, map);
}

}  // namespace engine
