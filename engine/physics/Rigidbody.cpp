/*
 * Collects pushes into two totals, acceleration and velocity change, which stay on the body until
 * the next physics step, and joins or leaves the physics world as the component goes live or
 * stops.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace wb {

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // A mass of zero or less gives an inverse of 0, so Force and Impulse then add nothing. With
    // mass 2, a force of 4 adds 2.
    const float inverseMass = settings.mass > 0.0f ? 1.0f / settings.mass : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            accumulatedAcceleration_ += force * inverseMass;
            break;
        case ForceMode::Acceleration:
            accumulatedAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            accumulatedVelocityChange_ += force * inverseMass;
            break;
        case ForceMode::VelocityChange:
            accumulatedVelocityChange_ += force;
            break;
    }
}

Vec3 Rigidbody::Position() const {
    return GetNode().Position();
}

void Rigidbody::OnEnable() {
    // Counted even without a world, since colliders compare this number to decide whether their
    // cached body still holds.
    ++liveChanges_;
    // A world without an engine (a bare scene-graph test) has no physics to take part in.
    if (PhysicsWorld* world = PhysicsWorld::Find()) {
        world->Register(*this);
    }
}

void Rigidbody::OnDisable() {
    ++liveChanges_;
    velocity = Vec3{0.0f};
    angularVelocity = Vec3{0.0f};
    accumulatedAcceleration_ = Vec3{0.0f};
    accumulatedVelocityChange_ = Vec3{0.0f};
    if (PhysicsWorld* world = PhysicsWorld::Find()) {
        world->Unregister(*this);
    }
}

}  // namespace wb
