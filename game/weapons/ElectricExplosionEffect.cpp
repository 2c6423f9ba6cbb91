/*
 * Carves a growing hole at the node's position and then returns the node to its pool. Enabling
 * starts one tween that raises `radius_` from zero; each tween update digs with the current
 * radius, and completion despawns the node. Disabling kills the tween, since its callbacks hold
 * `this` and would act on a pooled effect.
 */
#include "game/weapons/ElectricExplosionEffect.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

namespace {

constexpr float kSurfaceShare = 0.9f;
constexpr float kHardness = 2.0f;

}  // namespace

void ElectricExplosionEffect::OnEnable() {
    BaseEffectController::OnEnable();
    Node& node = GetNode();
    Node* first = node.ChildCount() > 0 ? node.Child(0) : nullptr;
    // Only the node and its first child are looked at, and `first` is null on a childless node.
    // The settings go in before Play so that this burst uses them.
    for (Node* owner : {&node, first}) {
        if (owner == nullptr) {
            continue;
        }
        if (auto* particles = owner->GetComponent<ParticleSystem>()) {
            particles->settings.main.startLifetime = timeExplosion;
            particles->settings.main.startSize = radiusExplosion;
            particles->Play();
        }
    }
    radius_ = 0.0f;
    // OutSine grows fast and then slows: with the defaults the radius is about 2.26 of 3.2 at half
    // time.
    tweenScaleRadius =
        tween::Float(
            0.0f, radiusExplosion, timeExplosion, [this](float r) { radius_ = r; }, &node)
            .SetEase(Ease::OutSine)
            .OnUpdate([this] {
                // Set, not lowered: each frame's sphere holds the last, so the hole is the
                // final sphere whatever the frame rate.
                if (PlanetMgr* planet = PlanetMgr::instance) {
                    planet->ForceDestroyAtPos(GetNode().Position(), radius_, 1,
                                              static_cast<int>(VoxelModifyMode::Set), PaintType::PaintShape,
                                              radius_ * kSurfaceShare, kHardness);
                }
            })
            .OnComplete([this] { SimplePool::Despawn(GetNode()); });
}

void ElectricExplosionEffect::OnDisable() {
    BaseEffectController::OnDisable();
    tweenScaleRadius.Kill(false);
}

nlohmann::json ElectricExplosionEffect::DumpState() const {
    return {{"radius", radius_}, {"growing", tweenScaleRadius.IsActive()}};
}

}  // namespace wb
