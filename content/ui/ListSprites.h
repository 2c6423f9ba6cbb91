#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/ui/UiTypes.h"

namespace wb {

class Node;

namespace ui {

/// A thumbnail of each planet surface under `container` (its children, in planet order): the skin's
/// unpainted texture on a lit ball, north up and seen a little from above, with the rim glow of the
/// skin's material where the planet has air and the ring where a child carries one.
std::vector<std::shared_ptr<Sprite>> PlanetThumbnails(const Node& container);
/// Draws a thumbnail made by PlanetThumbnails again from its surface (after the skin has changed); the
/// UI uploads it anew.
void RedrawPlanetThumbnail(Sprite& sprite, const Node& surface);
/// A portrait thumbnail of each sky: the sky as the gameplay camera first sees it (see PaintSky).
std::vector<std::shared_ptr<Sprite>> SkyThumbnails(std::span<const MaterialPtr> skies);

}  // namespace ui
}  // namespace wb
