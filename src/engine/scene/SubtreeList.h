#pragma once
// The objects of a subtree in depth-first order, listed before a walk that may change the tree.
// The lists are kept for reuse, one per nesting level: a walk calls code (awake(), onEnable()) that
// may instantiate or destroy and so list again, and the inner list always ends before the outer one.
#include <cstddef>
#include <vector>

namespace engine {

class GameObject;

class SubtreeList {
public:
    explicit SubtreeList(GameObject* root);
    ~SubtreeList();
    SubtreeList(const SubtreeList&) = delete;
    SubtreeList& operator=(const SubtreeList&) = delete;

    size_t size() const { return nodes_.size(); }
    GameObject* operator[](size_t i) const { return nodes_[i]; }
    auto begin() const { return nodes_.cbegin(); }
    auto end() const { return nodes_.cend(); }
    auto rbegin() const { return nodes_.crbegin(); }
    auto rend() const { return nodes_.crend(); }

private:
    std::vector<GameObject*>& nodes_;
};

}  // namespace engine
