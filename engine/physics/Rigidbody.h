#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace wb {

enum class ForceMode {
    Force,          // mass-scaled, over the step (continuous)
    Acceleration,   // over the step, ignores mass
    Impulse,        // mass-scaled, at once
    VelocityChange  // at once, ignores mass
};

/// A physics body: the step moves its node by `velocity` and turns it by `angularVelocity`, and its
/// colliders (on its node and below) are swept so that it cannot pass through anything between steps.
/// A kinematic body is moved by tweens or code instead; the step sweeps it from its last pose to the
/// current one and reports what it touched on the way.
class Rigidbody : public Cloneable<Rigidbody> {
  public:
    /// What a body is authored with; a template copy takes these whole.
    struct Settings {
        float mass = 1.0f;
        /// Share of the velocity lost per second.
        float drag = 0.0f;
        float angularDrag = 0.05f;
        /// Off by default: nothing in this game falls; a planet's pull is a force its behaviour adds.
        bool useGravity = false;
        bool isKinematic = false;
        bool operator==(const Settings&) const = default;
    };

    Rigidbody() = default;
    /// The copy starts at rest.
    Rigidbody(const Rigidbody& other) : Cloneable(other), settings(other.settings) {}

    Settings settings;
    /// Units per second, world space.
    Vec3 velocity{0.0f};
    /// Radians per second about a world axis (length = rate).
    Vec3 angularVelocity{0.0f};

    /// Applied at the next step; a Force or Acceleration lasts for that step only (add it every frame).
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    Vec3 Position() const;

    void OnEnable() override;
    /// Leaving the world stops the body, so a pooled copy comes back at rest.
    void OnDisable() override;

    /// Grows whenever any body goes live or stops being live (OnEnable, OnDisable): colliders keep the
    /// body they found until it changes or their parents do.
    static uint64_t LiveChanges() { return liveChanges_; }

  private:
    friend class PhysicsWorld;
    Vec3 accumulatedAcceleration_{0.0f};    // applied over the next step
    Vec3 accumulatedVelocityChange_{0.0f};  // applied at once at the next step
    int stepIndex_ = -1;                    // this step's motion record
    static inline uint64_t liveChanges_ = 1;
};

}  // namespace wb
