#pragma once
// A behaviour attached to a state of an animator controller, called when an animator enters or
// leaves that state. Listed in the controller document on the state:
//
//   { "name": "Attack_Sword", "clip": "fighter_attack_sword", "behaviours": [ { "type": "AttackState" } ] }
//
// Types register once by name (KNOCKOUT_STATE_BEHAVIOUR(Type) in their .cpp); a type with a static
// reflect(engine::Reflector<Type>&) also reads its fields from the entry. One instance serves every
// animator that uses the controller, so a behaviour keeps no per-animator data: it works on the
// animator it is handed (and the components of that animator's object).
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Registry.h"

namespace engine {

class Animator;
struct AnimatorState;

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    // The state started playing: a transition into it began (it is the next state while the
    // cross-fade runs), or it was entered without fade (also the entry state and play()).
    virtual void onStateEnter(Animator& /*animator*/, const AnimatorState& /*state*/) {}
    // The state stopped playing: the fade out of it ended, or another state was entered without fade.
    virtual void onStateExit(Animator& /*animator*/, const AnimatorState& /*state*/) {}
};

class StateBehaviourRegistry {
public:
    // Builds a behaviour from its document entry (fields without "type"); throws ContentError.
    using Factory = std::function<std::unique_ptr<StateBehaviour>(const Json& fields, const std::string& where)>;
    static void add(const std::string& name, Factory factory);
    static bool has(const std::string& name);
    // Null when no type of that name is registered; throws ContentError on bad fields.
    static std::unique_ptr<StateBehaviour> create(const std::string& name, const Json& fields, const std::string& where);
};

template <class T> struct StateBehaviourRegistrar {
    explicit StateBehaviourRegistrar(const char* name) {
        StateBehaviourRegistry::add(name, [](const Json& fields, const std::string& where) {
            auto b = std::make_unique<T>();
            if constexpr (HasReflect<T>::value) {
                ReadContext ctx;
                ctx.file = where;
                structInfoOf<T>().readAll(b.get(), fields, ctx);
            } else if (!fields.empty()) {
                throw ContentError(where + ": this behaviour has no fields");
            }
            return std::unique_ptr<StateBehaviour>(std::move(b));
        });
    }
};

}  // namespace engine

#define KNOCKOUT_STATE_BEHAVIOUR(Type) \
    static ::engine::StateBehaviourRegistrar<Type> KNOCKOUT_CONCAT(knockoutBehaviour_, __LINE__)(#Type)
