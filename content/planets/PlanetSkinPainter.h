#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/GameTypes.h"

/// The painters of the nine planets' skins: pure functions from a planet and a texture size to RGBA
/// texels, laid out as the paint package's UV sphere (row 0 at model -y) or flat ring expects them.
/// Every skin is authored in the planet's own frame, north along model +z, which the surface's rest
/// rotation turns to the world's up.
namespace wb::planets {

/// Raise whenever a painter changes: skins baked by another version are painted anew.
inline constexpr uint32_t kSkinPainterVersion = 2;

/// The skin of the planet in play: 2 texels per screen pixel or so at the centre scale on a phone.
inline constexpr int kSkinWidth = 2048;
inline constexpr int kSkinHeight = 1024;
/// The display-only skin of a planet out of play (the carousel's side slots, the list thumbnails): a
/// quarter of the full size each way, so a sixteenth of its memory.
inline constexpr int kSmallSkinFactor = 4;
inline constexpr int kSmallSkinWidth = kSkinWidth / kSmallSkinFactor;
inline constexpr int kSmallSkinHeight = kSkinHeight / kSmallSkinFactor;
/// Saturn's ring: columns from the inner to the outer edge, rows once around.
inline constexpr int kRingWidth = 512;
inline constexpr int kRingHeight = 256;
/// The ring's edges, in skin radii.
inline constexpr float kRingInner = 1.22f;
inline constexpr float kRingOuter = 2.05f;

/// A planet's north in its surface's model frame: model +z (which the surface's rest rotation turns up)
/// leaned toward the gameplay camera, 14 degrees so that the caps and high latitudes show from a camera
/// that sees the planet from its equator, 20 for Saturn so that its bands and ring (which lies in its
/// equator) show their northern face together.
Vec3 PlanetNorth(PlanetType planet);

/// The finished skin of `planet`, width * height * 4 bytes. Costs about a second in a release build for
/// the full size (painted on a few threads inside the call).
std::vector<uint8_t> PaintSkin(PlanetType planet, int width, int height);
/// Saturn's ring texture: bands with gaps (alpha 0 in the gaps, so the skin shader cuts them out).
std::vector<uint8_t> PaintRing(int width, int height);
/// The skin at 1 / `factor` of its size each way, each texel the mean of the `factor` x `factor` it covers
/// (`width` and `height` must be multiples of `factor`).
std::vector<uint8_t> ShrinkSkin(std::span<const uint8_t> rgba, int width, int height, int factor);
/// The skin at `factor` times its size each way, each texel repeated: a stand-in at full size.
std::vector<uint8_t> GrowSkin(std::span<const uint8_t> rgba, int width, int height, int factor);
/// A flat stand-in in the planet's mean colour, shown until the painted skin is ready. Costs a fill.
std::vector<uint8_t> StandInSkin(PlanetType planet, int width, int height);

}  // namespace wb::planets
