#pragma once

#include "engine/ui/UiPart.h"
#include "engine/ui/UiTypes.h"

namespace wb {

/// Base of what a UI node draws (images and labels). A graphic with `raycastTarget` takes the pointer:
/// the event goes to the nearest button or scroll view at or above its node.
class Graphic : public UiPart {
  public:
    Color color{1.0f};
    bool raycastTarget = true;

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
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    /// Corner radius in canvas units for the rounded look.
    float cornerRadius = 0.0f;
    /// For the sliced look: false leaves the middle empty (a frame).
    bool fillCenter = true;

    void Populate(UiDrawList& list, const UiFrame& frame, Color tint, const UiRectF& clip) const override;
};

}  // namespace wb
