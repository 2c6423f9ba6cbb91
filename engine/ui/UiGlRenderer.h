#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace wb {

/// Draws a UI draw list with OpenGL 3.3 core (or GLES 3.0) into the bound framebuffer, over whatever is
/// there: quads batched by texture and clip rectangle, rounded corners and distance-field glyphs in the
/// fragment shader. Needs the GL context current; create and destroy it with the context alive.
class UiGlRenderer {
  public:
    UiGlRenderer();
    ~UiGlRenderer();
    UiGlRenderer(const UiGlRenderer&) = delete;
    UiGlRenderer& operator=(const UiGlRenderer&) = delete;

    bool Ok() const { return program_ != 0; }
    /// Draws `list` into a viewport of `width` × `height` pixels. Leaves depth test, culling, blending and
    /// scissor as it found them.
    void Draw(const UiDrawList& list, int width, int height);
    int DrawCalls() const { return drawCalls_; }

  private:
    struct CachedTexture {
        uint32_t texture = 0;
        uint64_t uid = 0;
        uint64_t version = 0;
        int64_t lastUsedFrame = 0;
    };
    uint32_t TextureFor(const UiImage* image);
    void Flush(uint32_t texture, const UiRectF& clip, int height);

    uint32_t program_ = 0;
    uint32_t vao_ = 0;
    uint32_t vbo_ = 0;
    uint32_t ebo_ = 0;
    uint32_t white_ = 0;
    int screenLocation_ = -1;
    std::unordered_map<const UiImage*, CachedTexture> textures_;
    std::vector<float> vertices_;
    std::vector<uint32_t> indices_;
    size_t vboBytes_ = 0;
    size_t eboBytes_ = 0;
    int64_t frame_ = 0;
    int drawCalls_ = 0;
};

}  // namespace wb
