#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Primitives.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

constexpr size_t kMeshKinds = static_cast<size_t>(PrimitiveType::Count) * kMeshDetails;
size_t meshSlot(PrimitiveType type, MeshDetail detail) {
    return static_cast<size_t>(type) * kMeshDetails + static_cast<size_t>(detail);
}

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
flat out vec4 vColor;
flat out vec4 vEmission;
out vec3 vLocal;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vColor = iColor;
    vEmission = iEmission;
    vLocal = aPos;
    gl_Position = uViewProj * w;
}
)";

// Flat shading: each triangle's normal comes from the screen-space derivatives of its surface, so
// meshes share corners and the vertex work stays small (software rasterisers do it on one thread).
const char* const kMeshFragment = R"(#version 330 core
in vec3 vWorld;
flat in vec4 vColor;
flat in vec4 vEmission;
in vec3 vLocal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 toCamera = uCamera - vWorld;
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, toCamera) < 0.0) n = -n;
    vec3 c;
    if (vEmission.a > 0.5) {
        c = vColor.rgb;
    } else {
        // Wrapped diffuse keeps the shadowed side soft, a toy-like look.
        float diffuse = max((dot(n, -uLightDir) + 0.25) / 1.25, 0.0);
        vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
        c = vColor.rgb * (ambient + uLightColor * diffuse);
        float rim = 1.0 - max(dot(n, normalize(toCamera)), 0.0);
        c += vec3(0.12) * rim * rim * rim;
    }
    c += vEmission.rgb;
    if (uFog.y > uFog.x) {
        float f = clamp((length(toCamera) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, vColor.a);
}
)";

const char* const kShadowFragment = R"(#version 330 core
in vec3 vWorld;
flat in vec4 vColor;
flat in vec4 vEmission;
in vec3 vLocal;
out vec4 fragColor;
void main() {
    float r = length(vLocal.xz) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
    vCorner = aCorner;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* const kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kColorFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* const kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    float a = texture(uGlyphs, vUv).r * vColor.a;
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aOutline;
layout(location = 6) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocal;
flat out vec4 vShape;
flat out vec4 vOutline;
flat out vec4 vClip;
void main() {
    vScreen = aPos;
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vOutline = aOutline;
    vClip = aClip;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 330 core
in vec2 vScreen;
in vec2 vUv;
in vec4 vColor;
in vec4 vLocal;
flat in vec4 vShape;
flat in vec4 vOutline;
flat in vec4 vClip;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
out vec4 fragColor;
float roundRect(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    if (vScreen.x < vClip.x || vScreen.y < vClip.y || vScreen.x > vClip.z || vScreen.y > vClip.w) discard;
    int mode = int(vShape.z + 0.5);
    vec4 c = vColor;
    if (mode == 2) {
        c.a *= texture(uGlyphs, vUv).r;
    } else {
        float d = roundRect(vLocal.xy, vLocal.zw, vShape.x);
        float cover = clamp(0.5 - d / max(vShape.y, 0.001), 0.0, 1.0);
        if (vShape.w > 0.0) c = mix(vOutline, c, clamp(0.5 - (d + vShape.w), 0.0, 1.0));
        if (mode == 1) c *= texture(uSprites, vUv);
        c.a *= cover;
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

GLuint compileStage(GLenum kind, const char* source, const char* name) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("render: shader {} failed to compile: {}", name, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct Program {
    GLuint id = 0;
    GLint viewProj = -1;

    bool build(const char* vs, const char* fs, const char* name) {
        const GLuint v = compileStage(GL_VERTEX_SHADER, vs, name), f = compileStage(GL_FRAGMENT_SHADER, fs, name);
        if (!v || !f) return false;
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            logError("render: program {} failed to link: {}", name, log);
            return false;
        }
        viewProj = glGetUniformLocation(id, "uViewProj");
        return true;
    }
    GLint at(const char* uniform) const { return glGetUniformLocation(id, uniform); }
};

// A vertex buffer rewritten every frame; grows as needed and is orphaned before each write.
struct StreamBuffer {
    GLuint id = 0;
    size_t capacity = 0;
    void create() { glGenBuffers(1, &id); }
    void upload(const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, id);
        if (bytes > capacity) {
            capacity = std::max(bytes, capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        } else {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

void floatAttribute(GLuint index, int size, size_t stride, size_t offset, bool perInstance) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, perInstance ? 1 : 0);
}

void setVec3(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }

}  // namespace

struct GlRenderer::Impl {
    Program mesh, shadow, particle, color, text, ui;
    GLuint meshVao[kMeshKinds] = {};
    GLuint meshVbo[kMeshKinds] = {};
    GLuint meshEbo[kMeshKinds] = {};
    GLsizei meshIndices[kMeshKinds] = {};
    StreamBuffer instances, billboards, trail, worldText, uiVerts;
    GLuint particleVao = 0, cornerVbo = 0, trailVao = 0, textVao = 0, uiVao = 0;
    GLuint glyphTexture = 0, spriteTexture = 0;
    uint64_t glyphRevision = ~0ull, spriteRevision = ~0ull;

    bool init() {
        if (!mesh.build(kMeshVertex, kMeshFragment, "mesh") || !shadow.build(kMeshVertex, kShadowFragment, "shadow") ||
            !particle.build(kParticleVertex, kParticleFragment, "particle") ||
            !color.build(kColorVertex, kColorFragment, "trail") || !text.build(kTextVertex, kTextFragment, "text") ||
            !ui.build(kUiVertex, kUiFragment, "ui"))
            return false;
        instances.create();
        billboards.create();
        trail.create();
        worldText.create();
        uiVerts.create();
        glGenVertexArrays(static_cast<GLsizei>(kMeshKinds), meshVao);
        glGenBuffers(static_cast<GLsizei>(kMeshKinds), meshVbo);
        glGenBuffers(static_cast<GLsizei>(kMeshKinds), meshEbo);
        for (size_t k = 0; k < kMeshKinds; ++k) {
            const MeshData& data = primitiveMesh(static_cast<PrimitiveType>(k / kMeshDetails),
                                                 static_cast<MeshDetail>(k % kMeshDetails));
            meshIndices[k] = static_cast<GLsizei>(data.indices.size());
            glBindVertexArray(meshVao[k]);
            glBindBuffer(GL_ARRAY_BUFFER, meshVbo[k]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.positions.size() * sizeof(Vector3)),
                         data.positions.data(), GL_STATIC_DRAW);
            floatAttribute(0, 3, sizeof(Vector3), 0, false);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo[k]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            instances.upload(nullptr, 0);
            glBindBuffer(GL_ARRAY_BUFFER, instances.id);
            for (GLuint c = 0; c < 4; ++c)
                floatAttribute(2 + c, 4, sizeof(MeshInstance), offsetof(MeshInstance, model) + c * sizeof(Vector4), true);
            floatAttribute(6, 4, sizeof(MeshInstance), offsetof(MeshInstance, color), true);
            floatAttribute(7, 4, sizeof(MeshInstance), offsetof(MeshInstance, emission), true);
        }

        const float corners[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
        glGenVertexArrays(1, &particleVao);
        glBindVertexArray(particleVao);
        glGenBuffers(1, &cornerVbo);
        glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        floatAttribute(0, 2, 2 * sizeof(float), 0, false);
        billboards.upload(nullptr, 0);
        floatAttribute(1, 4, sizeof(Billboard), offsetof(Billboard, positionSize), true);
        floatAttribute(2, 4, sizeof(Billboard), offsetof(Billboard, color), true);

        glGenVertexArrays(1, &trailVao);
        glBindVertexArray(trailVao);
        trail.upload(nullptr, 0);
        floatAttribute(0, 3, sizeof(ColorVertex), offsetof(ColorVertex, position), false);
        floatAttribute(1, 4, sizeof(ColorVertex), offsetof(ColorVertex, color), false);

        glGenVertexArrays(1, &textVao);
        glBindVertexArray(textVao);
        worldText.upload(nullptr, 0);
        floatAttribute(0, 3, sizeof(TextVertex), offsetof(TextVertex, position), false);
        floatAttribute(1, 2, sizeof(TextVertex), offsetof(TextVertex, uv), false);
        floatAttribute(2, 4, sizeof(TextVertex), offsetof(TextVertex, color), false);

        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        uiVerts.upload(nullptr, 0);
        floatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position), false);
        floatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv), false);
        floatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color), false);
        floatAttribute(3, 4, sizeof(UiVertex), offsetof(UiVertex, local), false);
        floatAttribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, shape), false);
        floatAttribute(5, 4, sizeof(UiVertex), offsetof(UiVertex, outlineColor), false);
        floatAttribute(6, 4, sizeof(UiVertex), offsetof(UiVertex, clip), false);
        glBindVertexArray(0);

        glGenTextures(1, &glyphTexture);
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        textureParameters();
        glGenTextures(1, &spriteTexture);
        glBindTexture(GL_TEXTURE_2D, spriteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteAtlas::kSize, SpriteAtlas::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        textureParameters();
        return true;
    }

    static void textureParameters() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    void refreshTextures() {
        GlyphAtlas& glyphs = GlyphAtlas::shared();
        if (glyphs.revision() != glyphRevision) {
            const bool first = glyphRevision == ~0ull;
            glyphRevision = glyphs.revision();
            const int top = first ? 0 : std::max(0, glyphs.dirtyTop());
            const int bottom = first ? GlyphAtlas::kSize : std::min(GlyphAtlas::kSize, glyphs.dirtyBottom());
            glBindTexture(GL_TEXTURE_2D, glyphTexture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (bottom > top)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::kSize, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                                glyphs.pixels() + static_cast<size_t>(top) * GlyphAtlas::kSize);
            glyphs.markClean();
        }
        SpriteAtlas& sprites = SpriteAtlas::shared();
        if (sprites.revision() != spriteRevision) {
            spriteRevision = sprites.revision();
            glBindTexture(GL_TEXTURE_2D, spriteTexture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SpriteAtlas::kSize, SpriteAtlas::kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                            sprites.pixels());
        }
    }

    void drawMeshes(const RenderFrame& f, const Matrix4& vp, bool transparent, RenderStats& stats) {
        glUseProgram(mesh.id);
        glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, &vp[0][0]);
        setVec3(mesh.at("uLightDir"), glm::normalize(f.light.direction));
        setVec3(mesh.at("uLightColor"), Vector3(f.light.color) * f.light.intensity);
        setVec3(mesh.at("uSky"), Vector3(f.light.ambientSky));
        setVec3(mesh.at("uGround"), Vector3(f.light.ambientGround));
        setVec3(mesh.at("uCamera"), f.cameraPosition);
        setVec3(mesh.at("uFogColor"), Vector3(f.background));
        glUniform2f(mesh.at("uFog"), f.fogStart, f.fogEnd);
        // Ground planes last: whatever stands on them has filled the depth buffer by then, so the
        // hidden part of the ground is never shaded.
        for (const MeshBatch& b : f.batches)
            if (b.mesh != PrimitiveType::Plane) drawBatch(b, transparent, stats);
        for (const MeshBatch& b : f.batches)
            if (b.mesh == PrimitiveType::Plane) drawBatch(b, transparent, stats);
    }

    void drawBatch(const MeshBatch& b, bool transparent, RenderStats& stats) {
        if (b.instances.empty() || b.transparent != transparent) return;
        const size_t k = meshSlot(b.mesh, b.detail);
        instances.upload(b.instances.data(), b.instances.size() * sizeof(MeshInstance));
        glBindVertexArray(meshVao[k]);
        glDrawElementsInstanced(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(b.instances.size());
        stats.triangles += meshIndices[k] / 3 * static_cast<int>(b.instances.size());
    }

    void drawShadows(const RenderFrame& f, const Matrix4& vp, RenderStats& stats) {
        if (f.shadows.empty()) return;
        glUseProgram(shadow.id);
        glUniformMatrix4fv(shadow.viewProj, 1, GL_FALSE, &vp[0][0]);
        instances.upload(f.shadows.data(), f.shadows.size() * sizeof(MeshInstance));
        const size_t k = meshSlot(PrimitiveType::Plane, MeshDetail::Full);
        glBindVertexArray(meshVao[k]);
        glDrawElementsInstanced(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(f.shadows.size()));
        ++stats.drawCalls;
    }

    void drawBillboards(const std::vector<Billboard>& list, const RenderFrame& f, const Matrix4& vp,
                        RenderStats& stats) {
        if (list.empty()) return;
        glUseProgram(particle.id);
        glUniformMatrix4fv(particle.viewProj, 1, GL_FALSE, &vp[0][0]);
        setVec3(particle.at("uRight"), f.cameraRight);
        setVec3(particle.at("uUp"), f.cameraUp);
        billboards.upload(list.data(), list.size() * sizeof(Billboard));
        glBindVertexArray(particleVao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.size()));
        ++stats.drawCalls;
    }

    void drawWorld(const RenderFrame& f, RenderStats& stats) {
        const Matrix4 vp = f.projection * f.view;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view flips z (objects use +z forward), which reverses the winding on screen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        drawMeshes(f, vp, false, stats);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -1.0f);
        drawShadows(f, vp, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        drawMeshes(f, vp, true, stats);

        glDisable(GL_CULL_FACE);
        if (!f.trails.empty()) {
            glUseProgram(color.id);
            glUniformMatrix4fv(color.viewProj, 1, GL_FALSE, &vp[0][0]);
            trail.upload(f.trails.data(), f.trails.size() * sizeof(ColorVertex));
            glBindVertexArray(trailVao);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.trails.size()));
            ++stats.drawCalls;
        }
        drawBillboards(f.particles, f, vp, stats);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawBillboards(f.additiveParticles, f, vp, stats);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        if (!f.worldText.empty()) {
            glDisable(GL_DEPTH_TEST);
            glUseProgram(text.id);
            glUniformMatrix4fv(text.viewProj, 1, GL_FALSE, &vp[0][0]);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, glyphTexture);
            glUniform1i(text.at("uGlyphs"), 0);
            worldText.upload(f.worldText.data(), f.worldText.size() * sizeof(TextVertex));
            glBindVertexArray(textVao);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.worldText.size()));
            ++stats.drawCalls;
        }
        glDepthMask(GL_TRUE);
    }

    void drawUi(const RenderFrame& f, RenderStats& stats) {
        if (f.ui.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(ui.id);
        glUniform2f(ui.at("uScreen"), static_cast<float>(f.width), static_cast<float>(f.height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, spriteTexture);
        glUniform1i(ui.at("uSprites"), 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glUniform1i(ui.at("uGlyphs"), 1);
        glActiveTexture(GL_TEXTURE0);
        uiVerts.upload(f.ui.data(), f.ui.size() * sizeof(UiVertex));
        glBindVertexArray(uiVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.ui.size()));
        ++stats.drawCalls;
    }

    void release() {
        glDeleteVertexArrays(static_cast<GLsizei>(kMeshKinds), meshVao);
        glDeleteBuffers(static_cast<GLsizei>(kMeshKinds), meshVbo);
        glDeleteBuffers(static_cast<GLsizei>(kMeshKinds), meshEbo);
        const GLuint vaos[] = {particleVao, trailVao, textVao, uiVao};
        glDeleteVertexArrays(4, vaos);
        const GLuint buffers[] = {cornerVbo, instances.id, billboards.id, trail.id, worldText.id, uiVerts.id};
        glDeleteBuffers(6, buffers);
        const GLuint textures[] = {glyphTexture, spriteTexture};
        glDeleteTextures(2, textures);
        for (Program* p : {&mesh, &shadow, &particle, &color, &text, &ui})
            if (p->id) glDeleteProgram(p->id);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    if (impl_) impl_->release();
}

std::unique_ptr<GlRenderer> GlRenderer::create() {
    if (epoxy_gl_version() < 33) {
        logError("render: OpenGL 3.3 is needed, the context offers {}.{}", epoxy_gl_version() / 10,
                 epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->impl_->init()) return nullptr;
    logInfo("render: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return r;
}

void GlRenderer::draw(const RenderFrame& f, RenderStats& stats) {
    glViewport(0, 0, f.width, f.height);
    glClearColor(f.background.r, f.background.g, f.background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    impl_->refreshTextures();
    if (f.hasCamera) impl_->drawWorld(f, stats);
    impl_->drawUi(f, stats);
    glBindVertexArray(0);
}

void GlRenderer::finish() const { glFinish(); }

bool GlRenderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
    return true;
}

}  // namespace engine
