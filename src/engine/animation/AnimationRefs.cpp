/*
 * Reads and writes asset handles as "controller:name" and "clip:name" strings. Reading strips the
 * prefix and asks AnimationLibrary for the asset, passing its ContentErrors on to the context;
 * writing puts the prefix back, or gives null for an empty handle, which reads back as empty.
 */
#include "engine/animation/AnimationRefs.h"

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationLibrary.h"

namespace engine {
namespace {

// The asset name of "prefix:name", or empty for null / "".
std::string assetName(const nlohmann::json& j, const std::string& prefix, ReadContext& ctx) {
    if (j.is_null()) return {};
    if (!j.is_string()) ctx.fail("expected \"" + prefix + ":name\"");
    const std::string s = j.get<std::string>();
    if (s.empty()) return {};
    // rfind from position 0 is a starts-with test, and the size test refuses a bare "clip:". From
    // "clip:run", substr(5) leaves "run".
    if (s.rfind(prefix + ":", 0) != 0 || s.size() == prefix.size() + 1)
        ctx.fail("expected \"" + prefix + ":name\", got \"" + s + "\"");
    return s.substr(prefix.size() + 1);
}

}  // namespace

void FieldCodec<ControllerRef>::read(const nlohmann::json& j, ControllerRef& out, ReadContext& ctx) {
    const std::string name = assetName(j, "controller", ctx);
    // Cleared before the lookup, so a null value or a failed load does not leave the former asset
    // in place.
    out.asset.reset();
    if (name.empty()) return;
    try {
        out.asset = AnimationLibrary::controller(name);
    } catch (const ContentError& e) {
        ctx.fail(e.what());
    }
}

nlohmann::json FieldCodec<ControllerRef>::write(const ControllerRef& r) {
    return r.asset ? nlohmann::json("controller:" + r.asset->name) : nlohmann::json(nullptr);
}

void FieldCodec<ClipRef>::read(const nlohmann::json& j, ClipRef& out, ReadContext& ctx) {
    const std::string name = assetName(j, "clip", ctx);
    out.asset.reset();
    if (name.empty()) return;
    try {
        out.asset = AnimationLibrary::clip(name);
    } catch (const ContentError& e) {
        ctx.fail(e.what());
    }
}

nlohmann::json FieldCodec<ClipRef>::write(const ClipRef& r) {
    return r.asset ? nlohmann::json("clip:" + r.asset->name) : nlohmann::json(nullptr);
}

}  // namespace engine
