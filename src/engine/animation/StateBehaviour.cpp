/*
 * Keeps one process-wide table from type name to factory. add fills it, and has and create look
 * names up in it.
 */
#include "engine/animation/StateBehaviour.h"

#include <unordered_map>

namespace engine {
namespace {
// The map is built on first use, so registrars that run during static initialisation find it
// constructed whatever order the source files start in.
std::unordered_map<std::string, StateBehaviourRegistry::Factory>& factories() {
    static std::unordered_map<std::string, StateBehaviourRegistry::Factory> map;
    return map;
}
}  // namespace

// Adding a name again replaces its earlier factory.
void StateBehaviourRegistry::add(const std::string& name, Factory factory) { factories()[name] = std::move(factory); }

bool StateBehaviourRegistry::has(const std::string& name) { return factories().count(name) != 0; }

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::create(const std::string& name, const Json& fields,
                                                               const std::string& where) {
    auto it = factories().find(name);
    if (it == factories().end()) return nullptr;
    return it->second(fields, where);
}

}  // namespace engine
