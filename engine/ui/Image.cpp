/*
 * Turns an image's settings and laid-out frame into quads on a draw list. Populate fills one base
 * quad with colour, clip and, if the sprite has pixels, its texture area. The simple and rounded
 * looks push that quad as it is; the nine-slice look pushes copies with their own rect and uv. The
 * quads hold a raw image pointer, so the image has to outlive the list's use.
 */
#include "engine/ui/Graphic.h"

namespace wb {
namespace {

// Divides by the whole image's size, so the caller must check the image and its dimensions first.
// A sprite at x 32, 16 texels wide, in an image 128 wide spans u 0.25 to 0.375.
Vec4 SpriteUv(const Sprite& sprite) {
    const UiImage& img = *sprite.image;
    const float w = static_cast<float>(img.width);
    const float h = static_cast<float>(img.height);
    const float x0 = static_cast<float>(sprite.x);
    const float y0 = static_cast<float>(sprite.y);
    return {x0 / w, y0 / h, (x0 + static_cast<float>(sprite.PixelWidth())) / w,
            (y0 + static_cast<float>(sprite.PixelHeight())) / h};
}

}  // namespace

void Image::Populate(UiDrawList& list, const UiFrame& frame, Color tint, const UiRectF& clip) const {
    const UiRectF r = frame.rect;
    if (r.Empty()) {
        return;
    }
    const Sprite* sprite = settings.sprite.get();
    UiQuad base;
    base.rect = r;
    base.color = settings.color * tint;
    base.clip = clip;
    const bool textured =
        sprite != nullptr && sprite->image && sprite->image->width > 0 && sprite->image->height > 0;
    if (textured) {
        base.kind = UiQuadKind::Image;
        base.image = sprite->image.get();
        base.uv = SpriteUv(*sprite);
    }
    // Without texels or a border there is nothing to slice, and the image becomes one stretched
    // quad.
    const bool sliced = settings.type == ImageType::Sliced && textured && sprite->border != Vec4(0.0f);
    if (!sliced) {
        if (settings.type == ImageType::Rounded) {
            const float radius = settings.cornerRadius * glm::min(frame.pixelScale.x, frame.pixelScale.y);
            // Beyond half the short side, opposite corners would overlap: 30 pixels on a 100 by 40
            // rectangle becomes 20.
            base.cornerRadius = glm::clamp(radius, 0.0f, 0.5f * glm::min(r.Width(), r.Height()));
        }
        list.quads.push_back(base);
        return;
    }

    // Nine-slice. Borders are in texels, one texel per unit; a rectangle smaller than both borders
    // shrinks them in proportion so the corners never overlap.
    const Vec2 scale = frame.pixelScale;
    float left = sprite->border.x * scale.x;
    float bottom = sprite->border.y * scale.y;
    float right = sprite->border.z * scale.x;
    float top = sprite->border.w * scale.y;
    if (left + right > r.Width() && left + right > 0.0f) {
        // Left 20 and right 30 in a width of 25 give k 0.5, so 10 and 15, with no width left for
        // the middle.
        const float k = r.Width() / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.Height() && bottom + top > 0.0f) {
        const float k = r.Height() / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.xMin, r.xMin + left, r.xMax - right, r.xMax};
    const float ys[4] = {r.yMax, r.yMax - top, r.yMin + bottom, r.yMin};  // top-down, like the texels
    const Vec4 uv = base.uv;
    const float iw = 1.0f / static_cast<float>(sprite->image->width);
    const float ih = 1.0f / static_cast<float>(sprite->image->height);
    // Takes the full border even when it was shrunk on screen, so corners are scaled down, not
    // cropped.
    const float us[4] = {uv.x, uv.x + sprite->border.x * iw, uv.z - sprite->border.z * iw, uv.z};
    const float vs[4] = {uv.y, uv.y + sprite->border.w * ih, uv.w - sprite->border.y * ih, uv.w};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !settings.fillCenter) {
                continue;
            }
            UiQuad q = base;
            q.rect = {xs[col], ys[row + 1], xs[col + 1], ys[row]};
            if (q.rect.Empty()) {
                continue;
            }
            q.uv = {us[col], vs[row], us[col + 1], vs[row + 1]};
            list.quads.push_back(q);
        }
    }
}

}  // namespace wb
