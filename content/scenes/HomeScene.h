#pragma once

#include "content/scenes/HomePlanet.h"

namespace wb {

class World;

/// The home scene: the game manager first (its start-up runs before any other first frame), the planet
/// with the camera rig, the light, and the five canvases of the screens with the loading layer above them.
void BuildHomeScene(World& world);
/// The same with a planet body built to `planet`'s settings.
void BuildHomeScene(World& world, const HomePlanetSettings& planet);

}  // namespace wb
