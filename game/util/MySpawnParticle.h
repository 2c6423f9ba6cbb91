#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/NodeRef.h"
#include "engine/scene/Template.h"

namespace wb {

class ParticleSystem;

/// Emits pooled particle nodes from random points of a disc (the radius of its particle system's
/// emission shape), once a given number of times or in a loop. Play and Stop come from authored content.
class MySpawnParticle : public Cloneable<MySpawnParticle, Behaviour> {
  public:
    struct Settings {
        TemplatePtr particlePrefab;
        int minEmision = 1;
        int maxEmision = 1;
        bool isLoop = false;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    MySpawnParticle() = default;
    /// The copy finds its own spawn point and particle system when it wakes, and is not playing.
    MySpawnParticle(const MySpawnParticle& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;
    void OnDisable() override;

    /// Starts emitting (again): a running emission is stopped first. `delaySpawn` > 0 replaces the
    /// interval of 1 / count seconds between emissions.
    void Play(float delaySpawn);
    /// Stops the emission started by Play (nothing happens when Play never ran).
    void Stop();

    NodeRef trSpawnPoint;
    ParticleSystem* m_particle = nullptr;
    RoutineHandle corouSpawn;
    bool isPlaying = false;

  private:
    Routine ieSpawn(float delaySpawn);
    void EmitOnce();
    bool hasRoutine_ = false;
};

}  // namespace wb
