#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace wb::sandbox {

/// A UV sphere (equirectangular uvs, u along longitude) with outward normals and clockwise front faces.
std::shared_ptr<Mesh> MakeUvSphere(float radius, int segments, int rings);

/// Smooth 3D value noise in [0, 1] and its fractal sum (octaves halve in amplitude).
float Noise3(Vec3 p);
float Fbm(Vec3 p, int octaves);

/// Direction on the unit sphere of texel (x, y) of an equirectangular image (y = 0 is the south pole row).
Vec3 EquirectDirection(float u, float v);

/// An Earth-like skin: oceans, continents with deserts and forests, ice caps and clouds baked in.
std::shared_ptr<Texture2D> MakeEarthSkin(int width, int height, uint32_t seed);

}  // namespace wb::sandbox
