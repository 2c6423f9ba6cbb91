#pragma once

#include <optional>

#include "engine/physics/Collision.h"
#include "game/planet/PlanetMgr.h"

namespace wb {

class Node;

/// What the beams of the laser ship, the beam ship and the dragon's heads share: the ray along the
/// emitter's nose and the burn that falls on one frame in so many, on a shield through its weapon or else
/// on the planet.
struct ShipBeam {
    /// One burn: what a shield takes, or the crater the planet gets (subtractive, hardness 1).
    struct Burn {
        float shieldDamage = 0.0f;
        float radiusHole = 1.0f;
        PaintType paintType = PaintType::PaintShape;
        float radiusSurface = 1.0f;
        /// Frames between two burns while the ray keeps hitting.
        int ticksBetween = 5;
    };

    /// The ray from the ship along its nose, 200 units, against the planet and shields.
    static std::optional<RaycastHit> Cast(const Node& ship);
    /// Burns at the hit when `tick` has run below 0, then winds `tick` up again; whether it burnt.
    static bool Strike(const RaycastHit& hit, const Burn& burn, int& tick);
};

}  // namespace wb
