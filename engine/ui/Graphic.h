#pragma once

#include "engine/ui/UiPart.h"
#include "engine/ui/UiTypes.h"

namespace wb {

/// What every graphic is authored with; each graphic type's Settings adds its own look.
struct GraphicSettings {
    Color color{1.0f};
    /// A graphic that is a raycast target takes the pointer: the event goes to the nearest button or
    /// scroll view at or above its node.
    bool raycastTarget = true;
    bool operator==(const GraphicSettings&) const = default;
};

/// Base of what a UI node draws (images and labels). Each graphic type holds its authored values in a
/// public `settings` (a GraphicSettings with its look), which a template copy takes whole.
class Graphic : public UiPart {
  public:
    /// The part of the type's `settings` that every graphic has.
    virtual const GraphicSettings& CommonSettings() const = 0;

    UiRole Role() const override { return UiRole::Graphic; }
    /// Appends this graphic's quads, in screen pixels, for the node's laid-out `frame`.
    /// `tint` multiplies the colour (group alpha, a pressed button); `clip` bounds what is drawn.
    virtual void Populate(UiDrawList& list, const UiFrame& frame, Color tint, const UiRectF& clip) const = 0;

  protected:
    Graphic() = default;
    Graphic(const Graphic& other) = default;
};

enum class ImageType {
    Simple,   // the sprite (or the colour) stretched over the rectangle
    Sliced,   // nine-slice: the sprite's border keeps its size, the middle stretches
    Rounded,  // the rectangle with rounded corners of `cornerRadius` units
};

/// A sprite or a plain colour over the node's rectangle.
class Image final : public Cloneable<Image, Graphic> {
  public:
    struct Settings : GraphicSettings {
        std::shared_ptr<Sprite> sprite;
        ImageType type = ImageType::Simple;
        /// Corner radius in canvas units for the rounded look.
        float cornerRadius = 0.0f;
        /// For the sliced look: false leaves the middle empty (a frame).
        bool fillCenter = true;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const GraphicSettings& CommonSettings() const override { return settings; }

    void Populate(UiDrawList& list, const UiFrame& frame, Color tint, const UiRectF& clip) const override;
};

}  // namespace wb
