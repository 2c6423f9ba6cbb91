#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace wb {

class Node;

/// Building blocks of the game's authored layouts, in the house style: dark navy panels with rounded
/// corners, light DejaVu labels, one warm orange for the primary action.
namespace ui {

inline constexpr Color kNavy{0.06f, 0.07f, 0.13f, 1.0f};
inline constexpr Color kPanel{0.13f, 0.16f, 0.27f, 0.96f};
inline constexpr Color kPanelLight{0.2f, 0.25f, 0.4f, 1.0f};
inline constexpr Color kText{0.93f, 0.95f, 1.0f, 1.0f};
inline constexpr Color kTextDim{0.66f, 0.72f, 0.86f, 1.0f};
inline constexpr Color kOrange{0.98f, 0.56f, 0.18f, 1.0f};
inline constexpr Color kGreen{0.27f, 0.78f, 0.45f, 1.0f};
/// The video badge of locked entries: a magenta that no other widget uses.
inline constexpr Color kVideo{0.86f, 0.2f, 0.55f, 1.0f};
/// Dark text on the orange and green buttons.
inline constexpr Color kInk{0.08f, 0.06f, 0.05f, 1.0f};
/// The translucent dark that a popup lays over the screen below it.
inline constexpr Color kDim{0.0f, 0.0f, 0.02f, 0.6f};

/// A child with a rectangle placed by anchors, pivot, anchored position and size.
Node& Rect(Node& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
           Vec2 size);
/// A child that covers its parent.
Node& Stretch(Node& parent, std::string name);
/// A rounded (or, with radius 0, square) coloured panel on the node.
Image& Panel(Node& node, Color color, float radius);
Text& Label(Node& node, std::string text, float size, TextAnchor alignment = TextAnchor::MiddleCenter,
            Color color = kText);
/// The same label in DejaVu Sans Bold (the regular face when the bold one cannot be read).
Text& BoldLabel(Node& node, std::string text, float size, TextAnchor alignment = TextAnchor::MiddleCenter,
                Color color = kText);
/// A child button of `size` at the anchor point `anchor` (pivot there too), a rounded panel of `color`
/// with a bold caption ("" for none) in `textColor`.
Node& PillButton(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
                 std::string caption, float fontSize, Color textColor = kInk);
/// A rounded rim (white, to tint) for nine-slicing around a rectangle: the selection frame.
std::shared_ptr<Sprite> FrameSprite();
/// A soft radial glow (white at the centre, fading to transparent) that an Image tints.
std::shared_ptr<Sprite> GlowSprite();
/// A star field with a faint nebula, as a sprite to stretch over a backdrop.
std::shared_ptr<Sprite> StarfieldSprite(uint32_t seed);
/// A white shaded ball lit from the upper left, for planet-like marks an Image tints.
std::shared_ptr<Sprite> BallSprite();

}  // namespace ui
}  // namespace wb
