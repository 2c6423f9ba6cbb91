#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "packages/paint/PaintableTexture.h"

namespace wb {

/// How a brush combines its colour with the texels it reaches; `s` is the brush's strength at the texel
/// (edge falloff x opacity).
enum class PaintBlendMode {
    Alpha,     ///< colour = mix(colour, brush colour, s * brush alpha); alpha kept
    Multiply,  ///< colour = mix(colour, colour * brush colour, s)
    Additive,  ///< colour += brush colour * s
    Replace,   ///< all four channels = mix(texel, brush colour, s)
    /// Erases the skin (alpha toward 0) inside the inner part of the brush so the hull below shows, and
    /// scorches it over the whole brush and a soft ring beyond (BrushSettings::scorchReach): the colour
    /// becomes mix(unpainted colour, brush colour, s) unless it is darker already, so strokes laid over
    /// each other never burn a ring harder than its own falloff.
    EraseScorched,
};

/// A coverage image (one byte per texel, 255 = full) for a decal brush. Row 0 is the bottom edge.
struct DecalShape {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
    /// Coverage at (u, v) in [0, 1]², bilinear; 0 outside.
    float Sample(float u, float v) const;
    /// A round splash with a soft edge, for when the content gives none.
    static std::shared_ptr<const DecalShape> Disc(int size);
};

/// A texture to paint into, with its model-to-world transform (rigid, uniform scale).
struct PaintTarget {
    PaintableTexture* texture = nullptr;
    Mat4 modelToWorld{1.0f};
};

/// Settings shared by both brushes. Hardness: the edge ramp is 1 / (1 + 4 * hardness) of the radius
/// wide, so higher is sharper (0 is a linear fade from the centre).
struct BrushSettings {
    float radius = 1.0f;  ///< world units
    float hardness = 1.0f;
    Color color{0.1f, 0.06f, 0.04f, 1.0f};
    PaintBlendMode blendMode = PaintBlendMode::EraseScorched;
    float opacity = 1.0f;
    /// EraseScorched: the outer part of the radius that is scorched but not erased.
    float scorchWidth = 0.35f;
    /// EraseScorched: the scorched ring reaches this many radii from the centre, fading out past the
    /// radius; 1 ends it at the radius.
    float scorchReach = 1.0f;
    bool operator==(const BrushSettings&) const = default;
};

/// Strength of a brush at relative distance t (0 centre, 1 edge) for a hardness.
float BrushFalloff(float t, float hardness);

/// Paints a ball: every texel whose model position lies within the radius of the point.
class SphereBrush {
  public:
    BrushSettings settings;

    /// Paints at a world point into every target it reaches (the rotation is not needed by a ball).
    /// Touches only texels within reach and marks each texture's touched rectangle dirty. Returns the
    /// number of texels touched (blended with a weight above zero).
    int Paint(std::span<const PaintTarget> targets, Vec3 worldPoint, Quat rotation = kIdentity) const;
};

/// Paints a shape projected through the centre of each target's model (the planet's centre) onto the
/// target: seen from the centre, the shape's image covers the square of half-size `radius` on the plane
/// that touches the sphere through the stroke's point, its right (+u) along the rotation's +x and up (+v)
/// along its +y (both laid onto that plane). So a round shape burns a round hole however the stroke's
/// rotation is slanted against the surface. The hardness fades it with the depth of a texel above or below
/// the stroke's point, measured from the centre.
class DecalBrush {
  public:
    BrushSettings settings;
    std::shared_ptr<const DecalShape> shape;  ///< a disc when empty

    int Paint(std::span<const PaintTarget> targets, Vec3 worldPoint, Quat rotation) const;
};

}  // namespace wb
