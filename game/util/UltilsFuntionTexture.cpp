/*
 * Copies a render target's pixels into a new texture; ReadPixels is given no source, so the target
 * is made active before the call.
 */
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "game/util/UltilsFuntion.h"

namespace wb {

std::shared_ptr<Texture2D> UltilsFuntion::ToTexture2D(RenderTexture& rTex) {
    auto texture = std::make_shared<Texture2D>(rTex.Width(), rTex.Height(), true);
    RenderTexture::active = &rTex;
    texture->ReadPixels(RectInt{0, 0, rTex.Width(), rTex.Height()}, 0, 0);
    texture->Apply();
    return texture;
}

}  // namespace wb
