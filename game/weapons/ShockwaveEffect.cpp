/*
 * Adds up frame time from each enabling, wipes the surface at the node's position in proportion to
 * it, and despawns the node once the time is over.
 */
#include "game/weapons/ShockwaveEffect.h"

#include "engine/Engine.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"

namespace wb {

namespace {

constexpr float kHardness = 0.6f;

}  // namespace

void ShockwaveEffect::OnEnable() {
    BaseEffectController::OnEnable();
    time_temp = 0.0f;
}

void ShockwaveEffect::Update() {
    time_temp += Engine::Get().time.deltaTime;
    // Tested before the stroke, so the radius cannot pass `maxRadiusClear`: 0.4 of 0.8 seconds
    // gives 2 of 4 units.
    if (time_temp > timeClear) {
        SimplePool::Despawn(GetNode());
        return;
    }
    if (isClearSurface) {
        if (PlanetMgr* planet = PlanetMgr::instance) {
            planet->ClearSurfaceAtPos(GetNode().Position(), PaintType::PaintShape,
                                      maxRadiusClear * time_temp / timeClear, kHardness);
        }
    }
}

nlohmann::json ShockwaveEffect::DumpState() const {
    return {{"isClearSurface", isClearSurface}, {"time_temp", time_temp}};
}

}  // namespace wb
