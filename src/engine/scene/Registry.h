#pragma once
// The component registry and field reflection.
//
// Every component type registers once (KNOCKOUT_COMPONENT(Type) in its .cpp) and lists its designer
// fields and bindable methods in one static function:
//
//   static void reflect(engine::Reflector<Player>& r) {
//       r.base<Character>();                       // the fields and methods of the base class
//       r.field("moveEnable", &Player::moveEnable);
//       r.method("attackStart", &Player::attackStart);
//   }
//
// Value records used as fields (SoundInfo, DamageInfo...) list their fields the same way with a
// static reflect(engine::Reflector<Record>&); they need no registration.
//
// The registry uses these lists to read fields from JSON (templates, scenes), to copy live objects
// (instantiate) and to re-point references inside a copied tree. Only reflected fields are copied.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/FieldCodec.h"

namespace engine {

class Component;

using Json = nlohmann::json;

struct MethodArgs {
    std::string s;
    int i = 0;
    float f = 0;
};

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const Json& value, ReadContext& ctx)> read;
    std::function<void(void* dst, const void* src)> copy;
    std::function<void(void* self, const RemapContext& ctx)> remap;
    std::function<Json(const void* self)> write;
};

struct MethodInfo {
    std::string name;
    std::function<void(void* self, const MethodArgs& args)> invoke;
};

// Fields and methods of one reflectable type (component or value record).
struct StructInfo {
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* field(const std::string& name) const;
    const MethodInfo* method(const std::string& name) const;
    void readAll(void* self, const Json& object, ReadContext& ctx, bool strict = true) const;
    void copyAll(void* dst, const void* src) const;
    void remapAll(void* self, const RemapContext& ctx) const;
    Json writeAll(const void* self) const;
};

template <class T> const StructInfo& structInfoOf();

template <class T>
class Reflector {
public:
    explicit Reflector(StructInfo& info) : info_(info) {}

    template <class F, class Owner>
    Reflector& field(const char* name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "field must belong to the reflected type or a base");
        FieldInfo fi;
        fi.name = name;
        fi.read = [member](void* self, const Json& v, ReadContext& ctx) {
            FieldCodec<F>::read(v, static_cast<Owner*>(static_cast<T*>(self))->*member, ctx);
        };
        fi.copy = [member](void* dst, const void* src) {
            static_cast<Owner*>(static_cast<T*>(dst))->*member =
                static_cast<const Owner*>(static_cast<const T*>(src))->*member;
        };
        fi.remap = [member](void* self, const RemapContext& ctx) {
            FieldCodec<F>::remap(static_cast<Owner*>(static_cast<T*>(self))->*member, ctx);
        };
        fi.write = [member](const void* self) {
            return FieldCodec<F>::write(static_cast<const Owner*>(static_cast<const T*>(self))->*member);
        };
        replace(std::move(fi));
        return *this;
    }

    template <class Owner> Reflector& method(const char* name, void (Owner::*m)()) {
        return addMethod(name, [m](void* self, const MethodArgs&) { (cast<Owner>(self)->*m)(); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(int)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.i); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(float)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.f); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(bool)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.i != 0); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(const std::string&)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.s); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(std::string)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.s); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(const std::string&, int)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.s, a.i); });
    }
    template <class Owner> Reflector& method(const char* name, void (Owner::*m)(std::string, int)) {
        return addMethod(name, [m](void* self, const MethodArgs& a) { (cast<Owner>(self)->*m)(a.s, a.i); });
    }

    // Takes over every field and method of a reflected base class.
    template <class B> Reflector& base() {
        static_assert(std::is_base_of_v<B, T>);
        const StructInfo& b = structInfoOf<B>();
        auto adjust = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        auto adjustC = [](const void* p) -> const void* { return static_cast<const B*>(static_cast<const T*>(p)); };
        for (const FieldInfo& f : b.fields) {
            FieldInfo fi;
            fi.name = f.name;
            fi.read = [f, adjust](void* s, const Json& v, ReadContext& c) { f.read(adjust(s), v, c); };
            fi.copy = [f, adjust, adjustC](void* d, const void* s) { f.copy(adjust(d), adjustC(s)); };
            fi.remap = [f, adjust](void* s, const RemapContext& c) { f.remap(adjust(s), c); };
            fi.write = [f, adjustC](const void* s) { return f.write(adjustC(s)); };
            replace(std::move(fi));
        }
        for (const MethodInfo& m : b.methods)
            addMethod(m.name.c_str(), [m, adjust](void* s, const MethodArgs& a) { m.invoke(adjust(s), a); });
        return *this;
    }

private:
    template <class Owner> static Owner* cast(void* self) { return static_cast<Owner*>(static_cast<T*>(self)); }
    Reflector& addMethod(const char* name, std::function<void(void*, const MethodArgs&)> fn) {
        for (auto& m : info_.methods)
            if (m.name == name) {
                m.invoke = std::move(fn);
                return *this;
            }
        info_.methods.push_back(MethodInfo{name, std::move(fn)});
        return *this;
    }
    void replace(FieldInfo fi) {
        for (auto& f : info_.fields)
            if (f.name == fi.name) {
                f = std::move(fi);
                return;
            }
        info_.fields.push_back(std::move(fi));
    }
    StructInfo& info_;
};

template <class T> const StructInfo& structInfoOf() {
    static const StructInfo info = [] {
        StructInfo s;
        Reflector<T> r(s);
        T::reflect(r);
        return s;
    }();
    return info;
}

// The per-frame calls a component type overrides; the scene skips the others without touching the
// component. Unregistered types count as overriding all of them.
enum ComponentPhase : unsigned char {
    kPhaseFixedUpdate = 1,
    kPhaseUpdate = 2,
    kPhaseLateUpdate = 4,
    kAllPhases = kPhaseFixedUpdate | kPhaseUpdate | kPhaseLateUpdate,
};

// A member that is overloaded, hidden or inaccessible cannot be named here and counts as overridden.
template <class T> constexpr unsigned char componentPhasesOf() {
    unsigned char phases = 0;
    if constexpr (requires { &T::fixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) phases |= kPhaseFixedUpdate;
    } else {
        phases |= kPhaseFixedUpdate;
    }
    if constexpr (requires { &T::update; }) {
        if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) phases |= kPhaseUpdate;
    } else {
        phases |= kPhaseUpdate;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) phases |= kPhaseLateUpdate;
    } else {
        phases |= kPhaseLateUpdate;
    }
    return phases;
}

// A registered component type.
struct TypeInfo {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    void* (*self)(Component*);
    const void* (*selfConst)(const Component*);
    const StructInfo& (*info)();
    unsigned char phases = kAllPhases;
    // Dense number given at registration (see registeredTypeSlot).
    size_t slot = 0;

    const StructInfo& fields() const { return info(); }
    void readFields(Component& c, const Json& object, ReadContext& ctx) const;
    void copyFields(Component& dst, const Component& src) const;
    void remapFields(Component& c, const RemapContext& ctx) const;
    Json writeFields(const Component& c) const;
    bool invoke(Component& c, const std::string& method, const MethodArgs& args) const;
    bool hasMethod(const std::string& method) const { return fields().method(method) != nullptr; }
};

class Registry {
public:
    // Registers a type under its name. A name or a type registered already is refused (logged,
    // false): the first registration stays.
    static bool add(TypeInfo info);
    static const TypeInfo* find(const std::string& name);
    static const TypeInfo* find(std::type_index type);
    template <class T> static const TypeInfo* of() { return find(std::type_index(typeid(T))); }
    static std::vector<std::string> names();
};

template <class T> struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        Registry::add(TypeInfo{name, std::type_index(typeid(T)),
                               [] { return std::unique_ptr<Component>(new T()); },
                               [](Component* c) -> void* { return static_cast<T*>(c); },
                               [](const Component* c) -> const void* { return static_cast<const T*>(c); },
                               &structInfoOf<T>, componentPhasesOf<T>()});
    }
};

}  // namespace engine

namespace engine {

// Value records with a static reflect(): a JSON object of their fields.
template <class T> struct FieldCodec<T, std::enable_if_t<HasReflect<T>::value && !std::is_base_of_v<Component, T>>> {
    static void read(const nlohmann::json& j, T& out, ReadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected an object");
        structInfoOf<T>().readAll(&out, j, ctx);
    }
    static void remap(T& v, const RemapContext& ctx) { structInfoOf<T>().remapAll(&v, ctx); }
    static nlohmann::json write(const T& v) { return structInfoOf<T>().writeAll(&v); }
};

}  // namespace engine

#define KNOCKOUT_CONCAT_INNER(a, b) a##b
#define KNOCKOUT_CONCAT(a, b) KNOCKOUT_CONCAT_INNER(a, b)
// Registers a component type under its class name (the name used by templates and scenes).
#define KNOCKOUT_COMPONENT(Type) \
    static ::engine::ComponentRegistrar<Type> KNOCKOUT_CONCAT(knockoutRegistrar_, __LINE__)(#Type)
// Registers a component type under an explicit name.
#define KNOCKOUT_COMPONENT_NAMED(Type, Name) \
    static ::engine::ComponentRegistrar<Type> KNOCKOUT_CONCAT(knockoutRegistrar_, __LINE__)(Name)
