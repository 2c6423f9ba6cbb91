#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class Rigidbody;

/// Homing steering: turns its body's forward axis toward `target` and drives it forward at `speed`.
class MissileFollow : public Cloneable<MissileFollow, BaseWeaponController> {
  public:
    /// The node to chase; nothing happens while it is empty or destroyed.
    NodeRef target;
    /// Forward speed in units per second, and the turning gain.
    float speed = 5.0f;

    ComponentRef<Rigidbody> rb;
    Vec3 targetDir{0.0f};
    Vec3 currentDir{0.0f};
    Vec3 crossProduct{0.0f};

    void Awake() override;
    void Update() override;
};

}  // namespace wb
