#include "engine/scene/Layers.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/storage/Paths.h"

namespace engine {
namespace {
// The names listed in content/layers.json, read on first use so that templates parsed before the
// physics starts already know every layer; the built-in names when the file is absent or malformed
// (the physics reports the error when it loads the collision matrix from the same file).
std::vector<std::string> namesFromContent() {
    std::vector<std::string> names = {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI",
                                      "Player", "Enemy", "PlayerAttack", "EnemyAttack", "Event",
                                      "FieldObj", "Ground", "Coin", "Effect"};
    std::ifstream in(Paths::content("layers.json"));
    if (!in) return names;
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty() ||
        doc["layers"].size() > static_cast<size_t>(Layers::kMaxLayers))
        return names;
    std::vector<std::string> listed;
    for (const auto& n : doc["layers"]) {
        if (!n.is_string() || n.get<std::string>().empty()) return names;
        listed.push_back(n.get<std::string>());
    }
    return listed;
}

std::vector<std::string>& table() {
    static std::vector<std::string> t = namesFromContent();
    return t;
}
}  // namespace

int Layers::index(const std::string& n) {
    const auto& t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == n) return static_cast<int>(i);
    return -1;
}

const std::string& Layers::name(int i) {
    static const std::string empty;
    const auto& t = table();
    return (i >= 0 && i < static_cast<int>(t.size())) ? t[i] : empty;
}

void Layers::setNames(const std::vector<std::string>& names) {
    table() = names;
    if (table().size() > kMaxLayers) table().resize(kMaxLayers);
}

const std::vector<std::string>& Layers::names() { return table(); }

}  // namespace engine
