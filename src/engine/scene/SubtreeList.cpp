#include "engine/scene/SubtreeList.h"

#include <memory>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// By nesting level; each list sits behind its own pointer so that a deeper level joining does not
// move the ones in use.
thread_local std::vector<std::unique_ptr<std::vector<GameObject*>>> lists;
thread_local size_t depth = 0;

std::vector<GameObject*>& takeList() {
    if (depth == lists.size()) lists.push_back(std::make_unique<std::vector<GameObject*>>());
    return *lists[depth++];
}

void collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->children()) collect(c, out);
}

}  // namespace

SubtreeList::SubtreeList(GameObject* root) : nodes_(takeList()) { collect(root, nodes_); }

SubtreeList::~SubtreeList() {
    nodes_.clear();
    --depth;
}

}  // namespace engine
