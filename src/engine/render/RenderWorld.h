#pragma once
// The render side of a scene world: every enabled camera, light, renderer, effect and world text
// registers here, and in window mode the frame is built and drawn in the scene's render phase.
// Headless runs have no GPU renderer attached and skip the render phase entirely.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/ComponentSet.h"
#include "engine/render/RenderFrame.h"
#include "engine/scene/Scene.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class BlobShadow;
class ParticleSystem;
class TrailRenderer;
class TextMesh;

// Draws a built frame. Implemented with OpenGL 3.3 (GlRenderer); the window attaches it.
class GpuRenderer {
public:
    virtual ~GpuRenderer() = default;
    virtual void draw(const RenderFrame& frame, RenderStats& stats) = 0;
};

class RenderWorld : public SceneSystem {
public:
    explicit RenderWorld(Scene& scene) : scene_(scene) {}

    // After the UI system (which adds its canvases to the frame in its own render phase).
    int order() const override { return 100; }
    void onRender(Scene& scene) override;

    ComponentSet<Camera> cameras;
    ComponentSet<Light> lights;
    ComponentSet<MeshRenderer> meshes;
    ComponentSet<BlobShadow> shadows;
    ComponentSet<ParticleSystem> particles;
    ComponentSet<TrailRenderer> trails;
    ComponentSet<TextMesh> texts;

    Camera* mainCamera() const;
    Light* mainLight() const;

    // The GPU renderer (window mode); null headless.
    void attach(GpuRenderer* renderer) { renderer_ = renderer; }
    bool rendering() const { return renderer_ != nullptr; }
    RenderFrame& frame() { return frame_; }
    const RenderStats& lastStats() const { return stats_; }

    // Builds the world part of a frame (cameras, meshes, shadows, effects, world text) into `frame`.
    void buildWorld(RenderFrame& frame);

    // The canvases' part of this frame, handed in by the UI system in its render phase (used for
    // this frame only).
    void setUiBuilder(std::function<void(std::vector<UiVertex>&)> builder) { uiBuilder_ = std::move(builder); }
    // Builds the whole frame, canvases and world. Text quads point into the shared glyph atlas; when
    // the atlas fills up and starts afresh while the frame is built, the quads made before point at
    // erased glyphs, so the frame is built once more (texts then lay themselves out again).
    void collectFrame();

private:
    Scene& scene_;
    GpuRenderer* renderer_ = nullptr;
    RenderFrame frame_;
    RenderStats stats_;
    std::function<void(std::vector<UiVertex>&)> uiBuilder_;
};

}  // namespace engine
