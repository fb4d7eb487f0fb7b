#pragma once
// Everything one frame draws, built on the CPU (FrameBuilder for the world, the UI system for the
// canvases) and handed to the GPU renderer. Plain data, so that tests can build and inspect frames
// without a window.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Primitives.h"

namespace engine {

struct MeshInstance {
    Matrix4 model;
    Color color;
    Color emission;  // rgb added after lighting; a = 1 for unlit
};

// Instances of one primitive mesh at one detail, drawn with one instanced call.
struct MeshBatch {
    PrimitiveType mesh = PrimitiveType::Box;
    MeshDetail detail = MeshDetail::Full;
    bool transparent = false;
    std::vector<MeshInstance> instances;
};

struct Billboard {
    Vector4 positionSize;  // xyz world position, w size
    Color color;
};

struct ColorVertex {
    Vector3 position;
    Color color;
};

struct TextVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

// One corner of a UI quad, in screen pixels with the origin bottom left.
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
    // Position inside the rounded rectangle relative to its centre (x, y) and its half size (z, w).
    Vector4 local;
    // Corner radius, edge softness, mode (0 shape, 1 picture, 2 glyph), outline width; in pixels.
    Vector4 shape;
    Color outlineColor;
    // Clip rectangle (min x, min y, max x, max y) in screen pixels.
    Vector4 clip;
};

enum class UiMode { Shape = 0, Picture = 1, Glyph = 2 };

struct LightData {
    Vector3 direction{0.3f, -1.0f, 0.4f};
    Color color{1.0f};
    float intensity = 0.62f;
    Color ambientSky{0.5f, 0.53f, 0.6f, 1.0f};
    Color ambientGround{0.32f, 0.29f, 0.28f, 1.0f};
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
    int culled = 0;
};

struct RenderFrame {
    int width = 540;
    int height = 960;
    bool hasCamera = false;
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    Vector3 cameraPosition{0.0f};
    Vector3 cameraRight{1, 0, 0};
    Vector3 cameraUp{0, 1, 0};
    Color background{0.55f, 0.78f, 0.95f, 1.0f};
    float fogStart = 0, fogEnd = 0;
    LightData light;

    std::array<MeshBatch, static_cast<size_t>(PrimitiveType::Count) * kMeshDetails * 2> batches{};
    static size_t batchSlot(PrimitiveType mesh, MeshDetail detail, bool transparent) {
        return (static_cast<size_t>(mesh) * kMeshDetails + static_cast<size_t>(detail)) * 2 + (transparent ? 1 : 0);
    }
    MeshBatch& batch(PrimitiveType mesh, MeshDetail detail, bool transparent) {
        return batches[batchSlot(mesh, detail, transparent)];
    }
    std::vector<MeshInstance> shadows;
    std::vector<Billboard> particles;
    std::vector<Billboard> additiveParticles;
    std::vector<ColorVertex> trails;  // triangle list
    std::vector<TextVertex> worldText;  // triangle list
    std::vector<UiVertex> ui;  // triangle list, in drawing order

    void clear() {
        hasCamera = false;
        for (auto& b : batches) b.instances.clear();
        shadows.clear();
        particles.clear();
        additiveParticles.clear();
        trails.clear();
        worldText.clear();
        ui.clear();
    }
    // Draw calls this frame needs (one per non-empty batch or list).
    int expectedDrawCalls() const;
    size_t meshInstances() const {
        size_t n = 0;
        for (const auto& b : batches) n += b.instances.size();
        return n;
    }
};

}  // namespace engine
