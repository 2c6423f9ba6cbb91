#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace wb {

/// A TrueType font whose glyphs are baked on first use as signed distance fields into one A8 atlas, so
/// that one bake draws crisp edges at any size on screen.
class Font {
  public:
    static constexpr float kBakePixels = 48.0f;  // glyph height (ascent to descent) in the atlas
    static constexpr int kPadding = 6;           // texels of distance field around each glyph
    static constexpr float kDistancePerTexel = 128.0f / kPadding;  // atlas value change per texel
    static constexpr int kAtlasSize = 2048;

    struct Glyph {
        bool present = false;  // false: the font has no outline for it (space) or the atlas is full
        int atlasX = 0, atlasY = 0, width = 0, height = 0;
        float xOffset = 0.0f, yOffset = 0.0f;  // bake pixels from the pen to the top-left, y down
        float advance = 0.0f;                  // bake pixels
    };

    /// The font at `path`, or nullptr (with an error in the log) when it cannot be read.
    static std::shared_ptr<Font> Load(const std::string& path);
    /// The UI's font: DejaVu Sans at its Debian path unless SetDefaultPath chose another file.
    static std::shared_ptr<Font> Default();
    static void SetDefaultPath(std::string path);
    static const std::string& DefaultPath();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Bakes the glyph if needed.
    const Glyph& GetGlyph(uint32_t codepoint);
    float Kerning(uint32_t left, uint32_t right) const;
    /// Baseline-to-baseline distance, ascent and descent (negative) in bake pixels.
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    const std::shared_ptr<UiImage>& Atlas() const { return atlas_; }
    int BakedGlyphCount() const { return static_cast<int>(glyphs_.size()); }

  private:
    struct Impl;
    Font();
    std::unique_ptr<Impl> impl_;
    std::vector<unsigned char> data_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::shared_ptr<UiImage> atlas_;
    float scale_ = 1.0f;
    float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool warnedFull_ = false;
};

/// Decodes UTF-8 (invalid bytes read as U+FFFD).
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace wb
