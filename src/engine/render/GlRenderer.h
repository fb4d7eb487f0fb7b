#pragma once
// The OpenGL 3.3 core renderer (through libepoxy): forward shading with one directional light and a
// two-colour ambient, instanced primitives (one draw call per mesh kind), blob shadows, particles,
// trails, world text and the UI (one draw call for all canvases). Needs a current GL context; create
// it after the window and destroy it before the context.
#include <memory>

#include "engine/render/RenderWorld.h"

namespace engine {

class GlRenderer : public GpuRenderer {
public:
    // Null (logged) when the context lacks what the renderer needs. With `samples` above 1 every
    // frame is drawn multisampled into a frame buffer of the renderer's own and resolved into the
    // window's (fewer samples when the driver has fewer; none when it has no such buffer).
    static std::unique_ptr<GlRenderer> create(int samples = 0);
    ~GlRenderer() override;

    void draw(const RenderFrame& frame, RenderStats& stats) override;
    // Makes the multisampled frame buffer for frames of this size ahead of the first one.
    void prepareTarget(int width, int height);
    // Samples per pixel of the frames drawn (0: none).
    int samples() const;
    // Waits until the GPU has finished every command given so far (benchmarks).
    void finish() const;
    // Reads the frame just drawn (before the buffers are swapped) as RGBA rows, top row first.
    bool readPixels(int width, int height, std::vector<uint8_t>& rgba) const;

    struct Impl;

private:
    explicit GlRenderer(int samples);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
