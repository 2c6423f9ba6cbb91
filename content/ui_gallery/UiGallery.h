#pragma once

namespace wb {

class Engine;

/// Registers the UI gallery scene ("UiGallery") and loads it: a canvas with a rounded panel, a nine-slice
/// frame, a horizontal scroll list of 20 entries with images and labels, and a button that shows and
/// hides an animated info panel with a tick sound. The living sample of the UI toolkit.
void BuildUiGallery(Engine& engine);

}  // namespace wb
