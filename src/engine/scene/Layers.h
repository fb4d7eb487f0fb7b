#pragma once
// Named layers (up to 32). Indices are stable for the run; the names and the physics collision
// matrix come from content/layers.json, with the built-in names below when that file is absent.
#include <string>
#include <vector>

namespace engine {

class Layers {
public:
    static constexpr int kMaxLayers = 32;
    // Index of a layer name; -1 when unknown.
    static int index(const std::string& name);
    static const std::string& name(int index);
    // Replaces the table of names (index = position in the list).
    static void setNames(const std::vector<std::string>& names);
    static const std::vector<std::string>& names();
};

}  // namespace engine
