/*
 * Draws a finished RenderFrame with OpenGL. create() checks the context and builds the programs,
 * buffers and textures; draw() then binds and clears the target, uploads changed atlas pixels,
 * draws the world if there is a camera, lays the UI over it and resolves the samples into the
 * window's frame buffer. Geometry arrives as ready vertex or instance arrays, which are copied
 * into stream buffers just before each draw call. The passes share blending, depth and texture
 * state, so their order matters. All of it, destruction included, needs the GL context to be
 * current.
 */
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

// One slot for each pair of primitive type and detail level; the mesh arrays in Impl have this
// length.
constexpr size_t kMeshKinds = static_cast<size_t>(PrimitiveType::Count) * kMeshDetails;
// Packs type and detail into one index. Impl::init unpacks it with / and % by kMeshDetails, so the
// two must agree: if there were two levels, type 3 at detail 1 would be slot 3 × 2 + 1 = 7.
size_t meshSlot(PrimitiveType type, MeshDetail detail) {
    return static_cast<size_t>(type) * kMeshDetails + static_cast<size_t>(detail);
}

// The instance's matrix arrives as four columns at locations 2 to 5, which must match the
// attributes set in Impl::init. The emission's alpha is a switch, not a colour: above 0.5 the mesh
// fragment shader takes the base colour without lighting.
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

// Runs behind the mesh vertex shader and fades with the distance from the plane's local centre, r
// being 1 at half a unit out. Alpha is full up to r = 0.45 and gone at 1; half way, at r = 0.725,
// half of it is left.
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

// Spreads the quad along the camera's right and up vectors, so each particle faces the viewer.
// Size is the full width: corner (0.5, 0.5) at size 2 lands one unit right and one unit up of the
// centre.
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

// The same fall-off as the shadow's, measured across the quad. The corners of the square reach r =
// 1.41, past the end of the fade at 1, so only a round dot remains.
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

// Trail vertices are already in world space, so there is no model matrix to apply.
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

// The atlas has a single channel: red is the glyph's coverage and scales only the alpha, leaving
// the text colour as it is.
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

// Positions are in pixels with the origin at the bottom left: on an 800 by 600 frame (400, 300)
// maps to the middle of clip space and (0, 0) to (-1, -1). Shape, outline and clip are flat, so a
// triangle takes them from one of its vertices and all three should carry the same values.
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

// One shader serves plain shapes (mode 0), sprites (1) and glyphs (2), so the whole UI fits in one
// draw call. vShape holds the corner radius, the edge softness, the mode and the outline width;
// vClip holds the least x and y, then the greatest. roundRect is negative inside: a half size of
// 10 with radius 4 gives -10 at the centre. With a softness of 1, coverage is 0.5 on the edge and
// full half a pixel further in. The 0.5 added to the mode rounds it, so 1.9999 still reads as 2.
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

// The average of a multisampled frame's samples: the resolve of glBlitFramebuffer, in a shader of
// the renderer's own, which the driver keeps compiled between runs like the others.
const char* const kResolveVertex = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// A multisampled texture cannot be filtered, so each sample is fetched by whole texel. For a frame
// drawn top row first the row is mirrored: at height 600 uTopRow is 599, and window row 0 reads
// frame row 599.
const char* const kResolveFragment = R"(#version 330 core
uniform sampler2DMS uFrame;
uniform int uSamples;
uniform int uTopRow;  // the frame's rows run top first: its height - 1; otherwise -1
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (uTopRow >= 0) p.y = uTopRow - p.y;
    vec4 sum = texelFetch(uFrame, p, 0);
    for (int i = 1; i < uSamples; ++i) sum += texelFetch(uFrame, p, i);
    fragColor = sum / float(uSamples);
}
)";

// Returns a shader that the caller must delete, or 0 after logging the driver's message.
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

// A linked pair of vertex and fragment shaders. It has no destructor, so its holder deletes the
// program: Impl::release for the drawing programs, SampledTarget for the resolve.
struct Program {
    GLuint id = 0;
    // Stays -1 in programs without uViewProj, such as the UI's; GL ignores writes to location -1.
    GLint viewProj = -1;

    bool build(const char* vs, const char* fs, const char* name) {
        const GLuint v = compileStage(GL_VERTEX_SHADER, vs, name), f = compileStage(GL_FRAGMENT_SHADER, fs, name);
        if (!v || !f) return false;
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        // This only marks the shaders for deletion: while attached they live on, and they go when
        // the program does.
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
    // Asks the driver by name on each call. A uniform that the linker dropped as unused gives -1,
    // so setting it does nothing.
    GLint at(const char* uniform) const { return glGetUniformLocation(id, uniform); }
};

// A vertex buffer rewritten every frame; grows as needed and is orphaned before each write.
struct StreamBuffer {
    // The name stays the same when the storage grows, so vertex arrays that refer to it need no
    // new setup.
    GLuint id = 0;
    size_t capacity = 0;
    void create() { glGenBuffers(1, &id); }
    // Leaves the buffer bound to GL_ARRAY_BUFFER. Impl::init relies on that when it uploads
    // nothing and then sets attributes.
    void upload(const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, id);
        if (bytes > capacity) {
            // At least doubles, so that steady growth seldom raises the size: from 1000 bytes, a
            // need for 1200 gives 2000 and a need for 5000 gives 5000.
            capacity = std::max(bytes, capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        } else {
            // Fresh storage lets draws already queued keep the old contents. drawBatch needs this,
            // because several batches pass through the one instance buffer within a frame.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

// The bound vertex array records the layout together with the buffer now bound to GL_ARRAY_BUFFER,
// so both must be bound before the call. A divisor of 1 moves the attribute on once per instance
// instead of once per vertex.
void floatAttribute(GLuint index, int size, size_t stride, size_t offset, bool perInstance) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, perInstance ? 1 : 0);
}

void setVec3(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }

// The multisampled frame buffer that frames are drawn into before they are resolved into the
// window's. A window made with samples of its own costs Mesa's software renderer two copying passes
// compiled anew in every run (one when the context is made, one at the first swap), and reading such
// a window back gives the first sample of each pixel, not the resolved picture the window shows.
// Mesa keeps a window's rows top first and rasterises in that order; the frame buffer is drawn the
// same way (clip space flipped), so that edges and samples fall where they fall in a window.
class SampledTarget {
public:
    // One sample or fewer switches the target off, and frames go straight into the window's frame
    // buffer.
    explicit SampledTarget(int samples) : asked_(samples) {}
    // Runs after Impl::release, since the target is a member of Impl, so the context has to
    // outlast the whole renderer.
    ~SampledTarget() {
        release();
        if (resolve_.id) glDeleteProgram(resolve_.id);
        if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    }

    // Builds only the resolve program; the frame buffer waits until prepare is given a size.
    bool init() {
        if (asked_ <= 1) return true;
        if (!resolve_.build(kResolveVertex, kResolveFragment, "resolve")) return false;
        frameAt_ = resolve_.at("uFrame");
        samplesAt_ = resolve_.at("uSamples");
        topRowAt_ = resolve_.at("uTopRow");
        // Clip control is core from OpenGL 4.5 and an extension before that. Without it the frame
        // is drawn bottom row first and the resolve reads its rows unmirrored.
        topFirst_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
        // A core profile draws nothing without a bound vertex array, even though the resolve
        // shader uses only gl_VertexID.
        glGenVertexArrays(1, &emptyVao_);
        return true;
    }
    // Makes the frame buffer for frames of this size, unless it has that size.
    void prepare(int width, int height) {
        // A build that finds no usable format sets asked_ to 0, so this test also ends further
        // attempts.
        if (asked_ > 1 && (width != width_ || height != height_)) build(width, height);
    }
    // Binds the frame buffer to draw a frame of this size into (the window's when there are no samples).
    void bind(int width, int height) {
        prepare(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        if (fbo_ && topFirst_) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
    // Resolves the frame into the window's frame buffer, which stays bound.
    void resolve() {
        if (!fbo_) return;
        // Undoes what bind set. The origin belongs to the context, not to the frame buffer, so it
        // would otherwise carry over into later drawing to the window.
        if (topFirst_) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        // The passes before leave these as they last needed them. Blending would mix in the
        // window's old pixels, and culling or the depth test could drop the triangle.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(resolve_.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, color_);
        glUniform1i(frameAt_, 0);
        glUniform1i(samplesAt_, samples_);
        glUniform1i(topRowAt_, topFirst_ ? height_ - 1 : -1);
        glBindVertexArray(emptyVao_);
        // One triangle covers the window: vertex ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1,
        // 3), and clipping cuts off the rest.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    }
    // The count in use, which can be lower than the one asked for; 0 when frames go straight to
    // the window.
    int samples() const { return fbo_ ? samples_ : 0; }

private:
    void build(int width, int height) {
        release();
        width_ = width;
        height_ = height;
        // An empty size gets no frame buffer. It has been stored all the same, so prepare does not
        // come back here until the size changes.
        if (width <= 0 || height <= 0) return;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // Halves the count until the driver accepts one: asking for 8 tries 8, 4 and 2, each with
        // both depth formats. A limit of 4 starts at 4. One sample is never tried, as it would
        // gain nothing over the window.
        for (int n = std::min(asked_, static_cast<int>(most)); n > 1; n /= 2)
            // The 32-bit depth a window gets where the driver has it, so the picture stays the same.
            for (GLenum depth : {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24})
                if (tryBuild(n, depth)) {
                    // samples_ keeps its value through later rebuilds, so the warning comes with
                    // the first success and not at every resize.
                    if (n != asked_ && samples_ == 0) logWarn("render: {} samples refused; using {}", asked_, n);
                    samples_ = n;
                    return;
                }
        logWarn("render: no multisampled frame buffer; frames are drawn without samples");
        // Makes prepare do nothing from now on, so a resize neither tries again nor repeats the
        // warning.
        asked_ = 0;
    }
    // Makes colour and depth storage with n samples each. If the driver refuses any of it, all of
    // it is released and the next combination starts from nothing.
    bool tryBuild(int n, GLenum depthFormat) {
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, color_);
        // Colour is a texture because the resolve shader fetches its samples. The last argument
        // fixes the sample positions, which GL demands when a frame buffer mixes textures with
        // renderbuffers; with GL_FALSE it would be incomplete.
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, n, GL_RGBA8, width_, height_, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        // Depth is never read back by a shader, so a renderbuffer is enough.
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, depthFormat, width_, height_);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        // The error flag is read as well, since a refused sample count or format is reported there
        // by the storage calls.
        const bool complete =
            glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) release();
        return complete;
    }
    // Zeroing the names allows repeated calls and tells resolve and samples that there is no
    // target.
    void release() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        fbo_ = color_ = depth_ = 0;
    }

    int asked_;
    int samples_ = 0;
    int width_ = 0, height_ = 0;
    // Set and cleared together; the other methods test fbo_ for all three.
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    Program resolve_;
    GLint frameAt_ = -1, samplesAt_ = -1, topRowAt_ = -1;
    bool topFirst_ = false;
    GLuint emptyVao_ = 0;
};

}  // namespace

// Holds the GL objects as bare names: init makes them once and release deletes them. The target is
// the exception and cleans up in its own destructor.
struct GlRenderer::Impl {
    explicit Impl(int samples) : target(samples) {}

    SampledTarget target;
    Program mesh, shadow, particle, color, text, ui;
    // The four mesh arrays run in parallel, indexed by meshSlot.
    GLuint meshVao[kMeshKinds] = {};
    GLuint meshVbo[kMeshKinds] = {};
    GLuint meshEbo[kMeshKinds] = {};
    GLsizei meshIndices[kMeshKinds] = {};
    StreamBuffer instances, billboards, trail, worldText, uiVerts;
    GLuint particleVao = 0, cornerVbo = 0, trailVao = 0, textVao = 0, uiVao = 0;
    GLuint glyphTexture = 0, spriteTexture = 0;
    // All ones means nothing has been uploaded yet: the first refresh then finds a difference, and
    // for glyphs it sends all the used rows instead of just the dirty ones.
    uint64_t glyphRevision = ~0ull, spriteRevision = ~0ull;

    bool init() {
        // Stops at the first program that fails, before any of the buffers and textures below are
        // made. build has logged the reason by then.
        if (!mesh.build(kMeshVertex, kMeshFragment, "mesh") || !shadow.build(kMeshVertex, kShadowFragment, "shadow") ||
            !particle.build(kParticleVertex, kParticleFragment, "particle") ||
            !color.build(kColorVertex, kColorFragment, "trail") || !text.build(kTextVertex, kTextFragment, "text") ||
            !ui.build(kUiVertex, kUiFragment, "ui") || !target.init())
            return false;
        instances.create();
        billboards.create();
        trail.create();
        worldText.create();
        uiVerts.create();
        glGenVertexArrays(static_cast<GLsizei>(kMeshKinds), meshVao);
        glGenBuffers(static_cast<GLsizei>(kMeshKinds), meshVbo);
        glGenBuffers(static_cast<GLsizei>(kMeshKinds), meshEbo);
        // Each mesh gets a vertex array with its own corners and indices but the shared instance
        // buffer. Since the arrays refer to that buffer by name, one upload serves whichever mesh
        // is drawn next.
        for (size_t k = 0; k < kMeshKinds; ++k) {
            const MeshData& data = primitiveMesh(static_cast<PrimitiveType>(k / kMeshDetails),
                                                 static_cast<MeshDetail>(k % kMeshDetails));
            meshIndices[k] = static_cast<GLsizei>(data.indices.size());
            glBindVertexArray(meshVao[k]);
            glBindBuffer(GL_ARRAY_BUFFER, meshVbo[k]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.positions.size() * sizeof(Vector3)),
                         data.positions.data(), GL_STATIC_DRAW);
            floatAttribute(0, 3, sizeof(Vector3), 0, false);
            // Unlike GL_ARRAY_BUFFER, the index buffer binding is stored in the vertex array, so
            // it has to follow glBindVertexArray.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo[k]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            instances.upload(nullptr, 0);
            glBindBuffer(GL_ARRAY_BUFFER, instances.id);
            // A matrix takes four attributes, one per column: with 16-byte columns, column 2 goes
            // to location 4, 32 bytes past the start of model.
            for (GLuint c = 0; c < 4; ++c)
                floatAttribute(2 + c, 4, sizeof(MeshInstance), offsetof(MeshInstance, model) + c * sizeof(Vector4), true);
            floatAttribute(6, 4, sizeof(MeshInstance), offsetof(MeshInstance, color), true);
            floatAttribute(7, 4, sizeof(MeshInstance), offsetof(MeshInstance, emission), true);
        }

        // Two triangles forming a square of side 1 around the origin. Their winding does not
        // matter, because drawWorld turns culling off before the particles.
        const float corners[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
        glGenVertexArrays(1, &particleVao);
        glBindVertexArray(particleVao);
        glGenBuffers(1, &cornerVbo);
        glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        floatAttribute(0, 2, 2 * sizeof(float), 0, false);
        // No data yet: the call is here to bind the buffer that the two instance attributes then
        // refer to.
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
        // Reserves storage only; refreshTextures fills in the pixels before a frame first samples
        // them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        textureParameters();
        glGenTextures(1, &spriteTexture);
        glBindTexture(GL_TEXTURE_2D, spriteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteAtlas::kSize, SpriteAtlas::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        textureParameters();
        return true;
    }

    // Applies to the texture bound at the time. GL's default minifying filter expects mipmaps, and
    // without them the texture would count as incomplete and not sample properly. Clamping keeps
    // the edges from blending with the opposite side.
    static void textureParameters() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Has to run before anything in the frame samples an atlas, so draw calls it straight after
    // clearing. With unchanged revisions it uploads nothing.
    void refreshTextures() {
        GlyphAtlas& glyphs = GlyphAtlas::shared();
        if (glyphs.revision() != glyphRevision) {
            const bool first = glyphRevision == ~0ull;
            glyphRevision = glyphs.revision();
            // Only rows that glyphs have reached (all of them for a new texture), each with the row
            // below that bilinear sampling may touch: the atlas fills from the top, and the rest of
            // the texture is never sampled.
            const int top = first ? 0 : std::max(0, glyphs.dirtyTop());
            // A dirtyTop of 40 and a dirtyBottom of 60 give a bottom of 61, so 21 rows are sent.
            // The cap keeps the extra row inside the texture.
            const int bottom = std::min(GlyphAtlas::kSize, (first ? glyphs.usedBottom() : glyphs.dirtyBottom()) + 1);
            glBindTexture(GL_TEXTURE_2D, glyphTexture);
            // One byte per pixel, rows packed end to end: alignment 1 keeps GL from assuming
            // padding up to a multiple of four.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (bottom > top)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, GlyphAtlas::kSize, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                                glyphs.pixels() + static_cast<size_t>(top) * GlyphAtlas::kSize);
            glyphs.markClean();
        }
        SpriteAtlas& sprites = SpriteAtlas::shared();
        // No changed rows are tracked here, so a new revision sends the whole sprite atlas.
        if (sprites.revision() != spriteRevision) {
            spriteRevision = sprites.revision();
            glBindTexture(GL_TEXTURE_2D, spriteTexture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SpriteAtlas::kSize, SpriteAtlas::kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                            sprites.pixels());
        }
    }

    // Called twice a frame, for opaque and then for transparent batches; both walk the same list,
    // and drawBatch skips those of the other kind.
    void drawMeshes(const RenderFrame& f, const Matrix4& vp, bool transparent, RenderStats& stats) {
        glUseProgram(mesh.id);
        glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, &vp[0][0]);
        // The shader treats dot(n, -uLightDir) as a cosine, which holds only for a vector of
        // length 1. The frame's direction must therefore not be zero.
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
        // Within each of the two groups the batches keep the frame's order.
        for (const MeshBatch& b : f.batches)
            if (b.mesh == PrimitiveType::Plane) drawBatch(b, transparent, stats);
    }

    // Expects the mesh program to be in use with its uniforms set.
    void drawBatch(const MeshBatch& b, bool transparent, RenderStats& stats) {
        if (b.instances.empty() || b.transparent != transparent) return;
        const size_t k = meshSlot(b.mesh, b.detail);
        instances.upload(b.instances.data(), b.instances.size() * sizeof(MeshInstance));
        glBindVertexArray(meshVao[k]);
        glDrawElementsInstanced(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(b.instances.size());
        // Three indices make a triangle: a mesh of 36 indices drawn 10 times adds 12 × 10 = 120.
        stats.triangles += meshIndices[k] / 3 * static_cast<int>(b.instances.size());
    }

    // Draws all blobs as instances of the plane mesh, whose vertex array already has the layout of
    // MeshInstance. Blending, depth offset and disabled depth writes come from drawWorld. The
    // blobs count as a draw call but not as instances or triangles.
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

    // Draws one list in one call. The blend mode is left to the caller, as it is all that sets
    // normal and additive particles apart.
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

    // The order makes the picture: opaque meshes fill the depth buffer, then shadows, transparent
    // meshes, trails and particles blend over them, and text comes last.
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
        // Alpha gets factors of its own so that it adds up as coverage: 0.5 drawn over 0 leaves
        // 0.5, where the colour factors would leave 0.5 × 0.5 = 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are still hidden by opaque ones but leave no depth themselves, so a
        // near one does not cut away another drawn behind it later.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the blobs slightly towards the viewer. At the same depth as the ground they would
        // flicker against it.
        glPolygonOffset(-1.0f, -1.0f);
        drawShadows(f, vp, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // After the shadows, so that transparent meshes tint the blobs beneath them.
        drawMeshes(f, vp, true, stats);

        // Trails and particles are flat strips and quads with no inner side to hide, so both faces
        // are drawn.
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
        // What is already there keeps its full weight, so overlapping particles brighten each
        // other and their order does not matter.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawBillboards(f.additiveParticles, f, vp, stats);
        // Puts back normal blending for the text.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        if (!f.worldText.empty()) {
            // World text stays visible even when an object stands in front of it.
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

    // Draws in list order with no depth test, so later vertices cover earlier ones.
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
        // Unit 1 was needed only to have both atlases bound at once. Code such as refreshTextures
        // binds without choosing a unit, so unit 0 is made active again.
        glActiveTexture(GL_TEXTURE0);
        uiVerts.upload(f.ui.data(), f.ui.size() * sizeof(UiVertex));
        glBindVertexArray(uiVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.ui.size()));
        ++stats.drawCalls;
    }

    // Also works after an init that stopped early: GL ignores names that are 0, and programs
    // without an id are skipped.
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

GlRenderer::GlRenderer(int samples) : impl_(std::make_unique<Impl>(samples)) {}

// Impl does not delete its bare GL names by itself, so they are released here, before its members
// are destroyed.
GlRenderer::~GlRenderer() {
    if (impl_) impl_->release();
}

// Returns null, with the reason logged, when the context is too old or a program does not build.
std::unique_ptr<GlRenderer> GlRenderer::create(int samples) {
    // The version comes as ten times the major number plus the minor: 4.6 is 46, and 33 is the
    // least that accepts the shaders' version 330.
    if (epoxy_gl_version() < 33) {
        logError("render: OpenGL 3.3 is needed, the context offers {}.{}", epoxy_gl_version() / 10,
                 epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer(samples));
    // On failure r goes out of scope, and its destructor frees whatever init had made.
    if (!r->impl_->init()) return nullptr;
    logInfo("render: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return r;
}

// Allows the frame buffer to be built ahead of time; otherwise the first draw of a given size does
// it.
void GlRenderer::prepareTarget(int width, int height) { impl_->target.prepare(width, height); }

int GlRenderer::samples() const { return impl_->target.samples(); }

// Adds to the counters in stats without resetting them. Afterwards the window's frame buffer is
// bound.
void GlRenderer::draw(const RenderFrame& f, RenderStats& stats) {
    impl_->target.bind(f.width, f.height);
    glViewport(0, 0, f.width, f.height);
    glClearColor(f.background.r, f.background.g, f.background.b, 1.0f);
    // glClear obeys the depth mask: with writes off, the last frame's depth would remain and hide
    // parts of this one.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    impl_->refreshTextures();
    // Without a camera the frame is just the background colour and the UI.
    if (f.hasCamera) impl_->drawWorld(f, stats);
    impl_->drawUi(f, stats);
    glBindVertexArray(0);
    impl_->target.resolve();
}

// Waits until GL has completed all commands given so far.
void GlRenderer::finish() const { glFinish(); }

// Belongs after draw, which leaves the window bound, and before the buffers are swapped, since the
// back buffer's contents are undefined after that. On an empty size or a GL error it returns false
// and leaves rgba as it was.
bool GlRenderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL delivers the bottom row first, while rgba is to start with the top one: at height 3,
    // output row 0 is copied from raw row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
    return true;
}

}  // namespace engine
