#include <algorithm>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/core/Tags.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/BaseWeaponController.h"
#include "game/weapons/LaserController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {

namespace {

// 15 is empty space: Set empties the sphere at once, Subtractive lowers the rock toward empty.
constexpr uint8_t kCraterValue = 15;
// The timed crater writes finer voxels than the immediate one.
constexpr int kTimedCraterDepth = 8;
constexpr int kForceCraterDepth = 6;
// Each step of a timed crater digs 2 % of the way from the impact toward the planet centre.
constexpr float kDigAdvance = 0.02f;

constexpr float kLaserRayLength = 200.0f;
constexpr float kLaserJitter = 0.19f;
constexpr float kLaserRadiusHole = 1.1f;
constexpr float kLaserRadiusSurface = 1.2f;
constexpr float kLaserHardness = 1.0f;

VoxelModifyMode Mode(int voxelModify) {
    return static_cast<VoxelModifyMode>(voxelModify);
}

}  // namespace

Quat PlanetMgr::SurfaceRotation(Vec3 pos) {
    // The brush looks down onto the surface: its -z turned toward the point as seen from the world origin.
    const Vec3 direction = SafeNormalize(pos);
    if (direction == Vec3(0.0f)) {
        return kIdentity;
    }
    return FromToRotation(Vec3(0.0f, 0.0f, -1.0f), direction);
}

void PlanetMgr::SetUpBrush(PaintType paintType, float radiusSurface, float hardness) {
    // The brush keeps these until the next operation sets them: a timed crater that is still digging
    // paints with whatever the latest operation chose.
    BrushSettings* settings = nullptr;
    if (paintType == PaintType::PaintShape && decalBrush) {
        settings = &decalBrush->settings;
    } else if (paintType == PaintType::PaintSphere && sphereBrush) {
        settings = &sphereBrush->settings;
    }
    if (settings != nullptr) {
        settings->radius = radiusSurface;
        settings->hardness = hardness;
    }
}

void PlanetMgr::PaintSurface(PaintType paintType, Vec3 pos, Quat rotation) {
    if (paintType == PaintType::PaintShape && decalBrush) {
        decalBrush->HandleHitPoint(false, 0, 0.0f, 0, pos, rotation);
    } else if (paintType == PaintType::PaintSphere && sphereBrush) {
        sphereBrush->HandleHitPoint(false, 0, 0.0f, 0, pos, rotation);
    }
}

void PlanetMgr::DestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                             float radiusSurface, float hardness) {
    // On the planet manager, so the crater goes on digging after its weapon went back to the pool.
    StartRoutine(ieDestroyAtPos(pos, radiusHole, power, voxelModify, paintType, radiusSurface, hardness));
}

Routine PlanetMgr::ieDestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                                  float radiusSurface, float hardness) {
    SetUpBrush(paintType, radiusSurface, hardness);
    float progress = 0.0f;
    for (int i = 0; i < power; ++i) {
        progress += kDigAdvance;
        // The centre is read again at every step: a planet that moves bends the crater's path.
        const Vec3 planetCentre = targetPlanet ? targetPlanet->Position() : Vec3(0.0f);
        const Vec3 centre = pos + (planetCentre - pos) * std::min(progress, 1.0f);
        if (VoxelVolumeComponent* volume = targetVoxelGenerator.Get()) {
            volume->ModifySphere(centre, kIdentity, radiusHole, kTimedCraterDepth, kCraterValue,
                                 Mode(voxelModify), 0);
        }
        PaintSurface(paintType, centre, kIdentity);
        co_await NextFrame{};
    }
}

void PlanetMgr::ForceDestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                                  float radiusSurface, float hardness) {
    SetUpBrush(paintType, radiusSurface, hardness);
    const Quat rotation = SurfaceRotation(pos);
    for (int i = 0; i < power; ++i) {
        if (VoxelVolumeComponent* volume = targetVoxelGenerator.Get()) {
            volume->ModifySphere(pos, kIdentity, radiusHole, kForceCraterDepth, kCraterValue,
                                 Mode(voxelModify), 0);
        }
        PaintSurface(paintType, pos, rotation);
    }
}

void PlanetMgr::ClearSurfaceAtPos(Vec3 pos, PaintType paintType, float radiusSurface, float hardness) {
    SetUpBrush(paintType, radiusSurface, hardness);
    PaintSurface(paintType, pos, SurfaceRotation(pos));
}

void PlanetMgr::LaserDestroy() {
    LaserController* laser = laserWeapon.Get();
    GameMgr* game = GameMgr::instance;
    if (laser == nullptr || game == nullptr || game->layermaskMgr == nullptr) {
        return;
    }
    const Node& beam = laser->GetNode();
    const auto hit =
        Raycast(beam.Position(), beam.Forward(), kLaserRayLength, game->layermaskMgr->maskCoreShieldMix);
    if (!hit) {
        return;
    }
    if (hit->tag == Tags::Shield) {
        // A shield takes the beam instead of the planet.
        if (hit->node != nullptr) {
            if (auto* weapon = hit->node->GetComponent<BaseWeaponController>()) {
                weapon->TakeDamage(GameConfig::Damage_Laser);
            }
        }
    } else {
        ForceDestroyAtPos(hit->point + Random::InsideUnitSphere() * kLaserJitter, kLaserRadiusHole, 1,
                          static_cast<int>(VoxelModifyMode::Set), PaintType::PaintShape, kLaserRadiusSurface,
                          kLaserHardness);
    }
    if (const TemplatePtr explosion = game->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion)) {
        SimplePool::Spawn(explosion, hit->point, SurfaceRotation(hit->point));
    }
}

}  // namespace wb
