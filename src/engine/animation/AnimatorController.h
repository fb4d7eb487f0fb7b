#pragma once
// An animator controller: parameters and the state machine of layer 0, read from a JSON document.
//
//   { "parameters": [ { "name": "isMove", "type": "bool" }, { "name": "attack", "type": "trigger" },
//                     { "name": "attackType", "type": "int", "default": 0 },
//                     { "name": "attackSpeed", "type": "float", "default": 1 } ],
//     "layers": [ { "name": "Base Layer", "entry": "Idle",
//       "states": [
//         { "name": "Idle", "clip": "fighter_idle", "loop": true,
//           "transitions": [ { "to": "Run", "conditions": ["isMove"], "duration": 0.1 } ] },
//         { "name": "Attack_Sword", "clip": "fighter_attack_sword", "speedParameter": "attackSpeed",
//           "behaviours": [ { "type": "AttackState" } ],
//           "transitions": [ { "to": "Idle", "exitTime": 0.9, "duration": 0.1 } ] } ],
//       "anyState": [ { "to": "Attack_Sword", "conditions": ["attack", "attackType == 3"],
//                       "duration": 0.05, "canTransitionToSelf": true } ] } ] }
//
// Conditions are objects { "parameter", "mode": "if|ifNot|greater|less|equals|notEqual", "threshold" }
// or short strings: "p" (bool or trigger set), "!p", "p == 3", "p != 3", "p > 0.5", "p < 0.5".
// A state's "loop" defaults to its clip's; its speed is "speed" times the float "speedParameter".
// A transition with "exitTime" waits for that normalised time of its source state; "duration" is the
// cross-fade in seconds; "offset" the normalised start time in the destination; "clearTriggers" lists
// triggers that firing the transition resets besides its own (a stagger drops a pending "attack").
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/StateBehaviour.h"

namespace engine {

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0;  // ints and bools are stored as floats (exact for the ranges used)
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float duration = 0;
    float offset = 0;
    bool canTransitionToSelf = false;  // any-state transitions only
    std::vector<int> clearTriggers;    // further triggers reset when this transition fires
};

// Consecutive any-state transitions that begin with the same condition. While that condition fails
// none of them can fire, so the machine skips the whole run with one test.
struct TransitionRun {
    size_t begin = 0;  // [begin, end) of anyStateTransitions
    size_t end = 0;
    bool gated = false;  // false: the transitions have no condition in common
    AnimatorCondition gate;
};

struct AnimatorState {
    std::string name;
    std::string fullName;  // "Base Layer.Idle"
    std::shared_ptr<const AnimationClip> clip;
    bool loop = false;
    float speed = 1;
    int speedParameter = -1;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::shared_ptr<StateBehaviour>> behaviours;
};

class AnimatorController {
public:
    using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(const std::string& name)>;

    std::string name;
    std::string layerName = "Base Layer";
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    // anyStateTransitions in order, cut into runs that share their first condition.
    std::vector<TransitionRun> anyStateRuns;
    int entryState = 0;

    // Throws ContentError naming the controller and the offending key; clips come from `clips`
    // (which throws ContentError for a missing clip).
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& document, const std::string& name,
                                                        const ClipResolver& clips);

    // Index of a parameter by name, or -1.
    int parameterIndex(std::string_view name) const;
    // Index of a state by its name ("Idle") or full name ("Base Layer.Idle"), or -1.
    int stateIndex(const std::string& nameOrFullName) const;
    bool hasParameter(const std::string& name, ParameterType type) const;

    // Cuts anyStateTransitions into anyStateRuns (fromJson does it once the controller is read).
    void indexTransitions();

private:
    // A parameter name's length and first eight bytes: the fighters set parameters by name every
    // frame, and one compare of these rules out every other name but the rare one sharing them.
    struct NameKey {
        uint64_t head = 0;
        size_t size = 0;
        bool operator==(const NameKey&) const = default;
    };
    static NameKey keyOf(std::string_view name);
    std::vector<NameKey> parameterKeys_;  // per parameter, same index
    std::unordered_map<std::string, int> stateIndex_;
};

}  // namespace engine
