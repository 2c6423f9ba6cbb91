#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wb {

class RenderTexture;
class Texture2D;

/// Stateless helpers for resources.
class UltilsFuntion {
  public:
    /// The whole text of the text resource at `path`, or "" when there is none.
    static std::string LoadTextFile(std::string_view path);
    /// A new RGBA8 texture (with mip levels) holding the pixels of `rTex`. Leaves `rTex` as the active
    /// render target (the previous one is not restored). The caller owns the texture.
    static std::shared_ptr<Texture2D> ToTexture2D(RenderTexture& rTex);
};

}  // namespace wb
