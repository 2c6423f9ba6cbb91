#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace wb {

/// Where a UI node of the ad screens sits in its parent (anchors, pivot, offset and size in canvas units).
struct AdRectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f};
    Vec2 size{0.0f};
};

/// A child of `parent` with a rectangle placed so.
Node& AdRect(Node& parent, std::string name, const AdRectPlacement& placement);
/// A plain colour over the node, with rounded corners when `cornerRadius` > 0.
Image& AdFill(Node& node, Color color, float cornerRadius = 0.0f);
/// A label over the whole node; it does not take the pointer.
Text& AdLabel(Node& node, std::string text, float fontSize, Color color);

}  // namespace wb
