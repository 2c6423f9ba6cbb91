#pragma once

// The scene both physics benchmarks run, whatever stands in for the planet: three shields on kinematic
// ships, 200 bodies around the planet, and rays from a shell around it.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"

namespace wb::bench {

inline constexpr int kPlanetLayer = 8;
inline constexpr int kShieldLayer = 9;
inline constexpr int kWeaponLayer = 10;

inline void AddShields(Engine& engine) {
    const Vec3 shieldDirections[] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.5f, 0.0f}, {-0.5f, 1.0f, 0.5f}};
    for (const Vec3 dir : shieldDirections) {
        Node& ship = engine.world.CreateNode("ShieldShip");
        ship.AddComponent<Rigidbody>().settings.isKinematic = true;
        ship.SetPositionAndRotation(glm::normalize(dir) * 10.0f, LookRotation(-dir));
        Node& shield = ship.CreateChild("Shield");
        shield.tag = "shield";
        shield.layer = kShieldLayer;
        shield.AddComponent<BoxCollider>().settings.size = {4.0f, 3.0f, 0.05f};
    }
}

/// 150 velocity-driven bodies pulled toward the centre (some orbit, some land and rest on the planet or a
/// shield) and 50 kinematic ones moved along circles between steps, as tweens move them.
class OrbitingBodies {
  public:
    explicit OrbitingBodies(Engine& engine) {
        for (int i = 0; i < 200; ++i) {
            Node& n = engine.world.CreateNode("Body");
            n.layer = kWeaponLayer;
            const Vec3 dir = Random::OnUnitSphere();
            const float r = Random::Range(9.0f, 14.0f);
            n.localPosition = dir * r;
            if (i % 3 == 0) {
                auto& capsule = n.AddComponent<CapsuleCollider>();
                capsule.settings.radius = 0.15f;
                capsule.settings.height = 0.8f;
                capsule.settings.direction = 2;
            } else {
                n.AddComponent<SphereCollider>().settings.radius = Random::Range(0.1f, 0.3f);
            }
            auto& rb = n.AddComponent<Rigidbody>();
            if (i < 150) {
                // Roughly circular orbits under a pull of 2.5, some of them low enough to land.
                const Vec3 tangent = SafeNormalize(glm::cross(dir, Random::OnUnitSphere()));
                rb.velocity = tangent * std::sqrt(2.5f * r) * Random::Range(0.6f, 1.1f);
                rb.angularVelocity = Random::OnUnitSphere() * 2.0f;
                dynamic.push_back(&rb);
            } else {
                rb.settings.isKinematic = true;
                kinematic.push_back(&n);
            }
        }
        Physics().IgnoreLayerCollision(kWeaponLayer, kWeaponLayer);
    }

    /// Pulls, moves the kinematic bodies, and runs one fixed step.
    void Step() {
        angle_ += 0.02f;
        for (Rigidbody* rb : dynamic) {
            rb->AddForce(SafeNormalize(rb->Position()) * -2.5f);
        }
        for (size_t i = 0; i < kinematic.size(); ++i) {
            const float a = angle_ * (1.0f + 0.01f * static_cast<float>(i)) + static_cast<float>(i);
            kinematic[i]->localPosition = Vec3{std::cos(a), 0.3f * std::sin(a * 0.7f), std::sin(a)} *
                                          (8.5f + 0.1f * static_cast<float>(i % 40));
        }
        Physics().FixedStep(0.02f);
    }

    std::vector<Rigidbody*> dynamic;
    std::vector<Node*> kinematic;

  private:
    float angle_ = 0.0f;
};

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

/// 10,000 rays from a shell of radius 20 around the planet toward points inside it.
inline std::vector<Ray> RaysAroundPlanet() {
    std::vector<Ray> rays;
    for (int i = 0; i < 10000; ++i) {
        const Vec3 origin = Random::OnUnitSphere() * 20.0f;
        rays.push_back({origin, glm::normalize(Random::InsideUnitSphere() * 6.0f - origin)});
    }
    return rays;
}

/// Casts every ray against the planet and shield layers; returns the number of hits.
inline int CastAll(const std::vector<Ray>& rays) {
    const uint32_t mask = (1u << kPlanetLayer) | (1u << kShieldLayer);
    int hits = 0;
    for (const Ray& ray : rays) {
        const auto hit = Physics().Raycast(ray.origin, ray.direction, 200.0f, mask);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    return hits;
}

}  // namespace wb::bench
