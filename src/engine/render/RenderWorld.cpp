/*
 * Turns the components registered with RenderWorld into one RenderFrame of plain draw data and
 * passes it to the attached GPU renderer. onRender resets the statistics and calls collectFrame,
 * which clears the frame, lets the UI builder fill its list and then runs buildWorld. buildWorld
 * copies the camera first, because culling, mesh detail, trails and billboard text are worked out
 * from it. The frame object is reused from frame to frame, while a UI builder lasts for one.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

constexpr float kLowDetailPixels = 30.0f;

// Planes of the view frustum (Gribb-Hartmann), normals pointing inwards.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& m) {
        const Matrix4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        // Dividing by the normal's length makes dot + w a distance in world units, which visible
        // needs to compare it with a radius.
        for (auto& p : planes) p /= glm::length(Vector3(p));
    }
    // Rejects a sphere that lies wholly beyond one plane. A sphere just outside a corner of the
    // frustum can still pass, which costs a draw but loses nothing in view.
    bool visible(const Vector3& centre, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(Vector3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// Bounding sphere around the mesh origin, taking the longest axis scale so that a stretched mesh
// is still enclosed. The factors are rounded up from the unit meshes: a box corner is sqrt(3) / 2
// = 0.866 away, a cylinder rim sqrt(1 + 0.25) = 1.118.
float boundingRadius(const Matrix4& m, PrimitiveType mesh) {
    const float s = std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
    const float extent = (mesh == PrimitiveType::Capsule || mesh == PrimitiveType::Cylinder) ? 1.12f : 0.87f;
    return s * extent;
}

void addWorldText(const TextMesh& t, const RenderFrame& frame, std::vector<TextVertex>& out, TextBlock& block) {
    // Sizes of zero or less must stop here, since characterSize is a divisor below.
    if (t.text.empty() || t.characterSize <= 0) return;
    TextStyle style;
    style.fontSize = t.characterSize;
    style.fontStyle = t.fontStyle;
    style.alignment = t.anchor;
    style.outline = t.outline * t.characterSize;
    layoutText(t.text, style, Vector2(0.0f), Vector2(0.0f), 64.0f / t.characterSize, block);
    const Transform& tr = t.gameObject()->transform();
    const Vector3 origin = tr.position();
    const Vector3 scale = tr.lossyScale();
    const Vector3 right = (t.billboard ? frame.cameraRight : tr.right()) * scale.x;
    const Vector3 up = (t.billboard ? frame.cameraUp : tr.up()) * scale.y;
    for (const GlyphQuad& q : block.quads) {
        const Color c = q.outline ? Color(Vector3(t.outlineColor), t.outlineColor.a * t.color.a) : t.color;
        const Vector3 p00 = origin + right * q.min.x + up * q.min.y;
        const Vector3 p10 = origin + right * q.max.x + up * q.min.y;
        const Vector3 p11 = origin + right * q.max.x + up * q.max.y;
        const Vector3 p01 = origin + right * q.min.x + up * q.max.y;
        const TextVertex a{p00, {q.uvMin.x, q.uvMax.y}, c}, b{p10, {q.uvMax.x, q.uvMax.y}, c};
        const TextVertex d{p11, {q.uvMax.x, q.uvMin.y}, c}, e{p01, {q.uvMin.x, q.uvMin.y}, c};
        out.insert(out.end(), {a, b, d, a, d, e});
    }
}

// Builds a ribbon turned towards the camera, two triangles between neighbouring points, so n
// points give 6 * (n - 1) vertices. A single point has no direction, and trail.time divides the
// age, so both are checked first.
void addTrail(const TrailRenderer& trail, const RenderFrame& frame, std::vector<ColorVertex>& out) {
    const auto& pts = trail.points();
    if (pts.size() < 2 || trail.time <= 0) return;
    const size_t n = pts.size();
    auto sideAt = [&](size_t i) {
        // Measured across both neighbours to smooth bends; at either end the point itself stands
        // in for the missing neighbour.
        const Vector3 dir = pts[std::min(i + 1, n - 1)].position - pts[i > 0 ? i - 1 : 0].position;
        const Vector3 toCamera = frame.cameraPosition - pts[i].position;
        const Vector3 side = glm::cross(dir, toCamera);
        const float len = glm::length(side);
        // The cross product vanishes when the trail runs straight at the camera or its points
        // coincide, so a fixed axis replaces a division by almost zero.
        return len > 1e-6f ? side / len : frame.cameraRight;
    };
    auto ageOf = [&](size_t i) {
        return std::clamp(static_cast<float>((trail.now() - pts[i].time) / trail.time), 0.0f, 1.0f);
    };
    Vector3 prevL{0.0f}, prevR{0.0f};
    Color prevC{0.0f};
    for (size_t i = 0; i < n; ++i) {
        const float age = ageOf(i);
        const float half = 0.5f * (trail.startWidth + (trail.endWidth - trail.startWidth) * age);
        const Color c = trail.startColor + (trail.endColor - trail.startColor) * age;
        const Vector3 side = sideAt(i) * half;
        const Vector3 l = pts[i].position - side, r = pts[i].position + side;
        if (i > 0) {
            out.push_back({prevL, prevC});
            out.push_back({prevR, prevC});
            out.push_back({r, c});
            out.push_back({prevL, prevC});
            out.push_back({r, c});
            out.push_back({l, c});
        }
        prevL = l, prevR = r, prevC = c;
    }
}

}  // namespace

int RenderFrame::expectedDrawCalls() const {
    int calls = 0;
    for (const auto& b : batches) calls += b.instances.empty() ? 0 : 1;
    for (bool nonEmpty : {!shadows.empty(), !particles.empty(), !additiveParticles.empty(), !trails.empty(),
                          !worldText.empty(), !ui.empty()})
        calls += nonEmpty ? 1 : 0;
    return calls;
}

// An active camera tagged MainCamera wins wherever it stands in the set; failing that, the first
// active one is used, or null if there is none.
Camera* RenderWorld::mainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject()->compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Light* RenderWorld::mainLight() const {
    for (Light* l : lights)
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

void RenderWorld::buildWorld(RenderFrame& frame) {
    frame.width = Screen::width();
    frame.height = Screen::height();
    Camera* camera = mainCamera();
    // Without a camera no world data is added and hasCamera is left alone; UI vertices already in
    // the frame stay there.
    if (!camera) return;
    frame.hasCamera = true;
    frame.view = camera->viewMatrix();
    frame.projection = camera->projectionMatrix();
    frame.cameraPosition = camera->transform().position();
    frame.cameraRight = camera->transform().right();
    frame.cameraUp = camera->transform().up();
    frame.background = camera->backgroundColor;
    frame.fogStart = camera->fogStart;
    frame.fogEnd = camera->fogEnd;
    if (Light* l = mainLight()) {
        frame.light.direction = l->direction();
        frame.light.color = l->color;
        frame.light.intensity = l->intensity;
        frame.light.ambientSky = l->ambientSky;
        frame.light.ambientGround = l->ambientGround;
    }

    const Frustum frustum(frame.projection * frame.view);
    const Vector3 forward = camera->transform().forward();
    // Pixels covered by one world unit at distance 1; parts smaller than kLowDetailPixels get the
    // coarse mesh.
    const float pixelsPerUnit = frame.height * 0.5f / std::tan(camera->fieldOfView * kDeg2Rad * 0.5f);
    for (MeshRenderer* r : meshes) {
        const Matrix4 model = r->transform().localToWorldMatrix();
        const Vector3 centre(model[3]);
        const float radius = boundingRadius(model, r->mesh);
        if (!frustum.visible(centre, radius)) {
            ++stats_.culled;
            continue;
        }
        // The lower limit covers a centre level with or behind the camera whose sphere still
        // reaches into view; its depth would be zero or negative.
        const float depth = std::max(glm::dot(centre - frame.cameraPosition, forward), 0.01f);
        // With a height of 960 and a 60 degree field of view, pixelsPerUnit is about 831. A unit
        // box of radius 0.87 then measures 723 / depth pixels and turns to Low beyond a depth of
        // about 24.
        const MeshDetail detail = radius * pixelsPerUnit / depth < kLowDetailPixels ? MeshDetail::Low : MeshDetail::Full;
        const Material& m = r->material;
        MeshBatch& batch = frame.batch(r->mesh, detail, m.transparent());
        batch.mesh = r->mesh;
        batch.detail = detail;
        batch.transparent = m.transparent();
        batch.instances.push_back(MeshInstance{model, m.color, Color(Vector3(m.emission), m.unlit ? 1.0f : 0.0f)});
    }

    for (BlobShadow* s : shadows) {
        const Vector3 p = s->transform().position();
        const float height = std::max(0.0f, p.y - s->groundHeight);
        // The shadow shrinks and fades as its object rises. At height 2 with radius 0.5 and
        // opacity 0.4, fade is 0.5, the diameter 0.5 and the alpha 0.2; from height 2.8 upwards
        // fade stays at 0.3.
        const float fade = std::clamp(1.0f - height * 0.25f, 0.3f, 1.0f);
        const float d = 2.0f * s->radius * fade;
        if (!frustum.visible(Vector3(p.x, s->groundHeight, p.z), d)) continue;
        Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(p.x, s->groundHeight + 0.015f, p.z));
        m = glm::scale(m, Vector3(d, 1.0f, d));
        frame.shadows.push_back(MeshInstance{m, Color(0, 0, 0, s->opacity * fade), Color(0.0f)});
    }

    for (ParticleSystem* ps : particles) {
        auto& out = ps->additive ? frame.additiveParticles : frame.particles;
        const Transform& tr = ps->transform();
        for (const auto& p : ps->particles()) {
            const Vector3 pos = ps->worldSpace ? p.position : tr.transformPoint(p.position);
            out.push_back(Billboard{Vector4(pos, ps->sizeOf(p)), ps->colorOf(p)});
        }
    }

    for (TrailRenderer* t : trails) addTrail(*t, frame, frame.trails);

    static TextBlock block;
    for (TextMesh* t : texts) addWorldText(*t, frame, frame.worldText, block);
}

void RenderWorld::collectFrame() {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A changed count after building means that glyphs were erased under quads already made.
        // The UI builder can therefore run twice in one frame and must give a full result each
        // time. The second attempt is kept whatever the count says.
        const uint64_t clears = atlas.clears();
        frame_.clear();
        if (uiBuilder_) uiBuilder_(frame_.ui);
        buildWorld(frame_);
        if (atlas.clears() == clears) break;
    }
}

void RenderWorld::onRender(Scene&) {
    if (!renderer_) {
        uiBuilder_ = nullptr;
        return;
    }
    stats_ = RenderStats{};
    collectFrame();
    // Dropped after use, so that a later frame for which no builder was set doesn't draw these
    // canvases again.
    uiBuilder_ = nullptr;
    renderer_->draw(frame_, stats_);
    frame_.ui.clear();
}

}  // namespace engine
