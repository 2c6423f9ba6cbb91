#pragma once

#include <vector>

#include "engine/render/Material.h"

namespace wb {

class Node;
class SphereBrushComponent;
class DecalBrushComponent;

/// What the planets look like: their painted skins, the hot rock of their carved bodies, the skies behind
/// them, the brushes that burn their skins and the fake core of the home screen.
namespace planets {

/// Radius of a surface skin in its own units. The centre planet is scaled 5.51 over it, so that the skin
/// sits just above the voxel body's highest hills (radius 8 and relief).
inline constexpr float kSkinRadius = 1.5f;
/// Radius of the voxel body in world units, at the centre slot.
inline constexpr float kBodyRadius = 8.0f;

/// Adds the nine surface nodes under `container`, in planet order, each named after its planet and
/// carrying a paintable skin authored with north along model +z; Saturn's carries its ring (a child with a
/// paintable texture of its own, in Saturn's leaning equator) and a child without one (the haze). Earth's
/// skin is read from the bake cache (or painted) at once; the others wear stand-ins until the
/// PlanetSkinBaker that this adds to `container` puts their painted skins on.
void AddPlanetSurfaces(Node& container);
/// The hull material of each planet, by planet index: the hot rock inside its craters.
std::vector<MaterialPtr> MakeHullMaterials();
/// The sky backgrounds the gameplay screen offers; the screen starts on entry 2.
std::vector<MaterialPtr> MakeSkyMaterials();
/// Colour, blend mode and shape of the two brushes that burn the skins.
void StyleBrushes(SphereBrushComponent& sphere, DecalBrushComponent& decal);
/// Fills the node "go_fake_core": the glowing core shown inside the planet on the home screen.
void AddFakeCore(Node& core);

}  // namespace planets
}  // namespace wb
