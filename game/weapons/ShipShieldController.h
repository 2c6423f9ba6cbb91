#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Node.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class LineRenderer;
struct LaunchContext;

/// The shield ship: flies to a point 10 units out above the touched spot, turns to the planet and
/// spreads its three drones to the corners of a shield that takes every hit meant for the planet below.
/// It has 1000 health, shown by the shield's tint, and goes back to its pool when the health is gone.
class ShipShieldController : public Cloneable<ShipShieldController, BaseWeaponController> {
  public:
    static constexpr float MaxHealth = 1000.0f;

    // --- template values ---
    /// Approach speed, units per second.
    float speed = 8.0f;
    /// The tint of a flicker's off-frames.
    Color colorShield_Off{0.1f, 0.1f, 0.1f, 0.2f};
    /// The tint at full health, and at none.
    Color colorStart{0.3f, 0.7f, 1.0f, 0.5f};
    Color colorBreak{1.0f, 0.2f, 0.1f, 0.5f};

    // --- found or kept at run time ---
    NodeRef trShield;
    ComponentRef<LineRenderer> lineLaser;
    std::array<NodeRef, 3> subShips;
    std::array<Vec3, 3> def_localpos_subshield{};
    NodeRef trContainSubship;
    Color currentColorShield{1.0f};
    /// The shield's own copy of its material, so that tinting one ship tints no other.
    MaterialPtr mat_shield;

    /// Starts the approach toward the point above `targetpos`.
    void FlyToTarget(Vec3 targetpos);
    void TakeDamage(float _damage) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

    /// The ship from around the launch point, toward the touched point.
    static void Launch(const LaunchContext& context);

  private:
    float Health() const { return _health; }
    void Health(float value);
    void SetTint(Color color);
    void ActiveShield();
    void OnSubshipsSpread();
    Routine ieShieldEffect();

    float _health = MaxHealth;
    bool shieldUp_ = false;
    bool flickerOff_ = false;
    int flickers_ = 0;
};

}  // namespace wb
