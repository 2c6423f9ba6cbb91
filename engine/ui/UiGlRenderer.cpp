/*
 * Draws a UI draw list with OpenGL in as few calls as the list's order allows. Draw turns each
 * visible quad into four vertices and six indices, and Flush uploads and draws what has gathered
 * whenever the texture or the clip changes, so later quads still cover earlier ones. One shader
 * handles plain colour, images and glyphs through a mode carried by each vertex. TextureFor keeps
 * a texture for each image between frames and uploads it again when the image changes. The
 * constructor, Draw and the destructor all need the GL context to be current.
 */
#include "engine/ui/UiGlRenderer.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"

namespace wb {
namespace {

// This count, the shader's locations, the constructor's `sizes` and the order of values in Draw
// describe the same vertex and have to change together.
constexpr int kFloatsPerVertex = 15;  // position 2, uv 2, colour 4, local 2, params 4, mode 1

// Positions arrive in screen pixels with the origin at the bottom left, as GL's clip space has it,
// so no flip is needed: on a screen 1920 wide, x 960 becomes 0 and x 1920 becomes 1.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aParams;
layout(location = 5) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vParams;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vParams = aParams;
    vMode = aMode;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0: colour; 1: texels times colour; 2: distance-field glyph. params: half size, corner radius,
// distance scale (atlas value to screen pixels).
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vParams;
in float vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vMode > 1.5) {
        float d = texture(uTexture, vUv).r;
        c.a *= clamp((d - 0.5) * vParams.w + 0.5, 0.0, 1.0);
    } else if (vMode > 0.5) {
        c *= texture(uTexture, vUv);
    }
    float r = vParams.z;
    if (r > 0.0) {
        vec2 q = abs(vLocal) - (vParams.xy - vec2(r));
        float dist = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - dist, 0.0, 1.0);
    }
    if (c.a <= 0.0) {
        discard;
    }
    fragColor = c;
}
)";

// Returns 0 after logging the driver's message when compiling fails; GL does not use 0 as a shader
// name, so the caller can test for it.
uint32_t Compile(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error(std::string("UI shader: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

UiGlRenderer::UiGlRenderer() {
    // GLSL wants the version line first, so it is put in front of the shared shader bodies. The ES
    // variant also needs a float precision, which its fragment shaders do not have by default.
    const std::string version =
        epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    const uint32_t vs = Compile(GL_VERTEX_SHADER, version + kVertex);
    const uint32_t fs = Compile(GL_FRAGMENT_SHADER, version + kFragment);
    if (vs == 0 || fs == 0) {
        return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // A shader still attached is only marked for deletion here, and goes when the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        Log::Error("UI shader: the program does not link");
        glDeleteProgram(program_);
        program_ = 0;
        return;
    }
    screenLocation_ = glGetUniformLocation(program_, "uScreen");
    // A sampler uniform can only be set while its program is in use. The program remembers it, so
    // Draw just has to bind textures to unit 0.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    glUseProgram(0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the index buffer and, for each attribute, the array buffer bound at
    // the time of the glVertexAttribPointer call, so both buffers are bound first. They have no
    // storage until Flush gives them some.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[] = {2, 2, 4, 2, 4, 1};
    size_t offset = 0;
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[i]);
    }
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The names stay 0 if the shaders failed, so each group is deleted only if it was created. The
// image pointers used as keys may be stale by now and are not followed.
UiGlRenderer::~UiGlRenderer() {
    for (auto& [image, cached] : textures_) {
        glDeleteTextures(1, &cached.texture);
    }
    if (white_ != 0) {
        glDeleteTextures(1, &white_);
    }
    if (vao_ != 0) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ebo_);
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

// Returns the texture for an image, uploading it if needed. An image that is missing, without size
// or short of pixel data gets the white texel, which leaves the quad's own colour. An upload
// changes the bound texture, so Flush binds its own before drawing.
uint32_t UiGlRenderer::TextureFor(const UiImage* image) {
    if (image == nullptr || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < static_cast<size_t>(image->width * image->height * image->BytesPerPixel())) {
        return white_;
    }
    CachedTexture& cached = textures_[image];
    cached.lastUsedFrame = frame_;
    // The map is keyed by address, so the uid tells apart a new image that took a freed one's
    // place, and the version shows that the pixels changed.
    if (cached.texture != 0 && cached.uid == image->uid && cached.version == image->version) {
        return cached.texture;
    }
    if (cached.texture == 0) {
        glGenTextures(1, &cached.texture);
    }
    cached.uid = image->uid;
    cached.version = image->version;
    glBindTexture(GL_TEXTURE_2D, cached.texture);
    // Rows are tightly packed, while GL assumes by default that they start at multiples of 4
    // bytes: an A8 row 5 wide would be read as 8. The default is put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image->format == UiPixelFormat::A8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image->width, image->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     image->pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->pixels.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLint filter = image->smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return cached.texture;
}

// Draws the gathered batch and empties it. The program, vertex array and both buffers must already
// be bound, as Draw does before its loop.
void UiGlRenderer::Flush(uint32_t texture, const UiRectF& clip, int height) {
    (void)height;
    if (indices_.empty()) {
        return;
    }
    // Rounds outward so that partly covered edge pixels are kept: 10.2 to 20.5 becomes 10 to 21, a
    // width of 11.
    const int x0 = static_cast<int>(std::floor(clip.xMin));
    const int y0 = static_cast<int>(std::floor(clip.yMin));
    const int x1 = static_cast<int>(std::ceil(clip.xMax));
    const int y1 = static_cast<int>(std::ceil(clip.yMax));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    const size_t vbytes = vertices_.size() * sizeof(float);
    const size_t ibytes = indices_.size() * sizeof(uint32_t);
    // Allocating twice the need means that slowly growing batches do not reallocate each time. One
    // quad takes 240 bytes of vertices, so a first batch of one reserves 480.
    if (vbytes > vboBytes_) {
        vboBytes_ = vbytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    if (ibytes > eboBytes_) {
        eboBytes_ = ibytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(eboBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), vertices_.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices_.data());
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

void UiGlRenderer::Draw(const UiDrawList& list, int width, int height) {
    ++frame_;
    // Reset before the early return, so a frame that draws nothing reports zero calls.
    drawCalls_ = 0;
    if (!Ok() || list.quads.empty() || width <= 0 || height <= 0) {
        return;
    }
    // These switches and the depth mask are remembered so the caller gets them back at the end.
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source of 0.5 over 1
    // gives 0.5 + 0.5 = 1, where weighting by source alpha would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glUseProgram(program_);
    glUniform2f(screenLocation_, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);

    uint32_t batchTexture = 0;
    UiRectF batchClip;
    for (const UiQuad& q : list.quads) {
        // Only decides whether the quad is worth drawing. The quad is sent whole and the scissor
        // cuts it, so its uv and rounded corners need no adjusting.
        const UiRectF visible = q.clip.Intersect(q.rect);
        if (visible.Empty()) {
            continue;
        }
        // A plain colour samples nothing, so it joins whatever batch is open.
        const bool keepTexture = q.kind == UiQuadKind::Solid && !indices_.empty();
        const uint32_t texture =
            keepTexture ? batchTexture : (q.kind == UiQuadKind::Solid ? white_ : TextureFor(q.image));
        // With equal clips, colour, image A, colour, image A takes two draws: the first colour
        // alone on the white texel, then the other three together.
        if (!indices_.empty() && (texture != batchTexture || !(q.clip == batchClip))) {
            Flush(batchTexture, batchClip, height);
        }
        batchTexture = texture;
        batchClip = q.clip;
        const float mode = q.kind == UiQuadKind::Glyph ? 2.0f : (q.kind == UiQuadKind::Image ? 1.0f : 0.0f);
        const Vec2 half = q.rect.Size() * 0.5f;
        // Read after any Flush, which empties vertices_, so indices count from the start of the
        // batch. The second quad has base 4 and uses 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<uint32_t>(vertices_.size() / kFloatsPerVertex);
        // Corners: top-left, top-right, bottom-right, bottom-left (uv v runs down the image).
        const float xs[4] = {q.rect.xMin, q.rect.xMax, q.rect.xMax, q.rect.xMin};
        const float ys[4] = {q.rect.yMax, q.rect.yMax, q.rect.yMin, q.rect.yMin};
        const float us[4] = {q.uv.x, q.uv.z, q.uv.z, q.uv.x};
        const float vs[4] = {q.uv.y, q.uv.y, q.uv.w, q.uv.w};
        // Offsets from the quad's centre in pixels, from which the fragment shader measures the
        // distance to a rounded corner.
        const float lx[4] = {-half.x, half.x, half.x, -half.x};
        const float ly[4] = {half.y, half.y, -half.y, -half.y};
        for (int c = 0; c < 4; ++c) {
            const float v[kFloatsPerVertex] = {
                xs[c], ys[c], us[c],  vs[c],  q.color.x,      q.color.y,       q.color.z, q.color.w,
                lx[c], ly[c], half.x, half.y, q.cornerRadius, q.distanceScale, mode};
            vertices_.insert(vertices_.end(), v, v + kFloatsPerVertex);
        }
        const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        indices_.insert(indices_.end(), idx, idx + 6);
    }
    // Sends the last batch, which no later quad would push out. If all quads were clipped away,
    // Flush finds no indices and returns.
    Flush(batchTexture, batchClip, height);

    glBindVertexArray(0);
    glUseProgram(0);
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    glDepthMask(depthMask);

    // Textures of images no longer drawn go after a while (an image freed, a sprite sheet replaced).
    std::erase_if(textures_, [this](auto& entry) {
        // An image last drawn in frame 100 can lose its texture from frame 701 on. If it is drawn
        // again, TextureFor makes a new entry and uploads it once more.
        if (frame_ - entry.second.lastUsedFrame > 600) {
            glDeleteTextures(1, &entry.second.texture);
            return true;
        }
        return false;
    });
}

}  // namespace wb
