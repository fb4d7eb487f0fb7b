/*
 * Converts JSON values to typed fields and back, and reports bad content by throwing ContentError
 * with the file and the JSON path. Plain values are stored at once. A reference starting with #
 * may name an object that does not exist yet, so its reader queues a closure in ctx.deferred; one
 * starting with @ goes to resolveTemplate straight away. The closures hold raw pointers to the
 * context and, in some readers, to the field, so both must stay in place until the queue has run.
 */
#include "engine/scene/FieldCodec.h"

#include <cmath>

#include "engine/scene/Registry.h"

namespace engine {

// Entries "a" and "b" give "/a/b" and an empty path gives "/". The result starts with a slash
// either way, which lets callers cut it off with substr(1).
std::string ReadContext::where() const {
    std::string p;
    for (const auto& s : path_) p += "/" + s;
    return p.empty() ? "/" : p;
}

void ReadContext::fail(const std::string& message) const { throw ContentError(file + ": " + where() + ": " + message); }

// A lone # means the document root; anything after it is a path below that root, without the
// root's own name. Failures throw, so the returned object is not null.
GameObject* ReadContext::resolveObject(const std::string& reference) const {
    if (reference.empty() || reference[0] != '#') fail("expected a reference \"#path\", got \"" + reference + "\"");
    const std::string path = reference.substr(1);
    if (!documentRoot) fail("reference \"" + reference + "\" outside a document");
    if (path.empty()) return documentRoot;
    GameObject* o = documentRoot->findChild(path);
    if (!o) fail("broken reference \"" + reference + "\": no such node");
    return o;
}

Component* ReadContext::resolveComponent(const std::string& reference, const std::string& typeName) const {
    GameObject* o = resolveObject(reference);
    if (typeName.empty()) return o->components().empty() ? nullptr : o->components().front().get();
    Component* c = o->getComponent(typeName);
    if (!c) fail("broken reference \"" + reference + ":" + typeName + "\": no such component");
    return c;
}

// The inverse of resolveObject. The walk stops at the object that has no parent, so the root's
// name is left out: Icon under Panel under the root gives "#Panel/Icon", and the root itself gives
// "#".
std::string referenceText(const GameObject* o) {
    if (!o) return {};
    std::vector<const std::string*> names;
    for (const GameObject* n = o; n && n->parent(); n = n->parent()) names.push_back(&n->name);
    std::string text = "#";
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (text.size() > 1) text += '/';
        text += **it;
    }
    return text;
}

void readNumber(const nlohmann::json& j, double& out, ReadContext& ctx, bool integral) {
    if (!j.is_number()) ctx.fail(std::string("expected a number, got ") + j.type_name());
    out = j.get<double>();
    // The value counts, not how it is written: 3.0 passes and 3.5 fails.
    if (integral && std::floor(out) != out) ctx.fail("expected a whole number");
}

// highestExcluded allows a limit such as 2^64, which a double holds exactly, while 2^64 - 1 would
// round up to it.
void readNumberIn(const nlohmann::json& j, double& out, ReadContext& ctx, bool integral, double lowest, double highest,
                  bool highestExcluded) {
    readNumber(j, out, ctx, integral);
    const bool inside = out >= lowest && (highestExcluded ? out < highest : out <= highest);
    if (!inside) {
        const std::string top = highestExcluded ? "below " + Json(highest).dump() : Json(highest).dump();
        ctx.fail(j.dump() + " is out of range for this field (" + Json(lowest).dump() + " to " + top + ")");
    }
}

// Integers are accepted too, with 0 as false and others as true; a number written as 1.0 is
// refused.
void FieldCodec<bool>::read(const nlohmann::json& j, bool& out, ReadContext& ctx) {
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer())
        out = j.get<int>() != 0;
    else
        ctx.fail(std::string("expected true or false, got ") + j.type_name());
}

void FieldCodec<std::string>::read(const nlohmann::json& j, std::string& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.clear();
        return;
    }
    if (!j.is_string()) ctx.fail(std::string("expected a string, got ") + j.type_name());
    out = j.get<std::string>();
}

namespace {
// Writes through out one element at a time, so the target needs N floats in a row; the vector
// readers pass the address of x. If a later element is not a number, the earlier ones have already
// been written.
template <int N>
void readFloats(const nlohmann::json& j, float* out, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) ctx.fail("expected numbers in the array");
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldCodec<Vector2>::read(const nlohmann::json& j, Vector2& out, ReadContext& ctx) { readFloats<2>(j, &out.x, ctx); }
void FieldCodec<Vector3>::read(const nlohmann::json& j, Vector3& out, ReadContext& ctx) { readFloats<3>(j, &out.x, ctx); }

void FieldCodec<Vector4>::read(const nlohmann::json& j, Vector4& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        float c[4] = {0, 0, 0, 1};
        // "#ff8000" is read in pairs at i = 0, 2 and 4, giving 1, 128 / 255 = 0.502 and 0. Alpha
        // keeps its default of 1 unless there is a fourth pair.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) ctx.fail("bad hex digit in colour \"" + s + "\"");
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Vector4(c[0], c[1], c[2], c[3]);
        return;
    }
    if (j.is_array() && j.size() == 3) {
        readFloats<3>(j, &out.x, ctx);
        out.w = 1;
        return;
    }
    readFloats<4>(j, &out.x, ctx);
}

void FieldCodec<Quaternion>::read(const nlohmann::json& j, Quaternion& out, ReadContext& ctx) {
    // Three numbers are taken as Euler angles, four as a quaternion.
    if (j.is_array() && j.size() == 3) {
        Vector3 e;
        readFloats<3>(j, &e.x, ctx);
        out = quatFromEuler(e);
        return;
    }
    float q[4];
    readFloats<4>(j, q, ctx);
    // The JSON order is x, y, z, w, but this constructor takes w first. Normalising turns rounded
    // input back into a unit rotation.
    out = glm::normalize(Quaternion(q[3], q[0], q[1], q[2]));
}

void FieldCodec<std::vector<bool>>::read(const nlohmann::json& j, std::vector<bool>& out, ReadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected an array");
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, std::to_string(i));
        // Elements of std::vector<bool> are proxies and cannot bind to bool&, so each value is
        // read into a local first.
        bool b = false;
        FieldCodec<bool>::read(j[i], b, ctx);
        out.push_back(b);
    }
}

nlohmann::json FieldCodec<std::vector<bool>>::write(const std::vector<bool>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (bool b : v) a.push_back(b);
    return a;
}

void FieldCodec<Ref<GameObject>>::read(const nlohmann::json& j, Ref<GameObject>& out, ReadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("expected a reference string");
    const std::string ref = j.get<std::string>();
    if (ref.empty()) return;
    if (ref[0] == '@') {
        out = ctx.resolveTemplate(ref.substr(1));
        return;
    }
    if (ref[0] != '#') ctx.fail("expected \"#path\" or \"@templates/name\", got \"" + ref + "\"");
    Ref<GameObject>* slot = &out;
    // The whole path is pushed later as a single entry and where() puts the slash back, so a late
    // error shows the same place as an early one, provided the path is empty when the closure
    // runs.
    const std::string where = ctx.where().substr(1);
    ReadContext* c = &ctx;
    ctx.deferred.push_back([slot, ref, where, c] {
        c->push(where);
        *slot = c->resolveObject(ref);
        c->pop();
    });
}

nlohmann::json FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& r) {
    return r ? nlohmann::json(referenceText(r.get())) : nlohmann::json(nullptr);
}

// Knows nothing of the field's type: accepts tests a candidate and assign stores it. For null or
// empty input assign is not called, so a caller that wants the field cleared must do that itself.
void readComponentRef(const nlohmann::json& j, ReadContext& ctx, const std::function<bool(Component*)>& accepts,
                      const std::function<void(Component*)>& assign, const char* typeLabel) {
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("expected a component reference string");
    const std::string ref = j.get<std::string>();
    if (ref.empty()) return;
    const std::string label = typeLabel;
    // Picks the first component that accepts approves and, if a type name is given, that has this
    // type. The captures are copies because the deferred closure outlives this call.
    auto pick = [accepts, label](GameObject* o, const std::string& typeName, const ReadContext& c,
                                 const std::string& text) -> Component* {
        for (const auto& comp : o->components())
            if ((typeName.empty() || (comp->typeInfo() && comp->typeInfo()->name == typeName)) && accepts(comp.get()))
                return comp.get();
        c.fail("broken reference \"" + text + "\": no component of the field's type there");
    };
    if (ref[0] == '@') {
        std::string name = ref.substr(1);
        std::string typeName;
        // "@enemies/boss:Health" splits into the template "enemies/boss" and the type "Health".
        // Without a colon the type name stays empty and accepts alone decides.
        if (const size_t colon = name.rfind(':'); colon != std::string::npos) {
            typeName = name.substr(colon + 1);
            name = name.substr(0, colon);
        }
        assign(pick(ctx.resolveTemplate(name), typeName, ctx, ref));
        return;
    }
    if (ref[0] != '#') ctx.fail("expected \"#path:Type\", got \"" + ref + "\"");
    const std::string where = ctx.where().substr(1);
    ReadContext* c = &ctx;
    ctx.deferred.push_back([ref, where, c, pick, assign] {
        std::string path = ref, typeName;
        if (const size_t colon = ref.rfind(':'); colon != std::string::npos) {
            path = ref.substr(0, colon);
            typeName = ref.substr(colon + 1);
        }
        c->push(where);
        assign(pick(c->resolveObject(path), typeName, *c, ref));
        c->pop();
    });
}

nlohmann::json writeComponentRef(const Component* c) {
    if (!c || !c->gameObject()) return nullptr;
    return referenceText(c->gameObject()) + ":" + (c->typeInfo() ? c->typeInfo()->name : std::string("?"));
}

// The last colon and the last dot are the separators, so "#v1.2/Icon:Button.press" gives path
// "#v1.2/Icon", type "Button" and method "press". A dot before the colon belongs to the path and
// does not count as the method separator. The output is reset first, so null or empty input leaves
// it unbound.
void FieldCodec<MethodRef>::read(const nlohmann::json& j, MethodRef& out, ReadContext& ctx) {
    out = MethodRef{};
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("expected \"#path:Type.method\"");
    const std::string ref = j.get<std::string>();
    if (ref.empty()) return;
    const size_t colon = ref.rfind(':');
    const size_t dot = ref.rfind('.');
    if (ref[0] != '#' || colon == std::string::npos || dot == std::string::npos || dot < colon)
        ctx.fail("expected \"#path:Type.method\", got \"" + ref + "\"");
    const std::string path = ref.substr(0, colon);
    const std::string type = ref.substr(colon + 1, dot - colon - 1);
    const std::string method = ref.substr(dot + 1);
    MethodRef* slot = &out;
    const std::string where = ctx.where().substr(1);
    ReadContext* c = &ctx;
    ctx.deferred.push_back([=] {
        c->push(where);
        Component* comp = c->resolveComponent(path, type);
        // Checked when the reference is resolved, so a misspelt method name is reported with its
        // JSON path and not at the first invoke.
        if (!comp->typeInfo() || !comp->typeInfo()->hasMethod(method))
            c->fail("component " + type + " has no bindable method \"" + method + "\"");
        slot->target = comp;
        slot->method = method;
        c->pop();
    });
}

nlohmann::json FieldCodec<MethodRef>::write(const MethodRef& m) {
    if (!m.target) return nullptr;
    return writeComponentRef(m.target.get()).get<std::string>() + "." + m.method;
}

bool MethodRef::invoke() const { return invoke(MethodArgs{}); }

bool MethodRef::invoke(const MethodArgs& args) const {
    // A null target, or one without a registered type, gives false and calls nothing.
    Component* c = target.get();
    if (!c || !c->typeInfo()) return false;
    return c->typeInfo()->invoke(*c, method, args);
}

}  // namespace engine
