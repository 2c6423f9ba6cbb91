/*
 * Turns meshes, textures, materials and render textures held by the engine into OpenGL objects and
 * draw commands. Draw picks the program, sends uniforms and fixed state, uploads the mesh if its
 * version has moved on, and then issues the command; textures are uploaded while their samplers
 * are bound. The GL names live in the GpuResource of the mesh or texture itself, stamped with the
 * device's serial so that names from an earlier device can be told apart. Names to delete wait in
 * a queue that BeginFrame empties. lastMaterial_ lets a run of draws skip the setup, so code that
 * changes the program, camera or fixed state has to clear it.
 */
#include "engine/render/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/Shaders.h"

namespace wb {
namespace {

GlDevice* gDevice = nullptr;
// Goes up with each device made, so a serial stored in a resource tells which device its names
// came from.
uint32_t gNextSerial = 1;
// A local static is built on first use, so the queue is ready whatever the order in which other
// globals are built. There is no lock: queueing and flushing must not run at the same time.
std::vector<std::pair<GpuResource::Kind, std::array<uint32_t, 4>>>& PendingDeletes() {
    static std::vector<std::pair<GpuResource::Kind, std::array<uint32_t, 4>>> pending;
    return pending;
}

// Vertex layout in the GL buffer: position at byte 0, normal at 12, uv at 24, colour at 32. The
// attribute pointers set in Upload and the byte offsets of partial updates depend on it.
struct PackedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
// 12 + 12 + 8 + 4 bytes; padding would waste buffer space unnoticed, so it stops the build.
static_assert(sizeof(PackedVertex) == 36);

// The added 0.5 rounds to nearest instead of truncating: 0.5 gives 127.5 + 0.5 = 128. Clamping
// first keeps colours above 1 from overflowing the byte.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Interleaves vertices first to end - 1 into `out`, starting at its index 0: 10 to 14 fills out[0]
// to out[3]. The position array must reach `end`; the other streams may be shorter or empty, and
// the missing entries become an up normal, a zero uv and white.
void Pack(const Mesh& mesh, int first, int end, std::vector<PackedVertex>& out) {
    const auto& p = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& uv = mesh.UVs();
    const auto& c = mesh.Colors();
    out.resize(static_cast<size_t>(end - first));
    for (int i = first; i < end; ++i) {
        PackedVertex& v = out[static_cast<size_t>(i - first)];
        const size_t k = static_cast<size_t>(i);
        v.position[0] = p[k].x;
        v.position[1] = p[k].y;
        v.position[2] = p[k].z;
        const Vec3 normal = k < n.size() ? n[k] : Vec3(0.0f, 1.0f, 0.0f);
        v.normal[0] = normal.x;
        v.normal[1] = normal.y;
        v.normal[2] = normal.z;
        const Vec2 t = k < uv.size() ? uv[k] : Vec2(0.0f);
        v.uv[0] = t.x;
        v.uv[1] = t.y;
        const Color col = k < c.size() ? c[k] : Color(1.0f);
        v.color[0] = ToByte(col.x);
        v.color[1] = ToByte(col.y);
        v.color[2] = ToByte(col.z);
        v.color[3] = ToByte(col.w);
    }
}

// Returns a shader object that the caller must delete. On failure the object is deleted before the
// throw, and the driver's log, cut to 2047 characters, goes into the message; `name` serves that
// message alone.
uint32_t Compile(GLenum type, const std::string& source, std::string_view name) {
    const uint32_t shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + std::string(name) + " does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlDevice::GlDevice() {
    Expect(gDevice == nullptr, "only one GlDevice may exist at a time");
    gDevice = this;
    // Stamped into the resources this device creates; Adopt and QueueDelete compare against it.
    serial_ = gNextSerial++;
    gles_ = !epoxy_is_desktop_gl();
    white_ = std::make_unique<Texture2D>(1, 1, false);
    white_->Fill(Color(1.0f));
    // Default sprite of particles and beams: a soft round dot, bright in the middle.
    constexpr int kDot = 64;
    // Drawn in code, so particles without a texture need no asset. With d the distance from the
    // centre (1 at the rim), alpha is a wide falloff plus a core that ends at d = 1 / 2.2, about
    // 0.45. At d = 0 the sum 0.8 + 1 is cut to 1; at d = 0.5 the core is gone and 0.8 * 0.33
    // leaves about 0.26.
    softDot_ = std::make_unique<Texture2D>(kDot, kDot, true);
    softDot_->wrapMode = WrapMode::Clamp;
    for (int y = 0; y < kDot; ++y) {
        for (int x = 0; x < kDot; ++x) {
            // The half texel samples at pixel centres, which keeps the dot symmetric: x = 0 gives
            // -0.984 and x = 63 gives +0.984.
            const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kDot * 2.0f - 1.0f;
            const float d = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            const float falloff = std::pow(1.0f - d, 1.6f);
            const float core = std::pow(std::max(0.0f, 1.0f - d * 2.2f), 2.0f);
            softDot_->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, std::min(1.0f, falloff * 0.8f + core)));
        }
    }
    // A core profile refuses to draw without a bound vertex array, even when no attribute is read;
    // DrawSky binds this one.
    glGenVertexArrays(1, &emptyVao_);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes too, so geometry drawn again at the same place is not rejected by its own
    // first pass.
    glDepthFunc(GL_LEQUAL);
    // Front faces wind clockwise in the left-handed world; the view's z flip keeps the on-screen order.
    glFrontFace(GL_CW);
}

GlDevice::~GlDevice() {
    for (auto& [name, program] : programs_) {
        glDeleteProgram(program.id);
    }
    glDeleteVertexArrays(1, &emptyVao_);
    // Our own textures release their names now, while the context still exists.
    white_.reset();
    softDot_.reset();
    // Flushes the deletions queued so far. gDevice has to stay set until after the resets above,
    // because QueueDelete drops requests when there is no device.
    BeginFrame();
    gDevice = nullptr;
}

GlDevice* GlDevice::Current() {
    return gDevice;
}

// Defers the deletion to the next BeginFrame. Names from another device are dropped: their context
// is no longer this one, and the same numbers may by now belong to live objects here.
void GlDevice::QueueDelete(const GpuResource& resource) {
    if (gDevice != nullptr && resource.device == gDevice->serial_) {
        PendingDeletes().emplace_back(resource.kind, resource.names);
    }
}

// Forgets names made by an earlier device without deleting them, so that the caller then sees an
// uncreated resource and builds it anew. It has to run before Created() is trusted to mean "exists
// in this context".
void GlDevice::Adopt(GpuResource& gpu) const {
    if (gpu.Created() && gpu.device != serial_) {
        gpu.kind = GpuResource::Kind::None;
        gpu.names = {};
        gpu.capacity = {};
    }
}

// Clearing lastMaterial_ makes the first draw of the frame send its uniforms again, and a new
// material that reuses a freed one's address is not taken for it.
void GlDevice::BeginFrame() {
    lastMaterial_ = nullptr;
    for (const auto& [kind, names] : PendingDeletes()) {
        switch (kind) {
            case GpuResource::Kind::Mesh:
                // The slots follow the order in which Upload generated them: vertex array, vertex
                // buffer, index buffer.
                glDeleteVertexArrays(1, &names[0]);
                glDeleteBuffers(2, &names[1]);
                break;
            case GpuResource::Kind::Texture:
                glDeleteTextures(1, &names[0]);
                break;
            case GpuResource::Kind::RenderTarget:
                // Same order as in EnsureTarget: framebuffer, colour texture, depth and stencil
                // renderbuffer.
                glDeleteFramebuffers(1, &names[0]);
                glDeleteTextures(1, &names[1]);
                glDeleteRenderbuffers(1, &names[2]);
                break;
            case GpuResource::Kind::None:
                break;
        }
    }
    PendingDeletes().clear();
}

// Caches the location per program, including -1 for names the program lacks, so a missing uniform
// is looked up in the driver just once.
int GlDevice::Program::Uniform(std::string_view name) {
    auto it = uniforms.find(name);
    if (it == uniforms.end()) {
        // GL wants a terminated string, which a string_view does not promise.
        const std::string key(name);
        it = uniforms.emplace(key, glGetUniformLocation(id, key.c_str())).first;
    }
    return it->second;
}

// Compiles and links on first use, then answers from the cache. Throws when a stage does not
// compile or the program does not link.
GlDevice::Program& GlDevice::ProgramFor(std::string_view shader) {
    auto it = programs_.find(shader);
    if (it != programs_.end()) {
        return it->second;
    }
    gl::ShaderSource source = gl::BuiltinShader(shader);
    // The Standard program is stored under the unknown name, so the warning appears once per name
    // rather than at every draw.
    if (source.vertex.empty()) {
        Log::Warning("Unknown shader \"" + std::string(shader) + "\": drawing with Standard instead.");
        source = gl::BuiltinShader(shaders::kStandard);
    }
    const std::string version(gl::Version(gles_));
    // The version text goes first because GLSL accepts #version only ahead of the other code.
    const uint32_t vs = Compile(GL_VERTEX_SHADER, version + source.vertex, shader);
    const uint32_t fs = Compile(GL_FRAGMENT_SHADER, version + source.fragment, shader);
    Program program;
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // Attached shaders are merely marked here; GL frees them once the program that holds them is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        throw std::runtime_error("shader " + std::string(shader) + " does not link: " + log);
    }
    return programs_.emplace(std::string(shader), std::move(program)).first->second;
}

// Selects a program outside the material path. With lastMaterial_ cleared, the next Draw sets up
// its own program again instead of assuming that its material is still active.
void GlDevice::UseShader(std::string_view shader) {
    Program& program = ProgramFor(shader);
    glUseProgram(program.id);
    lastMaterial_ = nullptr;
    lastProgram_ = &program;
}

// Refers to the program chosen last by UseShader or by a Draw with a new material. The -1 for no
// program or no such uniform is harmless, since glUniform calls ignore it.
int GlDevice::UniformLocation(std::string_view uniform) {
    return lastProgram_ != nullptr ? lastProgram_->Uniform(uniform) : -1;
}

// Brings the GL copy up to the mesh's version and returns whether it can be drawn. False means
// that the vertex data is no longer held, so Draw must skip the mesh until it is set again.
bool GlDevice::Upload(const Mesh& mesh) {
    GpuResource& gpu = mesh.Gpu();
    Adopt(gpu);
    if (gpu.Created() && mesh.UploadedVersion() == mesh.Version()) {
        return true;
    }
    if (mesh.StreamsReleased()) {
        // Uploaded to an earlier context and dropped since: its owner has to set it again.
        mesh.WantStreams();
        return false;
    }
    const int vertexCount = mesh.VertexCount();
    const int indexCount = mesh.IndexCount();
    const GLenum usage = mesh.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    if (!gpu.Created()) {
        gpu.kind = GpuResource::Kind::Mesh;
        gpu.device = serial_;
        glGenVertexArrays(1, &gpu.names[0]);
        glGenBuffers(2, &gpu.names[1]);
        // The vertex array must be bound first: it records the attribute pointers and the index
        // buffer binding made below, and Draw later restores them with one bind.
        glBindVertexArray(gpu.names[0]);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.names[1]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.names[2]);
        const auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(PackedVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
        glEnableVertexAttribArray(3);
        // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(PackedVertex, color)));
        gpu.capacity = {0, 0};
    } else {
        glBindVertexArray(gpu.names[0]);
        // The array buffer binding is not part of the vertex array, so it has to be made again
        // before the writes below; the index buffer came back with the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.names[1]);
    }
    // Kept between calls to reuse its memory; Pack resizes it to the vertices at hand.
    static std::vector<PackedVertex> scratch;
    // A partial update needs unchanged structure, a non-empty dirty range and a buffer that
    // already holds all the vertices. Indices are left alone on this path.
    const bool partial =
        !mesh.StructureDirty() && mesh.DirtyEnd() > mesh.DirtyFirst() && gpu.capacity[0] >= vertexCount;
    if (partial) {
        Pack(mesh, mesh.DirtyFirst(), mesh.DirtyEnd(), scratch);
        // The offset is in bytes: a dirty range starting at vertex 10 is written from byte 360.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(mesh.DirtyFirst() * sizeof(PackedVertex)),
                        static_cast<GLsizeiptr>(scratch.size() * sizeof(PackedVertex)), scratch.data());
    } else {
        Pack(mesh, 0, vertexCount, scratch);
        const auto bytes = static_cast<GLsizeiptr>(scratch.size() * sizeof(PackedVertex));
        if (mesh.IsDynamic() && gpu.capacity[0] >= vertexCount && gpu.capacity[0] > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, scratch.data());
        } else {
            // Dynamic meshes get room to grow so that the next frames only overwrite.
            const int capacity = mesh.IsDynamic() ? std::max(vertexCount + vertexCount / 2, 64) : vertexCount;
            // The null pointer reserves storage without filling it, as the capacity may exceed the
            // data. A dynamic mesh of 100 vertices reserves 150 and one of 10 reserves 64, while a
            // static mesh gets its exact size.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(PackedVertex)), nullptr,
                         usage);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, scratch.data());
            gpu.capacity[0] = capacity;
        }
        // Vertices and indices grow separately, so one buffer may be reallocated while the other
        // is overwritten in place.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.names[2]);
        const auto indexBytes = static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t));
        if (mesh.IsDynamic() && gpu.capacity[1] >= indexCount && gpu.capacity[1] > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, mesh.Indices().data());
        } else {
            const int capacity = mesh.IsDynamic() ? std::max(indexCount + indexCount / 2, 96) : indexCount;
            // Same growth rule for indices with a floor of 96: 300 dynamic indices reserve 450,
            // and 40 reserve 96.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(uint32_t)),
                         nullptr, usage);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, mesh.Indices().data());
            gpu.capacity[1] = capacity;
        }
    }
    mesh.MarkUploaded();
    return true;
}

// Sends the whole image when the texture is new, resized or wholly dirty, otherwise just its dirty
// rectangles. It leaves the texture bound to the active unit when it uploads, but returns early
// without binding when nothing changed.
void GlDevice::Upload(const Texture2D& texture) {
    GpuResource& gpu = texture.Gpu();
    Adopt(gpu);
    if (gpu.Created() && !texture.WholeDirty() && texture.DirtyRegions().empty()) {
        return;
    }
    // A new size needs new storage from glTexImage2D; glTexSubImage2D can write only inside what
    // exists.
    const bool fresh =
        !gpu.Created() || gpu.capacity[0] != texture.Width() || gpu.capacity[1] != texture.Height();
    if (!gpu.Created()) {
        gpu.kind = GpuResource::Kind::Texture;
        gpu.device = serial_;
        glGenTextures(1, &gpu.names[0]);
    }
    glBindTexture(GL_TEXTURE_2D, gpu.names[0]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto pixels = texture.GetPixels32();
    if (fresh || texture.WholeDirty()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        gpu.capacity = {texture.Width(), texture.Height()};
    } else {
        // Tells GL that source rows are a full image apart although the rectangle is narrower. In
        // a 64 wide texture the rectangle at (3, 2) starts at (2 * 64 + 3) * 4 = 524.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, texture.Width());
        for (const RectInt& r : texture.DirtyRegions()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.data() + (static_cast<size_t>(r.y) * texture.Width() + r.x) * 4);
        }
        // Row length is global unpack state; left set, it would skew later uploads of textures
        // with another width.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // Levels are rebuilt after each upload, as they derive from the pixels just sent.
    const bool mips = texture.MipChain() && texture.filterMode == FilterMode::Trilinear;
    if (mips) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    const GLint mag = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // A mipmap filter without its levels would make the texture incomplete, so the other cases use
    // the magnification filter here as well.
    const GLint min = mips ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    const GLint wrap = texture.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    texture.ClearDirty();
}

// Creates the GL objects on first use and does nothing afterwards. Creation leaves the new
// framebuffer bound, which suits BindTarget, its caller.
void GlDevice::EnsureTarget(const RenderTexture& target) {
    GpuResource& gpu = target.Gpu();
    Adopt(gpu);
    if (gpu.Created()) {
        return;
    }
    gpu.kind = GpuResource::Kind::RenderTarget;
    gpu.device = serial_;
    glGenFramebuffers(1, &gpu.names[0]);
    glGenTextures(1, &gpu.names[1]);
    glGenRenderbuffers(1, &gpu.names[2]);
    glBindTexture(GL_TEXTURE_2D, gpu.names[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.Width(), target.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Depth and stencil share one renderbuffer: they are needed for testing while drawing and
    // cannot be sampled as a texture.
    glBindRenderbuffer(GL_RENDERBUFFER, gpu.names[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target.Width(), target.Height());
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.names[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.names[1], 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gpu.names[2]);
    Expect(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
           "render target is incomplete");
}

void GlDevice::BindTarget(const RenderTexture* target, int windowWidth, int windowHeight) {
    lastMaterial_ = nullptr;  // a new camera brings new frame uniforms
    if (target != nullptr) {
        EnsureTarget(*target);
        glBindFramebuffer(GL_FRAMEBUFFER, target->Gpu().names[0]);
        glViewport(0, 0, target->Width(), target->Height());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
    }
}

void GlDevice::Clear(bool colour, bool depth, Color clearColour) {
    GLbitfield bits = 0;
    if (colour) {
        glClearColor(clearColour.x, clearColour.y, clearColour.z, clearColour.w);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the depth mask, and a material without zWrite may have left it off; the
        // depth clear would then do nothing.
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits != 0) {
        glClear(bits);
    }
}

// Sets blending, culling and depth writes in full for the material, so the result does not depend
// on what was drawn before.
void GlDevice::ApplyState(const Material& material) {
    switch (material.blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // The destination is kept whole: a source of 0.5 at alpha 0.5 over 0.8 adds up to
            // 1.05, where the Alpha mode gives 0.65. Values above 1 survive only in a target that
            // can hold them.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
    switch (material.cull) {
        case CullMode::Back:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        case CullMode::Front:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case CullMode::Off:
            glDisable(GL_CULL_FACE);
            break;
    }
    glDepthMask(material.zWrite ? GL_TRUE : GL_FALSE);
}

// Fills the program from frame, defaults and material, in that order where they overlap. Uniforms
// that the program does not have are skipped by their -1 location.
void GlDevice::SetUniforms(Program& program, const Material& material, const FrameUniforms& frame,
                           const Mat4& model) {
    glUseProgram(program.id);
    const auto setMat = [&](std::string_view name, const Mat4& m) {
        if (const int loc = program.Uniform(name); loc >= 0) {
            // GL_FALSE because glm already stores matrices by column, as GL expects.
            glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
        }
    };
    setMat("uModel", model);
    setMat("uView", frame.view);
    setMat("uProjection", frame.projection);
    setMat("uInvViewProjection", glm::inverse(frame.projection * frame.view));
    if (const int loc = program.Uniform("uCameraPos"); loc >= 0) {
        glUniform3fv(loc, 1, &frame.cameraPosition[0]);
    }
    if (const int loc = program.Uniform("uLightDir"); loc >= 0) {
        glUniform3fv(loc, 1, &frame.lightDirection[0]);
    }
    if (const int loc = program.Uniform("uLightColor"); loc >= 0) {
        glUniform4fv(loc, 1, &frame.lightColor[0]);
    }
    if (const int loc = program.Uniform("uAmbient"); loc >= 0) {
        glUniform4fv(loc, 1, &frame.ambient[0]);
    }
    if (const int loc = program.Uniform("uTime"); loc >= 0) {
        glUniform1f(loc, frame.time);
    }
    // Colours the material never set read as white, as their getter says; textures default to white
    // (particles: a soft dot).
    for (std::string_view name : {"_Color", "_TintColor", "_EmissionColor", "_RimColor"}) {
        if (const int loc = program.Uniform(name); loc >= 0) {
            Color c = material.GetColor(name);
            // An unset emission becomes black so that nothing glows, and an unset tint becomes 0.5
            // in all four channels; the other two stay white.
            if (!material.Colors().contains(name)) {
                c = name == "_EmissionColor" ? Color(0.0f)
                                             : (name == "_TintColor" ? Color(0.5f) : Color(1.0f));
            }
            glUniform4fv(loc, 1, &c[0]);
        }
    }
    for (const auto& [name, value] : material.Colors()) {
        if (const int loc = program.Uniform(name); loc >= 0) {
            glUniform4fv(loc, 1, &value[0]);
        }
    }
    // A program keeps its uniform values between draws, so without these fallbacks a material
    // would inherit what the previous one with the same shader had set.
    for (std::string_view name : {"_Exposure", "_StarDensity", "_Radius", "_MoltenDepth", "_Cutoff"}) {
        if (!material.Floats().contains(name)) {
            if (const int loc = program.Uniform(name); loc >= 0) {
                const float fallback = name == "_Exposure" || name == "_StarDensity" ? 1.0f
                                       : name == "_Radius"                           ? 8.0f
                                       : name == "_MoltenDepth"                      ? 1.5f
                                                                                     : 0.5f;
                glUniform1f(loc, fallback);
            }
        }
    }
    for (const auto& [name, value] : material.Floats()) {
        if (const int loc = program.Uniform(name); loc >= 0) {
            glUniform1f(loc, value);
        }
    }
    int unit = 0;
    const bool particle = material.ShaderName() == shaders::kParticlesAdditive ||
                          material.ShaderName() == shaders::kParticlesAlpha;
    // Texture units are handed out in order to samplers that the program really has; a name it
    // lacks uses up no unit.
    const auto bind = [&](std::string_view name, const Texture2D* texture) {
        const int loc = program.Uniform(name);
        if (loc < 0) {
            return;
        }
        if (texture == nullptr) {
            texture = particle ? softDot_.get() : white_.get();
        }
        // The unit is made active before Upload, which binds the texture while it works and would
        // otherwise replace the texture of the unit before.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        Upload(*texture);
        // Needed even after Upload, which returns without binding when the texture is up to date.
        glBindTexture(GL_TEXTURE_2D, texture->Gpu().names[0]);
        glUniform1i(loc, unit);
        ++unit;
    };
    // Bound even when the material has no such texture, so that the fallback takes its place; the
    // loop below then leaves it out.
    bind("_MainTex", material.GetTexture("_MainTex").get());
    for (const auto& [name, texture] : material.Textures()) {
        if (name != "_MainTex") {
            bind(name, texture.get());
        }
    }
}

void GlDevice::Draw(const Mesh& mesh, const Material& material, const Mat4& model, const FrameUniforms& frame,
                    std::span<const IndexRange> ranges) {
    if (mesh.IndexCount() == 0) {
        return;
    }
    // Materials are compared by address. The shortcut holds while program, frame uniforms and
    // fixed state are untouched, which is why BeginFrame, BindTarget, UseShader and DrawSky clear
    // lastMaterial_.
    if (&material == lastMaterial_) {
        // Runs of draws with one material (the hull's regions) only change the model matrix.
        if (const int loc = lastProgram_->Uniform("uModel"); loc >= 0) {
            glUniformMatrix4fv(loc, 1, GL_FALSE, &model[0][0]);
        }
    } else {
        Program& program = ProgramFor(material.ShaderName());
        SetUniforms(program, material, frame, model);
        ApplyState(material);
        lastMaterial_ = &material;
        lastProgram_ = &program;
    }
    // Comes before the vertex array is bound, since uploading may create that array or bind it
    // itself. A mesh that cannot be uploaded is not counted.
    if (!Upload(mesh)) {
        return;
    }
    glBindVertexArray(mesh.Gpu().names[0]);
    // Counts a call to Draw, whatever its number of ranges. The counters run even when submit_ is
    // off, so the figures are the same without GL drawing.
    ++drawCalls_;
    const GLenum mode = mesh.topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
    if (ranges.empty()) {
        triangles_ += mode == GL_TRIANGLES ? mesh.IndexCount() / 3 : 0;
        if (submit_) {
            glDrawElements(mode, mesh.IndexCount(), GL_UNSIGNED_INT, nullptr);
        }
        return;
    }
    rangeCounts_.clear();
    rangeOffsets_.clear();
    for (const IndexRange& range : ranges) {
        // Checked here because GL would read indices past the end of the buffer without a
        // dependable error.
        Expect(range.first >= 0 && range.count >= 0 && range.first + range.count <= mesh.IndexCount(),
               "GlDevice::Draw: a range reaches past the mesh's indices");
        triangles_ += mode == GL_TRIANGLES ? range.count / 3 : 0;
        rangeCounts_.push_back(range.count);
        // With an index buffer bound, GL takes this pointer as a byte offset: first = 30 becomes
        // 120.
        rangeOffsets_.push_back(
            reinterpret_cast<const void*>(static_cast<uintptr_t>(range.first) * sizeof(uint32_t)));
    }
    if (!submit_) {
        return;
    }
    if (gles_) {
        // OpenGL ES 3.0 has no multi-draw: one command per range, with the state already set.
        for (size_t i = 0; i < rangeCounts_.size(); ++i) {
            glDrawElements(mode, rangeCounts_[i], GL_UNSIGNED_INT, rangeOffsets_[i]);
        }
    } else {
        glMultiDrawElements(mode, rangeCounts_.data(), GL_UNSIGNED_INT, rangeOffsets_.data(),
                            static_cast<GLsizei>(rangeCounts_.size()));
    }
}

// Draws three vertices without any vertex buffer, so the material's shader has to make their
// positions from gl_VertexID.
void GlDevice::DrawSky(const Material& material, const FrameUniforms& frame) {
    // The blending and culling switched off below belong to no material; clearing this makes the
    // next Draw set its own state.
    lastMaterial_ = nullptr;
    Program& program = ProgramFor(material.ShaderName());
    // The sky turns with the camera but never moves with it.
    FrameUniforms skyFrame = frame;
    // Column 3 holds the view's translation. Replacing it in a copy leaves the rotation and the
    // caller's frame as they were.
    skyFrame.view[3] = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    SetUniforms(program, material, skyFrame, Mat4(1.0f));
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The sky leaves the depth buffer untouched, so it cannot hide geometry drawn after it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    ++drawCalls_;
    if (submit_) {
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDepthMask(GL_TRUE);
}

// Returns RGBA bytes, four per pixel, with the bottom row first as GL delivers them: a 10 x 4
// rectangle gives 160 bytes. A null target reads the window. No target is created here, so it must
// have been through BindTarget on this device before.
std::vector<uint8_t> GlDevice::ReadPixels(const RenderTexture* target, RectInt rect) {
    std::vector<uint8_t> out(static_cast<size_t>(rect.width) * rect.height * 4);
    GLint previous = 0;
    // The read binding is saved and put back, so a read in the middle of a frame does not disturb
    // the caller.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target != nullptr ? target->Gpu().names[0] : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return out;
}

// Blocks until the GPU has carried out all the commands given so far.
void GlDevice::Finish() {
    glFinish();
}

std::vector<uint8_t> GlDevice::ReadWindow(int width, int height) {
    glFinish();
    return ReadPixels(nullptr, RectInt{0, 0, width, height});
}

}  // namespace wb
