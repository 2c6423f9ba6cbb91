#pragma once

#include <cstdint>

namespace wb {

/// The physics layers of the game's scene: the planet body and the shield ship's shield.
inline constexpr int kLayerPlanet = 8;
inline constexpr int kLayerShield = 9;

inline constexpr uint32_t LayerBit(int layer) {
    return 1u << static_cast<uint32_t>(layer);
}

}  // namespace wb
