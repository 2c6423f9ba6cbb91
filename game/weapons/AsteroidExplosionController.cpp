#include "game/weapons/AsteroidExplosionController.h"

#include "engine/scene/Node.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"

namespace wb {

namespace {

// The radius grows in thirtieths of the whole, but only 29 of them are taken.
constexpr int kSteps = 30;
constexpr double kLingerSeconds = 1.0;

}  // namespace

void AsteroidExplosionController::OnEnable() {
    BaseEffectController::OnEnable();
    routineClear_ = StartRoutine(ieClear());
}

void AsteroidExplosionController::OnDisable() {
    BaseEffectController::OnDisable();
    routineClear_.Stop();
}

Routine AsteroidExplosionController::ieClear() {
    radius_ = 0.0f;
    stepsDone_ = 0;
    const float step = maxRadiusClear / static_cast<float>(kSteps);
    for (int i = 1; i < kSteps; ++i) {
        radius_ += step;
        ++stepsDone_;
        // Read at every step: the rock sets the flag just after spawning, so the first step still sees the
        // value of the previous use.
        if (isClearSurface) {
            if (PlanetMgr* planet = PlanetMgr::instance) {
                planet->ClearSurfaceAtPos(GetNode().Position(), PaintType::PaintSphere, radius_, 1.0f);
            }
        }
        co_await WaitSeconds{timeClear / static_cast<double>(kSteps)};
    }
    co_await WaitSeconds{kLingerSeconds};
    SimplePool::Despawn(GetNode());
}

nlohmann::json AsteroidExplosionController::DumpState() const {
    return {{"isClearSurface", isClearSurface}, {"step", stepsDone_}, {"radius", radius_}};
}

}  // namespace wb
