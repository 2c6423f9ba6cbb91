#pragma once

#include <memory>

#include "GoldenHash.h"
#include "PhysicsScene.h"
#include "engine/Engine.h"
#include "engine/physics/Collision.h"

namespace wb::test {

/// Hashes every contact its node is told of, in the order they are delivered.
class ContactHasher : public Cloneable<ContactHasher, Behaviour> {
  public:
    std::shared_ptr<GoldenHash> hash;
    std::shared_ptr<int> count;
    void OnCollisionEnter(const Collision& c) override {
        hash->Add(c.point, kPositionSteps);
        hash->Add(c.normal, kDirectionSteps);
        ++*count;
    }
};

struct PhysicsSceneHashes {
    uint64_t bodies = 0;    // pose and velocities of every velocity-driven body, in creation order
    uint64_t contacts = 0;  // every contact delivered, in delivery order
    int contactCount = 0;
};

/// The benchmarks' scene of shields and 200 orbiting bodies around whatever planet the caller built
/// (under the planet layer), run for `steps` fixed steps.
inline PhysicsSceneHashes RunOrbitingBodies(Engine& engine, int steps) {
    bench::AddShields(engine);
    bench::OrbitingBodies bodies(engine);
    auto contacts = std::make_shared<GoldenHash>();
    auto count = std::make_shared<int>(0);
    for (Rigidbody* rb : bodies.dynamic) {
        auto& hasher = rb->GetNode().AddComponent<ContactHasher>();
        hasher.hash = contacts;
        hasher.count = count;
    }
    for (int i = 0; i < steps; ++i) {
        bodies.Step();
    }
    GoldenHash state;
    for (const Rigidbody* rb : bodies.dynamic) {
        state.Add(rb->Position(), kPositionSteps);
        state.Add(rb->GetNode().Rotation(), kDirectionSteps);
        state.Add(rb->velocity, kPositionSteps);
        state.Add(rb->angularVelocity, kPositionSteps);
    }
    return {state.Value(), contacts->Value(), *count};
}

}  // namespace wb::test
