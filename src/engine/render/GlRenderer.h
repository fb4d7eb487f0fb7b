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
    // Null (logged) when the context lacks what the renderer needs.
    static std::unique_ptr<GlRenderer> create();
    ~GlRenderer() override;

    void draw(const RenderFrame& frame, RenderStats& stats) override;
    // Waits until the GPU has finished every command given so far (benchmarks).
    void finish() const;
    // Reads the frame just drawn (before the buffers are swapped) as RGBA rows, top row first.
    bool readPixels(int width, int height, std::vector<uint8_t>& rgba) const;

    struct Impl;

private:
    GlRenderer();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
