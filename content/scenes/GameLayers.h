#pragma once

#include <cstdint>

namespace wb {

/// The physics layers of the game's scene: the planet body, the shield ship's shield, the launched
/// weapons, and the warship's shells.
inline constexpr int kLayerPlanet = 8;
inline constexpr int kLayerShield = 9;
/// Rockets, rocks, bombs and warships: they strike the planet and shields, never each other (a salvo
/// leaves from one point).
inline constexpr int kLayerWeapon = 10;
/// The warship's shells: they leave from inside their own ship.
inline constexpr int kLayerShell = 11;

inline constexpr uint32_t LayerBit(int layer) {
    return 1u << static_cast<uint32_t>(layer);
}

}  // namespace wb
