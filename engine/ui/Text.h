#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace wb {

class Font;

/// Where a label's lines sit in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A label: UTF-8 text in the UI font, laid out in the node's rectangle.
class Text final : public Cloneable<Text, Graphic> {
  public:
    struct Settings : GraphicSettings {
        /// Labels let the pointer through unless told otherwise.
        Settings() { raycastTarget = false; }
        std::string text;
        /// Glyph height (ascent to descent) in canvas units.
        float fontSize = 60.0f;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        /// Break lines at spaces to stay within the rectangle's width ('\n' always breaks).
        bool wrap = true;
        float lineSpacing = 1.0f;
        /// Empty: the default UI font.
        std::shared_ptr<Font> font;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const GraphicSettings& CommonSettings() const override { return settings; }

    Text() = default;
    Text(const Text& other) = default;

    void Populate(UiDrawList& list, const UiFrame& frame, Color tint, const UiRectF& clip) const override;

    /// Width of the widest line and the number of lines when laid out for `widthUnits` (≤ 0: no wrap).
    struct Measure {
        float widthUnits = 0.0f;
        int lines = 0;
    };
    Measure MeasureText(float widthUnits) const;
};

}  // namespace wb
