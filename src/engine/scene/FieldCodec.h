#pragma once
// How one field type is read from JSON, re-pointed after a copy, and written back.
//
// FieldCodec<T> is specialised for numbers (in the range of their type), bool, strings, enums (as
// the integer of one of their named values, 0 to 63), glm vectors
// (arrays; colours also "#RRGGBB" or "#RRGGBBAA"), quaternions (Euler degrees [x, y, z] or [x, y, z, w]),
// std::vector, Ref<GameObject>, Ref<Component type>, MethodRef and any value record with a static
// reflect(). Other modules add their own (asset handles such as clips or controllers).
//
// References in JSON:
//   "#"                   the document's root;   "#A/B"   the node B below A below the root
//   "#A/B:Type"           the component Type on that node (Ref<T> fields take "#A/B" for its first T)
//   "#A/B:Type.method"    a bound method (MethodRef)
//   "@templates/name"     another template's prototype (a template reference)
//   null or ""            empty
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

struct MethodArgs;

class ReadContext {
public:
    std::string file;
    GameObject* documentRoot = nullptr;
    // Resolves "@templates/name" to a prototype root; throws ContentError when it cannot.
    std::function<GameObject*(const std::string& name)> resolveTemplate;
    // Reference fix-ups run once the whole document tree exists.
    std::vector<std::function<void()>> deferred;

    void push(const std::string& segment) { path_.push_back(segment); }
    void pop() { path_.pop_back(); }
    std::string where() const;
    [[noreturn]] void fail(const std::string& message) const;

    GameObject* resolveObject(const std::string& reference) const;
    // Component named typeName ("" = any) on the node of reference "#path:Type".
    Component* resolveComponent(const std::string& reference, const std::string& typeName) const;

    struct Scope {
        Scope(ReadContext& c, const std::string& s) : ctx(c) { ctx.push(s); }
        ~Scope() { ctx.pop(); }
        ReadContext& ctx;
    };

private:
    std::vector<std::string> path_;
};

struct RemapContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    GameObject* mapObject(GameObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* mapComponent(Component* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

// Reference text of a live object relative to nothing: "#Name/Child" from its root (for writing).
std::string referenceText(const GameObject* o);

// A method of a component bound by name, as buttons and callbacks in scenes use it.
struct MethodRef {
    Ref<Component> target;
    std::string method;
    bool valid() const { return static_cast<bool>(target) && !method.empty(); }
    // Calls the method if the target lives; returns whether it was called.
    bool invoke() const;
    bool invoke(const MethodArgs& args) const;
};

template <class T, class = void> struct FieldCodec;

template <class T> struct HasReflect {
    template <class U> static auto test(int) -> decltype(U::reflect, std::true_type{});
    template <class> static std::false_type test(...);
    static constexpr bool value = decltype(test<T>(0))::value;
};

void readNumber(const nlohmann::json& j, double& out, ReadContext& ctx, bool integral);
// Reads a number that must lie from lowest to highest, highest itself excluded when asked (refused
// with the file and path otherwise).
void readNumberIn(const nlohmann::json& j, double& out, ReadContext& ctx, bool integral, double lowest, double highest,
                  bool highestExcluded);

// Numbers: a value the field's type cannot hold is refused, never cast.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const nlohmann::json& j, T& out, ReadContext& ctx) {
        double d;
        using L = std::numeric_limits<T>;
        if constexpr (std::is_integral_v<T>)
            // 2^digits is exact as a double, where the largest value itself may round up to it.
            readNumberIn(j, d, ctx, true, static_cast<double>(L::lowest()), std::ldexp(1.0, L::digits), true);
        else
            readNumberIn(j, d, ctx, false, static_cast<double>(L::lowest()), static_cast<double>(L::max()), false);
        out = static_cast<T>(d);
    }
    static void remap(T&, const RemapContext&) {}
    static nlohmann::json write(const T& v) { return v; }
};

namespace enum_detail {
// Enumerations take only the values they name. Which values of 0..kScan-1 are named is read at
// compile time from the compiler's name of a template instantiated on each value: a named value
// prints as its enumerator, an unnamed one as a cast, "(Type)7".
constexpr int kScan = 64;
template <class E, E V> constexpr bool named() {
    constexpr std::string_view f = __PRETTY_FUNCTION__;
    constexpr size_t at = f.rfind("V = ");
    return at != std::string_view::npos && at + 4 < f.size() && f[at + 4] != '(';
}
template <class E, int... I> constexpr std::array<bool, sizeof...(I)> namedTable(std::integer_sequence<int, I...>) {
    return {named<E, static_cast<E>(I)>()...};
}
template <class E> bool isNamed(double v) {
    static constexpr auto table = namedTable<E>(std::make_integer_sequence<int, kScan>());
    return v >= 0 && v < kScan && table[static_cast<size_t>(v)];
}
}  // namespace enum_detail

template <> struct FieldCodec<bool> {
    static void read(const nlohmann::json& j, bool& out, ReadContext& ctx);
    static void remap(bool&, const RemapContext&) {}
    static nlohmann::json write(const bool& v) { return v; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const nlohmann::json& j, T& out, ReadContext& ctx) {
        double d;
        readNumber(j, d, ctx, true);
        if (!enum_detail::isNamed<T>(d)) ctx.fail(j.dump() + " is not one of the values this field takes");
        out = static_cast<T>(static_cast<int>(d));
    }
    static void remap(T&, const RemapContext&) {}
    static nlohmann::json write(const T& v) { return static_cast<int>(v); }
};

template <> struct FieldCodec<std::string> {
    static void read(const nlohmann::json& j, std::string& out, ReadContext& ctx);
    static void remap(std::string&, const RemapContext&) {}
    static nlohmann::json write(const std::string& v) { return v; }
};

template <> struct FieldCodec<Vector2> {
    static void read(const nlohmann::json& j, Vector2& out, ReadContext& ctx);
    static void remap(Vector2&, const RemapContext&) {}
    static nlohmann::json write(const Vector2& v) { return {v.x, v.y}; }
};
template <> struct FieldCodec<Vector3> {
    static void read(const nlohmann::json& j, Vector3& out, ReadContext& ctx);
    static void remap(Vector3&, const RemapContext&) {}
    static nlohmann::json write(const Vector3& v) { return {v.x, v.y, v.z}; }
};
template <> struct FieldCodec<Vector4> {
    static void read(const nlohmann::json& j, Vector4& out, ReadContext& ctx);
    static void remap(Vector4&, const RemapContext&) {}
    static nlohmann::json write(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
};
template <> struct FieldCodec<Quaternion> {
    static void read(const nlohmann::json& j, Quaternion& out, ReadContext& ctx);
    static void remap(Quaternion&, const RemapContext&) {}
    static nlohmann::json write(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected an array");
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            FieldCodec<T>::read(j[i], out[i], ctx);
        }
    }
    static void remap(std::vector<T>& v, const RemapContext& ctx) {
        for (auto& e : v) FieldCodec<T>::remap(e, ctx);
    }
    static nlohmann::json write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::write(e));
        return a;
    }
};

// vector<bool> has proxy elements; read it on its own.
template <> struct FieldCodec<std::vector<bool>> {
    static void read(const nlohmann::json& j, std::vector<bool>& out, ReadContext& ctx);
    static void remap(std::vector<bool>&, const RemapContext&) {}
    static nlohmann::json write(const std::vector<bool>& v);
};

template <> struct FieldCodec<Ref<GameObject>> {
    static void read(const nlohmann::json& j, Ref<GameObject>& out, ReadContext& ctx);
    static void remap(Ref<GameObject>& r, const RemapContext& ctx) {
        if (GameObject* o = r.get()) r = ctx.mapObject(o);
    }
    static nlohmann::json write(const Ref<GameObject>& r);
};

void readComponentRef(const nlohmann::json& j, ReadContext& ctx, const std::function<bool(Component*)>& accepts,
                      const std::function<void(Component*)>& assign, const char* typeLabel);
nlohmann::json writeComponentRef(const Component* c);

template <class T> struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const nlohmann::json& j, Ref<T>& out, ReadContext& ctx) {
        out.reset();
        Ref<T>* slot = &out;
        readComponentRef(
            j, ctx, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
            [slot](Component* c) { *slot = dynamic_cast<T*>(c); }, typeid(T).name());
    }
    static void remap(Ref<T>& r, const RemapContext& ctx) {
        if (T* c = r.get()) r = static_cast<T*>(ctx.mapComponent(c));
    }
    static nlohmann::json write(const Ref<T>& r) { return writeComponentRef(r.get()); }
};

template <> struct FieldCodec<MethodRef> {
    static void read(const nlohmann::json& j, MethodRef& out, ReadContext& ctx);
    static void remap(MethodRef& m, const RemapContext& ctx) {
        if (Component* c = m.target.get()) m.target = ctx.mapComponent(c);
    }
    static nlohmann::json write(const MethodRef& m);
};

}  // namespace engine

