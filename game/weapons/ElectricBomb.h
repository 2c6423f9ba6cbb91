#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class Rigidbody;
struct LaunchContext;

/// The electric bomb: flies in, is pulled toward the planet centre, knocks a small crater where it lands,
/// lies there three seconds and then releases its electric explosion.
class ElectricBomb : public Cloneable<ElectricBomb, BaseWeaponController> {
  public:
    /// The electric explosion (its root carries an ElectricExplosionEffect); template value.
    TemplatePtr explosionEffect;

    ComponentRef<Rigidbody> m_rigibody;
    /// True from enabling until the first contact: only the first contact counts.
    bool isFirstTrigger = true;

    /// Turns toward `targetpos` and flies at it at 15 units a second.
    void FlyToTarget(Vec3 targetpos);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    nlohmann::json DumpState() const override;

    /// The bomb from a point of the unit ball around the launch point, at the touched point.
    static void Launch(const LaunchContext& context);

  private:
    /// One landing: the wait runs on the game manager and may fire after this use of the bomb ended, even
    /// after the pool handed the node out again, so it keeps what it needs of its own use.
    struct Landing {
        bool ended = false;       // the bomb went back to its pool
        Vec3 lastPosition{0.0f};  // where it was when it went
        double landedAt = 0.0;
    };
    static void Detonate(const NodeRef& bomb, const TemplatePtr& effect, const Landing& landing);
    std::shared_ptr<Landing> landing_;
};

}  // namespace wb
