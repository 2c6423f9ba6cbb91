#pragma once

namespace wb {

class World;

/// The home scene: the game manager first (its start-up runs before any other first frame), the camera,
/// the light, and the five canvases of the screens with the loading layer above them.
void BuildHomeScene(World& world);

}  // namespace wb
