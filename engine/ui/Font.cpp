/*
 * Loads a TrueType file with stb_truetype and bakes each character on first request into a shared
 * atlas, packed in rows from the top. Metrics are scaled once at load, so everything handed out is
 * in bake pixels. Glyphs are cached for the life of the font and never evicted, so atlas space is
 * only ever used up. The UTF-8 decoder supplies code points in the form GetGlyph takes.
 */
#include "engine/ui/Font.h"

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace wb {
namespace {

std::string& DefaultPathStorage() {
    // A function-local static is built on first use, so code that runs during static
    // initialisation can already call it.
    static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

}  // namespace

struct Font::Impl {
    stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("UI font: cannot read \"" + path +
                   "\"; install fonts-dejavu-core or set another path with "
                   "Font::SetDefaultPath");
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    // stb_truetype keeps a pointer to these bytes instead of copying them, so data_ must stay
    // unchanged as long as the font lives.
    font->data_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const unsigned char* bytes = font->data_.data();
    if (font->data_.empty() ||
        stbtt_InitFont(&font->impl_->info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)) == 0) {
        Log::Error("UI font: \"" + path + "\" is not a TrueType font");
        return nullptr;
    }
    // Font units become bake pixels so that ascent to descent spans 48. With an ascent of 1900 and
    // a descent of -500 units the scale is 48 / 2400 = 0.02, giving 38 and -10 pixels.
    font->scale_ = stbtt_ScaleForPixelHeight(&font->impl_->info, kBakePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font->impl_->info, &ascent, &descent, &lineGap);
    font->ascent_ = static_cast<float>(ascent) * font->scale_;
    font->descent_ = static_cast<float>(descent) * font->scale_;
    font->lineGap_ = static_cast<float>(lineGap) * font->scale_;
    font->atlas_ = std::make_shared<UiImage>();
    font->atlas_->width = kAtlasSize;
    font->atlas_->height = kAtlasSize;
    font->atlas_->format = UiPixelFormat::A8;
    font->atlas_->pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::string loadedPath;
    static std::shared_ptr<Font> font;
    static bool tried = false;
    // A failed load is remembered as well, so a missing file is not read and logged again on each
    // call, only after the path changes.
    if (!tried || loadedPath != DefaultPath()) {
        tried = true;
        loadedPath = DefaultPath();
        font = Load(loadedPath);
    }
    return font;
}

void Font::SetDefaultPath(std::string path) {
    DefaultPathStorage() = std::move(path);
}
const std::string& Font::DefaultPath() {
    return DefaultPathStorage();
}

// The reference stays valid while more glyphs are baked, since an unordered_map does not move its
// elements when it grows.
const Font::Glyph& Font::GetGlyph(uint32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) {
        return it->second;
    }
    Glyph glyph;
    const int cp = static_cast<int>(codepoint);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, cp, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // 128 is the value on the outline. It changes by 128 / 6, about 21.3, per texel, so it reaches
    // 0 at six texels outside, the width of the padding.
    unsigned char* sdf = stbtt_GetCodepointSDF(&impl_->info, scale_, cp, kPadding, 128, kDistancePerTexel, &w,
                                               &h, &xoff, &yoff);
    if (sdf != nullptr && w > 0 && h > 0) {
        // Each glyph starts one texel after the cursor, leaving a gap between neighbours. Two
        // glyphs 30 wide land at x = 1 and x = 32, with texel 31 empty.
        if (shelfX_ + w + 1 > kAtlasSize) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h + 1 > kAtlasSize) {
            // The glyph is still cached with its advance, so the text keeps its spacing where the
            // character is not drawn.
            if (!warnedFull_) {
                warnedFull_ = true;
                Log::Warning("UI font: the glyph atlas is full; further new characters are not drawn");
            }
        } else {
            glyph.present = true;
            glyph.atlasX = shelfX_ + 1;
            glyph.atlasY = shelfY_ + 1;
            glyph.width = w;
            glyph.height = h;
            glyph.xOffset = static_cast<float>(xoff);
            glyph.yOffset = static_cast<float>(yoff);
            for (int row = 0; row < h; ++row) {
                std::copy_n(sdf + static_cast<size_t>(row) * w, w,
                            atlas_->pixels.begin() + static_cast<std::ptrdiff_t>(
                                                         (glyph.atlasY + row) * kAtlasSize + glyph.atlasX));
            }
            shelfX_ += w + 1;
            shelfHeight_ = std::max(shelfHeight_, h);
            // The pixels change in place, so a holder of a copy can compare versions to see that
            // it is out of date.
            ++atlas_->version;
        }
    }
    // Null for characters without an outline; otherwise the buffer is released even if the atlas
    // had no room.
    if (sdf != nullptr) {
        stbtt_FreeSDF(sdf, nullptr);
    }
    return glyphs_.emplace(codepoint, glyph).first->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
           scale_;
}

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte must lie within the text, or the sequence counts as cut off.
        bool ok = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
            } else {
                // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 =
                // 0xE9.
                cp = (cp << 6) | (n & 0x3F);
            }
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character after a broken sequence
            // survives: E2 41 reads as U+FFFD and "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace wb
