#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class Rigidbody;
struct LaunchContext;

/// A meteorite: a tumbling rock that flies by physics to the touched point, carves a tunnel where it
/// strikes and leaves an explosion that clears a growing disc of the surface.
class AsteroidController : public Cloneable<AsteroidController, BaseWeaponController> {
  public:
    // --- template values ---
    int power = 24;
    float radiusHole = 1.3f;
    float radiusSurface = 1.8f;
    /// The explosion effect; its root carries a BaseEffectController.
    TemplatePtr explosionPrefab;

    // --- found or drawn at run time ---
    /// The visible rock, the direct child "model".
    NodeRef trModel;
    /// Tumble in degrees per frame about the model's own axes, drawn anew on every use.
    Vec3 deltaRotate{0.0f};
    ComponentRef<Rigidbody> m_rigibody;

    /// Sends the rock toward `targetFly` at 5 units a second.
    void SetVelocity(Vec3 targetFly);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    nlohmann::json DumpState() const override;

    /// One of the three rocks from around the launch point, sent at the touched point.
    static void Launch(const LaunchContext& context);
};

}  // namespace wb
