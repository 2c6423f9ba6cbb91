#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace wb {

/// A CPU particle system drawn as camera-facing billboards (additive or alpha by its material).
/// Settings are grouped as the designers know them: main, emission, shape.
class ParticleSystem : public Cloneable<ParticleSystem> {
  public:
    enum class SimulationSpace { Local, World };
    enum class ShapeType { Sphere, Hemisphere, Circle, Cone };

    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        float startDelay = 0.0f;
        float startLifetime = 5.0f;  // seconds; the constant start lifetime
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        Color startColor{1.0f};
        float gravityModifier = 0.0f;
        int maxParticles = 1000;
        SimulationSpace simulationSpace = SimulationSpace::World;
        bool operator==(const MainModule&) const = default;
    };
    struct Burst {
        float time = 0.0f;
        int count = 10;
        bool operator==(const Burst&) const = default;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<Burst> bursts;
        bool operator==(const EmissionModule&) const = default;
    };
    struct ShapeModule {
        bool enabled = true;
        ShapeType shapeType = ShapeType::Cone;
        float radius = 1.0f;
        float angle = 25.0f;  // cone half-angle, degrees
        bool operator==(const ShapeModule&) const = default;
    };
    /// Colour and size over the lifetime: from 1 at birth to these factors at death.
    struct OverLifetime {
        Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
        float endSize = 1.0f;
        bool operator==(const OverLifetime&) const = default;
    };

    /// What a system is authored with; a template copy takes these whole and starts with no particles.
    struct Settings {
        MainModule main;
        EmissionModule emission;
        ShapeModule shape;
        OverLifetime overLifetime;
        MaterialPtr material;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
        float rotation;
        Color color;
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other) : Cloneable(other), settings(other.settings) {}

    void Play();
    /// Stops emitting; living particles finish their lives.
    void Stop();
    /// Removes every living particle.
    void Clear() { particles_.clear(); }
    /// Emits `count` particles at once.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }

    /// Advances `dt` seconds: emission, motion, ageing. The renderer calls it once per frame.
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void EmitOne();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float playTime_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    size_t nextBurst_ = 0;
};

}  // namespace wb
