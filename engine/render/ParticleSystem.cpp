/*
 * Emits, moves and retires particles on the CPU. Play resets the clock, the emission remainder and
 * the burst position; Simulate then ages the living particles first and emits new ones for the
 * time that passed. Timed emission, bursts and direct Emit calls all end in EmitOne, which applies
 * the particle limit and the emitter shape.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb {

void ParticleSystem::Play() {
    // Calling Play again during emission changes nothing. A one-shot that has finished emitting
    // but still has living particles does restart.
    if (playing_ && emitting_) {
        return;
    }
    playing_ = true;
    emitting_ = true;
    playTime_ = 0.0f;
    emitAccumulator_ = 0.0f;
    nextBurst_ = 0;
}

void ParticleSystem::Stop() {
    // Simulate does not look at playing_ before moving particles, so those already alive carry on.
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    // At the limit the request is dropped and not made up later.
    if (static_cast<int>(particles_.size()) >= settings.main.maxParticles) {
        return;
    }
    Vec3 local(0.0f);
    Vec3 direction = kForward;
    if (settings.shape.enabled) {
        switch (settings.shape.shapeType) {
            case ShapeType::Sphere:
                direction = Random::OnUnitSphere();
                local = Random::InsideUnitSphere() * settings.shape.radius;
                break;
            case ShapeType::Hemisphere: {
                direction = Random::OnUnitSphere();
                // Folds the lower half of the sphere over, so directions stay on the +z side.
                direction.z = glm::abs(direction.z);
                local = direction * Random::Range(0.0f, settings.shape.radius);
                break;
            }
            case ShapeType::Circle: {
                const Vec2 p = Random::InsideUnitCircle();
                local = Vec3(p * settings.shape.radius, 0.0f);
                direction = SafeNormalize(local);
                // A point at the very centre has no outward direction, so one is chosen for it.
                if (direction == Vec3(0.0f)) {
                    direction = kRight;
                }
                break;
            }
            case ShapeType::Cone: {
                const Vec2 p = Random::InsideUnitCircle();
                local = Vec3(p * settings.shape.radius, 0.0f);
                const float spread = glm::tan(glm::radians(settings.shape.angle));
                // The tilt grows with the distance from the axis, reaching the full angle at the
                // rim. With 25 degrees, a point halfway out leaves at about 13 degrees.
                direction = glm::normalize(Vec3(p * spread, 1.0f));
                break;
            }
        }
    }
    const Node& node = GetNode();
    Particle particle{};
    if (settings.main.simulationSpace == SimulationSpace::World) {
        particle.position = node.TransformPoint(local);
        // Velocity takes the node's rotation alone, so the node's scale does not change the speed.
        particle.velocity = node.Rotation() * direction * settings.main.startSpeed;
    } else {
        particle.position = local;
        particle.velocity = direction * settings.main.startSpeed;
    }
    particle.age = 0.0f;
    particle.lifetime = settings.main.startLifetime;
    particle.size = settings.main.startSize;
    particle.rotation = Random::Range(0.0f, 6.2831853f);
    particle.color = settings.main.startColor;
    particles_.push_back(particle);
}

void ParticleSystem::Simulate(float dt) {
    const Vec3 gravity = Vec3(0.0f, -9.81f, 0.0f) * settings.main.gravityModifier;
    // New particles are added further down, so they first move and age in the next step. Velocity
    // is updated before position, and gravity acts along y of the simulation space, which is the
    // node's own y for local systems.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!emitting_) {
        if (particles_.empty()) {
            playing_ = false;  // a finished one-shot stops playing once its last particle died
        }
        return;
    }
    const float before = playTime_;
    playTime_ += dt;
    const float delayEnd = settings.main.startDelay;
    if (playTime_ < delayEnd) {
        return;
    }
    // Only time past the start delay counts. With a delay of 1, a step from 0.9 to 1.1 gives t0 =
    // 0 and t1 = 0.1.
    const float t0 = std::max(before - delayEnd, 0.0f);
    const float t1 = playTime_ - delayEnd;
    if (settings.emission.enabled) {
        const float end = settings.main.loop ? t1 : std::min(t1, settings.main.duration);
        // The fraction is carried between steps. At 10 per second and steps of 0.016, each adds
        // 0.16, so the seventh reaches 1.12, emits one particle and keeps 0.12.
        emitAccumulator_ += std::max(end - t0, 0.0f) * settings.emission.rateOverTime;
        while (emitAccumulator_ >= 1.0f) {
            emitAccumulator_ -= 1.0f;
            EmitOne();
        }
        // Bursts fire once per cycle of the duration.
        const float cycle = settings.main.loop ? std::fmod(t1, std::max(settings.main.duration, 1e-3f)) : t1;
        // A smaller position in the cycle than before means the loop wrapped: with duration 5,
        // going from 4.9 to 5.1 gives 0.1 after 4.9, and the bursts start over.
        if (settings.main.loop && cycle < std::fmod(t0, std::max(settings.main.duration, 1e-3f))) {
            nextBurst_ = 0;
        }
        // Bursts are taken in list order, so they need ascending times: a later one holds back
        // those listed after it.
        while (nextBurst_ < settings.emission.bursts.size() &&
               settings.emission.bursts[nextBurst_].time <= cycle) {
            Emit(settings.emission.bursts[nextBurst_].count);
            ++nextBurst_;
        }
    }
    // Frame steps summed in float fall just short of the duration.
    if (!settings.main.loop && t1 >= settings.main.duration - 1e-4f) {
        emitting_ = false;
    }
}

void ParticleSystem::OnEnable() {
    RenderWorld::Add(RenderWorld::Get().particleSystems, this);
    if (settings.main.playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    RenderWorld::Remove(RenderWorld::Get().particleSystems, this);
    Stop();
    Clear();
}

}  // namespace wb
