#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "../planet/PlanetScene.h"
#include "engine/core/Math.h"
#include "game/planet/WeaponLaunch.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb::test {

/// Stands in for a shield ship: a kinematic body whose collider, tagged "shield" on the shield layer, may
/// sit on a child; it records the damage it takes.
class ShieldDummy : public Cloneable<ShieldDummy, BaseWeaponController> {
  public:
    std::vector<float> hits;
    void TakeDamage(float _damage) override { hits.push_back(_damage); }
    float Total() const;
};

/// The real game in gameplay on Earth, with helpers to launch the weapons as the input loop does and to
/// follow what is out.
class WeaponScene : public PlanetScene {
  protected:
    WeaponScene();
    void SetUp() override;

    /// Where the aim ray of a press at `pixel` meets the planet.
    Vec3 HitPoint(Vec2 pixel);
    /// The hit point of a press well on the planet.
    Vec3 Target() { return HitPoint(OnPlanet()); }
    /// What the input loop passes a launch step for a press that met the planet at `hit`.
    LaunchContext AimAt(Vec3 hit);
    void Launch(WeaponType type, Vec3 hit) { WeaponLaunch::Launch(type, AimAt(hit)); }

    /// The dump's weapons section.
    nlohmann::json Out();
    /// How many instances are out of the templates whose names begin with `templateName` ("Asteroid": any
    /// of the three rocks).
    int Out(std::string_view templateName);
    /// Instances of the template of that name that are out, whatever they carry (the laser's burst too).
    int PoolOut(std::string_view templateName);
    /// The dump state of the first instance of such a template that is out (null when none is).
    nlohmann::json StateOf(std::string_view templateName);
    /// Steps until `done` holds or `seconds` of game time went by; whether it held.
    bool StepUntilTrue(const std::function<bool()>& done, double seconds);

    /// Every node named "targetMove" in the scene, active or not.
    int Markers();
    /// Solid voxels left in the body.
    int64_t Solid();
    /// A shield of `radius` around `centre`; its collider sits on a child when `onChild`.
    ShieldDummy& AddShield(Vec3 centre, float radius, bool onChild = false);
};

}  // namespace wb::test
