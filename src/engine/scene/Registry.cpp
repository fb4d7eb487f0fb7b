/*
 * Keeps the table of component types and applies their reflected field lists to live instances.
 * Registration stores a TypeInfo under both its name and its C++ type, and callers look it up to
 * read, copy, remap or write fields. Each of those calls turns the Component pointer into a
 * pointer to the concrete type and hands it to StructInfo, which runs the matching function of the
 * fields concerned.
 */
#include "engine/scene/Registry.h"

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"

namespace engine {
namespace {
struct Tables {
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Tables& tables() {
    // Built on first use, since registrars are static objects in other source files and may run
    // before a namespace-scope table here would be constructed.
    static Tables t;
    return t;
}
}  // namespace

const FieldInfo* StructInfo::field(const std::string& name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* StructInfo::method(const std::string& name) const {
    for (const auto& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}

void StructInfo::readAll(void* self, const Json& object, ReadContext& ctx, bool strict) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        ReadContext::Scope s(ctx, it.key());
        const FieldInfo* f = field(it.key());
        if (!f) {
            // A key named comment is accepted even in strict mode, so data can carry notes.
            if (strict && it.key() != "comment") ctx.fail("unknown field \"" + it.key() + "\"");
            continue;
        }
        f->read(self, it.value(), ctx);
    }
}

void StructInfo::copyAll(void* dst, const void* src) const {
    for (const auto& f : fields) f.copy(dst, src);
}

void StructInfo::remapAll(void* self, const RemapContext& ctx) const {
    for (const auto& f : fields) f.remap(self, ctx);
}

Json StructInfo::writeAll(const void* self) const {
    Json j = Json::object();
    for (const auto& f : fields) j[f.name] = f.write(self);
    return j;
}

void TypeInfo::readFields(Component& c, const Json& object, ReadContext& ctx) const {
    // self converts to the concrete type before the pointer becomes void*, because the field
    // accessors cast it back to exactly that type; a raw Component address could be off under
    // multiple inheritance.
    fields().readAll(self(&c), object, ctx);
}
void TypeInfo::copyFields(Component& dst, const Component& src) const { fields().copyAll(self(&dst), selfConst(&src)); }
void TypeInfo::remapFields(Component& c, const RemapContext& ctx) const { fields().remapAll(self(&c), ctx); }
Json TypeInfo::writeFields(const Component& c) const { return fields().writeAll(selfConst(&c)); }

bool TypeInfo::invoke(Component& c, const std::string& name, const MethodArgs& args) const {
    const MethodInfo* m = fields().method(name);
    if (!m) return false;
    m->invoke(self(&c), args);
    return true;
}

bool Registry::add(TypeInfo info) {
    auto& t = tables();
    // The first registration stands: replacing it would leave the other table pointing at a freed entry.
    if (t.byName.count(info.name) || t.byType.count(info.type)) {
        // The clash may be on the type alone, so the name reported as first can differ from the
        // refused one.
        const TypeInfo* first = t.byName.count(info.name) ? t.byName.at(info.name).get() : t.byType.at(info.type);
        logError("component type \"{}\" is registered twice (first as \"{}\"); the second registration is refused",
                 info.name, first->name);
        return false;
    }
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo* raw = owned.get();
    static size_t nextSlot = 0;
    // Slots count 0, 1, 2 in order of registration; a refused type returns earlier and uses up no
    // number.
    raw->slot = nextSlot++;
    t.byType[raw->type] = raw;
    t.byName[raw->name] = std::move(owned);
    return true;
}

size_t registeredTypeSlot(const TypeInfo* type) { return type->slot; }

const TypeInfo* Registry::find(const std::string& name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::names() {
    std::vector<std::string> out;
    for (const auto& [n, _] : tables().byName) out.push_back(n);
    return out;
}

}  // namespace engine
