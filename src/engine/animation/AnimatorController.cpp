/*
 * Turns a controller's JSON document into an AnimatorController and answers name lookups on it.
 * fromJson runs a Reader over the document, which checks as it goes and throws ContentError at the
 * first mistake, so a caller gets a complete controller or none. Names become indices during the
 * read: parameters first, then state names, then the states and transitions that refer to them.
 * When the read is over, fromJson builds the lookup tables and the runs of any-state transitions,
 * which parameterIndex, stateIndex and hasParameter rely on or which go with the controller.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Fills one controller in a single pass. It holds references to the controller and the clip
// resolver, so both must outlive it; fromJson uses it as a temporary for exactly one read.
class Reader {
public:
    Reader(AnimatorController& c, const AnimatorController::ClipResolver& clips) : c_(c), clips_(clips) {}

    // Parameters are read before the layer because conditions, clearTriggers and speedParameter
    // are resolved to indices on the spot, through names_. Without "parameters" any such reference
    // fails as unknown.
    void read(const Json& doc) {
        if (!doc.is_object()) fail("/", "expected an object");
        allowKeys(doc, {"parameters", "layers", "comment"}, "/");
        if (doc.contains("parameters")) readParameters(doc["parameters"]);
        if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
            fail("/layers", "expected an array with the base layer");
        if (doc["layers"].size() > 1) fail("/layers", "only one layer (the base layer) is supported");
        readLayer(doc["layers"][0], "/layers/0");
    }

private:
    // Callers carry on after a check without a return or an else, as in stateRef, which would
    // dereference end() if this ever returned. The message starts with the controller's name, so
    // that must be set before reading starts.
    [[noreturn]] void fail(const std::string& where, const std::string& message) const {
        throw ContentError("controller '" + c_.name + "': " + where + ": " + message);
    }

    // A misspelt key is an error rather than a setting silently left at its default. "comment"
    // passes only where the caller lists it.
    void allowKeys(const Json& o, std::initializer_list<const char*> keys, const std::string& where) const {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
                fail(where, "unknown key \"" + it.key() + "\"");
    }

    // The presence test comes first because indexing a const Json with a missing key is undefined.
    std::string str(const Json& o, const char* key, const std::string& where) const {
        if (!o.contains(key) || !o[key].is_string()) fail(where + "/" + key, "expected a string");
        return o[key].get<std::string>();
    }

    // The fallback covers an absent key only; a key that is present with null or "1" is an error.
    float num(const Json& o, const char* key, float fallback, const std::string& where) const {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_number()) fail(where + "/" + key, "expected a number");
        return o[key].get<float>();
    }

    bool flag(const Json& o, const char* key, bool fallback, const std::string& where) const {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_boolean()) fail(where + "/" + key, "expected true or false");
        return o[key].get<bool>();
    }

    void readParameters(const Json& params) {
        if (!params.is_array()) fail("/parameters", "expected an array");
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string where = "/parameters/" + std::to_string(i);
            const Json& p = params[i];
            if (!p.is_object()) fail(where, "expected an object");
            allowKeys(p, {"name", "type", "default"}, where);
            AnimatorParameter ap;
            ap.name = str(p, "name", where);
            const std::string type = str(p, "type", where);
            if (type == "float") ap.type = ParameterType::Float;
            else if (type == "int") ap.type = ParameterType::Int;
            else if (type == "bool") ap.type = ParameterType::Bool;
            else if (type == "trigger") ap.type = ParameterType::Trigger;
            else fail(where + "/type", "expected \"float\", \"int\", \"bool\" or \"trigger\"");
            // The default is stored as a float whatever the type: true becomes 1, and an int
            // default written as 2.7 is cut to 2. A bool or trigger refuses 1, and a number type
            // refuses true.
            if (p.contains("default")) {
                const Json& d = p["default"];
                if (d.is_boolean() && (ap.type == ParameterType::Bool || ap.type == ParameterType::Trigger))
                    ap.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (d.is_number() && ap.type != ParameterType::Bool && ap.type != ParameterType::Trigger)
                    ap.defaultValue = ap.type == ParameterType::Int ? static_cast<float>(d.get<int>()) : d.get<float>();
                else
                    fail(where + "/default", "does not match the parameter's type");
            }
            if (names_.count(ap.name)) fail(where + "/name", "duplicate parameter \"" + ap.name + "\"");
            // The index is taken before the push, so it is the slot the parameter is about to
            // fill.
            names_[ap.name] = static_cast<int>(c_.parameters.size());
            c_.parameters.push_back(std::move(ap));
        }
    }

    void readLayer(const Json& layer, const std::string& where) {
        if (!layer.is_object()) fail(where, "expected an object");
        allowKeys(layer, {"name", "entry", "states", "anyState", "comment"}, where);
        // The layer name must be settled before the states, since their full names and the prefix
        // stateRef strips are built from it.
        if (layer.contains("name")) c_.layerName = str(layer, "name", where);
        if (!layer.contains("states") || !layer["states"].is_array() || layer["states"].empty())
            fail(where + "/states", "expected an array of states");
        const Json& states = layer["states"];
        // Names first, so transitions may point forward.
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string w = where + "/states/" + std::to_string(i);
            if (!states[i].is_object()) fail(w, "expected an object");
            AnimatorState s;
            s.name = str(states[i], "name", w);
            s.fullName = c_.layerName + "." + s.name;
            if (stateNames_.count(s.name)) fail(w + "/name", "duplicate state \"" + s.name + "\"");
            stateNames_[s.name] = static_cast<int>(c_.states.size());
            c_.states.push_back(std::move(s));
        }
        // The state list no longer grows in this second pass, so the reference handed to readState
        // stays valid while transitions are added to it.
        for (size_t i = 0; i < states.size(); ++i)
            readState(states[i], c_.states[i], where + "/states/" + std::to_string(i));
        // Without "entry" the first state listed is the entry, index 0; the list was checked to be
        // non-empty above.
        c_.entryState = layer.contains("entry") ? stateRef(str(layer, "entry", where), where + "/entry") : 0;
        if (layer.contains("anyState")) {
            const Json& any = layer["anyState"];
            if (!any.is_array()) fail(where + "/anyState", "expected an array of transitions");
            for (size_t i = 0; i < any.size(); ++i)
                c_.anyStateTransitions.push_back(readTransition(any[i], where + "/anyState/" + std::to_string(i), true));
        }
    }

    void readState(const Json& j, AnimatorState& s, const std::string& where) {
        allowKeys(j, {"name", "clip", "loop", "speed", "speedParameter", "transitions", "behaviours", "comment"}, where);
        const std::string clipName = str(j, "clip", where);
        // A resolver can report a bad clip by throwing or by returning null. Both end as an error
        // that names this state's place in the document; exceptions of other types pass through
        // unchanged.
        try {
            s.clip = clips_(clipName);
        } catch (const ContentError& e) {
            fail(where + "/clip", e.what());
        }
        if (!s.clip) fail(where + "/clip", "no clip \"" + clipName + "\"");
        // The clip's own loop setting is the default, so the clip has to be resolved first. A
        // "loop" in the state overrides it for this state alone.
        s.loop = flag(j, "loop", s.clip->loop, where);
        s.speed = num(j, "speed", 1.0f, where);
        if (j.contains("speedParameter")) {
            const std::string p = str(j, "speedParameter", where);
            s.speedParameter = paramRef(p, where + "/speedParameter");
            if (c_.parameters[s.speedParameter].type != ParameterType::Float)
                fail(where + "/speedParameter", "\"" + p + "\" is not a float parameter");
        }
        if (j.contains("transitions")) {
            const Json& ts = j["transitions"];
            if (!ts.is_array()) fail(where + "/transitions", "expected an array");
            for (size_t i = 0; i < ts.size(); ++i)
                s.transitions.push_back(readTransition(ts[i], where + "/transitions/" + std::to_string(i), false));
        }
        if (j.contains("behaviours")) readBehaviours(j["behaviours"], s, where + "/behaviours");
    }

    void readBehaviours(const Json& list, AnimatorState& s, const std::string& where) {
        if (!list.is_array()) fail(where, "expected an array");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string w = where + "/" + std::to_string(i);
            if (!list[i].is_object()) fail(w, "expected an object");
            const std::string type = str(list[i], "type", w);
            // Works on a copy without "type", so the behaviour's factory sees only the behaviour's
            // own fields.
            Json fields = list[i];
            fields.erase("type");
            std::unique_ptr<StateBehaviour> b =
                StateBehaviourRegistry::create(type, fields, "controller '" + c_.name + "' " + w);
            if (!b) {
                // The state still plays; only its hook is missing. Said loudly so content gets fixed.
                logWarnMissing(type, w);
                // A skipped entry leaves no gap: with three listed and the second unregistered,
                // s.behaviours holds two, and its indices no longer match the document's.
                continue;
            }
            s.behaviours.push_back(std::move(b));
        }
    }

    void logWarnMissing(const std::string& type, const std::string& where) const {
        logWarn("controller '{}': {}: no state behaviour type \"{}\" is registered; the state plays without it",
                c_.name, where, type);
    }

    AnimatorTransition readTransition(const Json& j, const std::string& where, bool fromAny) {
        if (!j.is_object()) fail(where, "expected an object");
        // canTransitionToSelf is let through for both kinds of transition, so that a state's own
        // transition gets the more precise message further down instead of "unknown key".
        allowKeys(j, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf", "clearTriggers", "comment"},
                  where);
        AnimatorTransition t;
        t.destination = stateRef(str(j, "to", where), where + "/to");
        // Presence is recorded apart from the value, because an exit time of 0 is valid and
        // differs from having none. There is no upper limit, so 2.5 is accepted.
        if (j.contains("exitTime")) {
            t.hasExitTime = true;
            t.exitTime = num(j, "exitTime", 0, where);
            if (t.exitTime < 0) fail(where + "/exitTime", "must not be negative");
        }
        t.duration = num(j, "duration", 0, where);
        if (t.duration < 0) fail(where + "/duration", "must not be negative");
        t.offset = num(j, "offset", 0, where);
        if (t.offset < 0 || t.offset > 1) fail(where + "/offset", "must lie in 0..1");
        if (!fromAny && j.contains("canTransitionToSelf")) fail(where + "/canTransitionToSelf", "only for any-state transitions");
        t.canTransitionToSelf = flag(j, "canTransitionToSelf", false, where);
        if (j.contains("conditions")) {
            const Json& cs = j["conditions"];
            if (!cs.is_array()) fail(where + "/conditions", "expected an array");
            for (size_t i = 0; i < cs.size(); ++i)
                t.conditions.push_back(readCondition(cs[i], where + "/conditions/" + std::to_string(i)));
        }
        if (j.contains("clearTriggers")) {
            const Json& list = j["clearTriggers"];
            if (!list.is_array()) fail(where + "/clearTriggers", "expected an array of trigger names");
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string w = where + "/clearTriggers/" + std::to_string(i);
                if (!list[i].is_string()) fail(w, "expected a trigger name");
                const int p = paramRef(list[i].get<std::string>(), w);
                if (c_.parameters[static_cast<size_t>(p)].type != ParameterType::Trigger)
                    fail(w, "\"" + list[i].get<std::string>() + "\" is not a trigger");
                t.clearTriggers.push_back(p);
            }
        }
        // An exit time does not replace a condition here, whereas a state's own transition may
        // have either. indexTransitions therefore finds a first condition on every any-state
        // transition that was read from a document.
        if (fromAny && t.conditions.empty())
            fail(where, "an any-state transition needs at least one condition");
        if (!fromAny && t.conditions.empty() && !t.hasExitTime)
            fail(where, "a transition needs a condition or an exit time");
        return t;
    }

    // Both spellings end in the same checks: the string "speed > 0.5" equals the object with
    // parameter "speed", mode "greater" and threshold 0.5.
    AnimatorCondition readCondition(const Json& j, const std::string& where) {
        AnimatorCondition c;
        std::string param;
        std::string mode;
        if (j.is_string()) {
            parseShortCondition(j.get<std::string>(), param, mode, c.threshold, where);
        } else if (j.is_object()) {
            allowKeys(j, {"parameter", "mode", "threshold"}, where);
            param = str(j, "parameter", where);
            // The default mode suits only bools and triggers; an object that names an int or float
            // without a mode is refused by the type check below.
            mode = j.contains("mode") ? str(j, "mode", where) : "if";
            c.threshold = num(j, "threshold", 0, where);
        } else {
            fail(where, "expected a condition object or string");
        }
        c.parameter = paramRef(param, where);
        const ParameterType type = c_.parameters[c.parameter].type;
        if (mode == "if") c.mode = ConditionMode::If;
        else if (mode == "ifNot") c.mode = ConditionMode::IfNot;
        else if (mode == "greater") c.mode = ConditionMode::Greater;
        else if (mode == "less") c.mode = ConditionMode::Less;
        else if (mode == "equals") c.mode = ConditionMode::Equals;
        else if (mode == "notEqual") c.mode = ConditionMode::NotEqual;
        else fail(where + "/mode", "unknown mode \"" + mode + "\"");
        // Bools and triggers take only if and ifNot, numbers only the comparing modes. So "combo"
        // alone fails for an int parameter, and "grounded == 1" fails for a bool.
        const bool boolish = type == ParameterType::Bool || type == ParameterType::Trigger;
        const bool truth = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
        if (boolish != truth) fail(where, "mode \"" + mode + "\" does not suit parameter \"" + param + "\"");
        if (type == ParameterType::Trigger && c.mode == ConditionMode::IfNot)
            fail(where, "a trigger can only be tested as set");
        if (type == ParameterType::Float && (c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual))
            fail(where, "a float parameter can only be tested with > or <");
        return c;
    }

    // Splits the text at an operator, or reads it as a plain truth test when it has none. The
    // threshold is written only in the first case; a truth test leaves the caller's value alone.
    void parseShortCondition(const std::string& text, std::string& param, std::string& mode, float& threshold,
                             const std::string& where) const {
        // The cast matters: isspace is undefined for negative values, which a plain char can hold
        // in non-ASCII text.
        auto trim = [](std::string s) {
            while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
            while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
            return s;
        };
        // Order matters: the first operator in this list found anywhere in the text wins, not the
        // leftmost. There is no ">=": "combo >= 2" splits at ">", leaves "= 2" as the value and
        // fails as a bad number.
        static const std::pair<const char*, const char*> ops[] = {
            {"==", "equals"}, {"!=", "notEqual"}, {">", "greater"}, {"<", "less"}};
        for (const auto& [op, name] : ops) {
            const size_t at = text.find(op);
            if (at == std::string::npos) continue;
            param = trim(text.substr(0, at));
            const std::string value = trim(text.substr(at + std::char_traits<char>::length(op)));
            try {
                // stof stops quietly at the first character it can't use. For "0.5x" it reads 3 of
                // 4 characters, and the comparison turns that into an error.
                size_t used = 0;
                threshold = std::stof(value, &used);
                if (used != value.size()) throw std::invalid_argument(value);
            } catch (const std::exception&) {
                fail(where, "bad number in condition \"" + text + "\"");
            }
            mode = name;
            return;
        }
        const std::string t = trim(text);
        // Reached only when no operator was found, so the "!" of "!=" is never taken for a
        // negation. "! grounded" gives parameter "grounded" with ifNot.
        if (!t.empty() && t[0] == '!') {
            param = trim(t.substr(1));
            mode = "ifNot";
        } else {
            param = t;
            mode = "if";
        }
    }

    int paramRef(const std::string& name, const std::string& where) const {
        auto it = names_.find(name);
        if (it == names_.end()) fail(where, "unknown parameter \"" + name + "\"");
        return it->second;
    }

    // Accepts the short or the full name: with layer "Base Layer", "Base Layer.Damage" and
    // "Damage" give the same index. The error quotes the name as it was written.
    int stateRef(const std::string& name, const std::string& where) const {
        std::string n = name;
        const std::string prefix = c_.layerName + ".";
        if (n.rfind(prefix, 0) == 0) n = n.substr(prefix.size());
        auto it = stateNames_.find(n);
        if (it == stateNames_.end()) fail(where, "unknown state \"" + name + "\"");
        return it->second;
    }

    AnimatorController& c_;
    const AnimatorController::ClipResolver& clips_;
    // Name to index in c_.parameters and c_.states; both also serve to detect duplicates.
    std::unordered_map<std::string, int> names_;
    std::unordered_map<std::string, int> stateNames_;
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& document, const std::string& name,
                                                                 const ClipResolver& clips) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    Reader(*c, clips).read(document);
    // parameterKeys_ runs parallel to parameters, index for index, and parameterIndex searches by
    // its length. A parameter added afterwards without a key would not be found.
    for (const AnimatorParameter& p : c->parameters) c->parameterKeys_.push_back(keyOf(p.name));
    for (size_t i = 0; i < c->states.size(); ++i) {
        // Each state is entered under both names, so stateIndex needs no prefix handling.
        c->stateIndex_[c->states[i].name] = static_cast<int>(i);
        c->stateIndex_[c->states[i].fullName] = static_cast<int>(i);
    }
    c->indexTransitions();
    return c;
}

namespace {

// The threshold is compared exactly. Two conditions that differ only slightly count as different,
// which merely splits a run in two.
bool sameCondition(const AnimatorCondition& a, const AnimatorCondition& b) {
    return a.parameter == b.parameter && a.mode == b.mode && a.threshold == b.threshold;
}

}  // namespace

// Cuts the any-state list into runs of neighbours that share their first condition, the gate.
// First conditions Hit, Hit, Die give the runs 0..2 and 2..3, end excluded; Hit, Die, Hit gives
// three, because only neighbours join and the list's order is kept. The runs hold positions in the
// list, so they must be rebuilt whenever it changes.
void AnimatorController::indexTransitions() {
    anyStateRuns.clear();
    const std::vector<AnimatorTransition>& list = anyStateTransitions;
    for (size_t i = 0; i < list.size();) {
        TransitionRun run;
        run.begin = i;
        run.gated = !list[i].conditions.empty();
        if (run.gated) run.gate = list[i].conditions.front();
        // Starting one past i gives every run at least one transition and guarantees that the
        // outer loop moves on.
        size_t end = i + 1;
        while (end < list.size() &&
               (run.gated ? !list[end].conditions.empty() && sameCondition(list[end].conditions.front(), run.gate)
                          : list[end].conditions.empty()))
            ++end;
        run.end = end;
        anyStateRuns.push_back(run);
        i = end;
    }
}

// The key holds the length and the leading bytes, as many as fit in head. Longer names of equal
// length with the same start share a key, so a match only hints at equality.
AnimatorController::NameKey AnimatorController::keyOf(std::string_view name) {
    NameKey k;
    k.size = name.size();
    std::memcpy(&k.head, name.data(), std::min<size_t>(name.size(), sizeof k.head));
    return k;
}

int AnimatorController::parameterIndex(std::string_view n) const {
    // The reader refuses duplicate names, so the first match is the only one.
    const NameKey key = keyOf(n);
    // The key comparison screens out most names cheaply; the full comparison settles those whose
    // keys agree. An unknown name gives -1, which callers must test before indexing.
    for (size_t i = 0; i < parameterKeys_.size(); ++i)
        if (parameterKeys_[i] == key && parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::stateIndex(const std::string& n) const {
    auto it = stateIndex_.find(n);
    return it == stateIndex_.end() ? -1 : it->second;
}

// A parameter that exists with another type gives false, just like an unknown name.
bool AnimatorController::hasParameter(const std::string& n, ParameterType type) const {
    const int i = parameterIndex(n);
    return i >= 0 && parameters[static_cast<size_t>(i)].type == type;
}

}  // namespace engine
