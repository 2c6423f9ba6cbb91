/*
 * Casts a ship's ray and turns its hits into damage at a spacing counted in frames. The caller
 * owns the tick: it passes the tick in with each hit and lowers it once a frame itself, while
 * Strike only tests it and winds it up after a burn.
 */
#include "game/weapons/ShipBeam.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "game/core/GameMgr.h"
#include "game/core/LayermaskMgr.h"
#include "game/weapons/ShieldRule.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

namespace {

constexpr float kRayLength = 200.0f;

}  // namespace

std::optional<RaycastHit> ShipBeam::Cast(const Node& ship) {
    const GameMgr* game = GameMgr::instance;
    // Without a game manager or layer masks the cast counts as a miss.
    if (game == nullptr || game->layermaskMgr == nullptr) {
        return std::nullopt;
    }
    return Raycast(ship.Position(), ship.Forward(), kRayLength, game->layermaskMgr->maskCoreShieldMix);
}

bool ShipBeam::Strike(const RaycastHit& hit, const Burn& burn, int& tick) {
    if (tick >= 0) {
        return false;
    }
    if (ShieldRule::IsShield(hit.tag)) {
        ShieldRule::DamageStruck(hit.node, burn.shieldDamage);
    } else if (PlanetMgr* planet = PlanetMgr::instance) {
        planet->ForceDestroyAtPos(hit.point, burn.radiusHole, 1,
                                  static_cast<int>(VoxelModifyMode::Subtractive), burn.paintType,
                                  burn.radiusSurface, 1.0f);
    }
    tick = burn.ticksBetween;
    return true;
}

}  // namespace wb
