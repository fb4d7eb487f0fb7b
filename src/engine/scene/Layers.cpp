#include "engine/scene/Layers.h"

namespace engine {
namespace {
std::vector<std::string>& table() {
    static std::vector<std::string> t = {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI",
                                         "Player", "Enemy", "PlayerAttack", "EnemyAttack", "Event",
                                         "FieldObj", "Ground", "Coin", "Effect"};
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
