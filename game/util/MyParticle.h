#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

class ParticleSystem;

/// A drifting particle effect: on enable it glides 10 units along its forward axis and returns itself to
/// its pool once its particles' start lifetime has passed.
class MyParticle : public Cloneable<MyParticle, Behaviour> {
  public:
    struct Settings {
        float minSpeed = 1.0f;  // world units per second
        float maxSpeed = 2.0f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    MyParticle() = default;
    /// The copy finds its own particle system when it wakes.
    MyParticle(const MyParticle& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    ParticleSystem* m_particle = nullptr;

  private:
    Routine ieDespawn(float seconds);
};

}  // namespace wb
