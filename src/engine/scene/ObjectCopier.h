#pragma once
// Copies trees of objects with their components: the reflected fields are copied and every reference
// into the copied tree is re-pointed at the copy. The copies belong to no scene until adopted.
#include <memory>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace engine {

// Nodes of a tree outside any scene; nodes[0] is the root (or the roots, for a forest).
using NodeList = std::vector<std::unique_ptr<GameObject>>;

class ObjectCopier {
public:
    // Copies the subtree of `original` into `out` (root first) and records the mapping in `map`.
    static GameObject* copyInto(const GameObject& original, NodeList& out, RemapContext& map);
    // Copies fields of every mapped component pair, then re-points references. Call once after all
    // copyInto calls that share `map`.
    static void copyFieldsAndRemap(const RemapContext& map);

private:
    static GameObject* cloneNode(const GameObject& original, GameObject* parent, NodeList& out, RemapContext& map);
};

}  // namespace engine
