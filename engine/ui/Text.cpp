/*
 * Breaks a label's UTF-8 text into lines and lays its glyphs out as quads. BreakLines works in the
 * font's bake pixels, so MeasureText and Populate divide the available width by their scale k and
 * multiply the results back, the first to canvas units, the second to screen pixels. Populate then
 * places the block of lines by the alignment and walks a pen along each baseline. Both fall back
 * to the default font when none is set.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Font.h"

namespace wb {
namespace {

// Indices count decoded code points, not bytes of the UTF-8 text. The width is in bake pixels.
struct Line {
    size_t begin = 0;
    size_t end = 0;  // exclusive
    float width = 0.0f;
};

// The pen step from character i to the next, kerning included, which is why it takes the whole
// array. The last code point has no partner to kern with.
float AdvanceOf(Font& font, const std::vector<uint32_t>& cps, size_t i) {
    float a = font.GetGlyph(cps[i]).advance;
    if (i + 1 < cps.size()) {
        a += font.Kerning(cps[i], cps[i + 1]);
    }
    return a;
}

/// Greedy line breaking at spaces, in bake pixels; a word longer than the width gets a line of its own.
std::vector<Line> BreakLines(Font& font, const std::vector<uint32_t>& cps, float maxWidth) {
    std::vector<Line> lines;
    Line line;
    size_t i = 0;
    // Runs one step past the last code point so that the end closes the final line as a newline
    // does. Empty text therefore gives one line, and the result always holds at least one.
    while (i <= cps.size()) {
        if (i == cps.size() || cps[i] == '\n') {
            line.end = i;
            lines.push_back(line);
            line = Line{i + 1, i + 1, 0.0f};
            ++i;
            continue;
        }
        // Measure the next word (with the spaces before it).
        size_t j = i;
        float wordWidth = 0.0f;
        while (j < cps.size() && cps[j] == ' ') {
            wordWidth += AdvanceOf(font, cps, j++);
        }
        const size_t wordStart = j;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') {
            wordWidth += AdvanceOf(font, cps, j++);
        }
        // A maxWidth of zero turns wrapping off. The check that the line already holds something
        // keeps an overlong word from leaving an empty line before it.
        if (maxWidth > 0.0f && line.end > line.begin && line.width + wordWidth > maxWidth) {
            lines.push_back(line);
            // The new line starts at the word, so the spaces at the break belong to neither line
            // and the width is measured again without them. "aa bb" broken at its space gives the
            // ranges 0 to 2 and 3 to 5.
            line = Line{wordStart, wordStart, 0.0f};
            wordWidth = 0.0f;
            for (size_t k = wordStart; k < j; ++k) {
                wordWidth += AdvanceOf(font, cps, k);
            }
        }
        line.end = j;
        line.width += wordWidth;
        i = j;
    }
    return lines;
}

}  // namespace

Text::Measure Text::MeasureText(float widthUnits) const {
    const std::shared_ptr<Font> f = settings.font ? settings.font : Font::Default();
    if (!f || settings.fontSize <= 0.0f) {
        return {};
    }
    // Canvas units per bake pixel. With a font size of twice kBakePixels k is 2, and a width of
    // 300 units reaches BreakLines as 150.
    const float k = settings.fontSize / Font::kBakePixels;
    const auto cps = DecodeUtf8(settings.text);
    const auto lines = BreakLines(*f, cps, settings.wrap && widthUnits > 0.0f ? widthUnits / k : 0.0f);
    Measure m;
    m.lines = static_cast<int>(lines.size());
    for (const Line& l : lines) {
        m.widthUnits = glm::max(m.widthUnits, l.width * k);
    }
    return m;
}

void Text::Populate(UiDrawList& list, const UiFrame& frame, Color tint, const UiRectF& clip) const {
    const std::shared_ptr<Font> f = settings.font ? settings.font : Font::Default();
    const UiRectF r = frame.rect;
    if (!f || settings.text.empty() || settings.fontSize <= 0.0f) {
        return;
    }
    const float sizePx = settings.fontSize * frame.pixelScale.y;
    // Besides skipping text too small to see, this keeps k above zero for the division by it
    // below.
    if (sizePx < 0.5f) {
        return;
    }
    const float k = sizePx / Font::kBakePixels;  // screen pixels per bake pixel
    const auto cps = DecodeUtf8(settings.text);
    const auto lines = BreakLines(*f, cps, settings.wrap ? r.Width() / k : 0.0f);
    const float lineHeight = f->LineHeight() * settings.lineSpacing * k;
    // The first line takes ascent to descent and each further one adds a line height. BreakLines
    // returns at least one line, so the unsigned subtraction cannot wrap round.
    const float blockHeight =
        (f->Ascent() - f->Descent()) * k + lineHeight * static_cast<float>(lines.size() - 1);

    // Relies on the order of TextAnchor's values, three columns to a row: LowerCenter is 7, so
    // column 1 and row 2.
    const int a = static_cast<int>(settings.alignment);
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    float top = r.yMax;
    if (row == 1) {
        top = r.Center().y + blockHeight * 0.5f;
    } else if (row == 2) {
        top = r.yMin + blockHeight;
    }
    const float atlasSize = static_cast<float>(Font::kAtlasSize);
    const UiImage* atlas = f->Atlas().get();
    const Color c = settings.color * tint;
    // Screen y grows upward, so the baseline lies one ascent below the top and later lines
    // subtract from it.
    float baseline = top - f->Ascent() * k;
    for (const Line& line : lines) {
        // Leading spaces of a wrapped line do not count toward its alignment.
        size_t begin = line.begin;
        float width = line.width;
        while (begin < line.end && cps[begin] == ' ') {
            width -= AdvanceOf(*f, cps, begin++);
        }
        float pen = r.xMin;
        if (column == 1) {
            pen = r.Center().x - width * k * 0.5f;
        } else if (column == 2) {
            pen = r.xMax - width * k;
        }
        for (size_t i = begin; i < line.end; ++i) {
            const Font::Glyph& g = f->GetGlyph(cps[i]);
            // A glyph that is not present gets no quad, but the pen still moves on by its advance.
            if (g.present) {
                UiQuad q;
                q.kind = UiQuadKind::Glyph;
                q.image = atlas;
                q.color = c;
                q.clip = clip;
                q.rect.xMin = pen + g.xOffset * k;
                // A positive yOffset puts the glyph's top below the baseline, a negative one above
                // it.
                q.rect.yMax = baseline - g.yOffset * k;
                q.rect.xMax = q.rect.xMin + static_cast<float>(g.width) * k;
                q.rect.yMin = q.rect.yMax - static_cast<float>(g.height) * k;
                q.uv = {static_cast<float>(g.atlasX) / atlasSize, static_cast<float>(g.atlasY) / atlasSize,
                        static_cast<float>(g.atlasX + g.width) / atlasSize,
                        static_cast<float>(g.atlasY + g.height) / atlasSize};
                // The shader reads the atlas as 0 to 1: 255 restores the byte steps,
                // kDistancePerTexel turns them into texels and k into screen pixels. The glyph's
                // edge thus stays about one pixel soft at any size.
                q.distanceScale = 255.0f / Font::kDistancePerTexel * k;
                list.quads.push_back(q);
            }
            pen += AdvanceOf(*f, cps, i) * k;
        }
        baseline -= lineHeight;
    }
}

}  // namespace wb
