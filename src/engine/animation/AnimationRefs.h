/*
 * Wraps shared pointers to constant animation assets in small handle types and declares the codecs
 * through which component fields read and write them.
 */
#pragma once
// Asset handles for component fields: "controller:name" and "clip:name" in templates and scenes.
// Copying a handle shares the loaded asset.
#include <memory>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/scene/FieldCodec.h"

namespace engine {

struct ControllerRef {
    std::shared_ptr<const AnimatorController> asset;
    // The raw pointer is null for an empty handle and does not keep the asset alive.
    const AnimatorController* get() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

struct ClipRef {
    std::shared_ptr<const AnimationClip> asset;
    const AnimationClip* get() const { return asset.get(); }
    explicit operator bool() const { return asset != nullptr; }
};

template <> struct FieldCodec<ControllerRef> {
    static void read(const nlohmann::json& j, ControllerRef& out, ReadContext& ctx);
    // A handle holds nothing but its shared asset, so there is nothing in it to remap.
    static void remap(ControllerRef&, const RemapContext&) {}
    static nlohmann::json write(const ControllerRef& r);
};

template <> struct FieldCodec<ClipRef> {
    static void read(const nlohmann::json& j, ClipRef& out, ReadContext& ctx);
    static void remap(ClipRef&, const RemapContext&) {}
    static nlohmann::json write(const ClipRef& r);
};

}  // namespace engine
