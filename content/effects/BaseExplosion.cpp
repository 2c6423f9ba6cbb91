#include "content/effects/BaseExplosion.h"

#include <memory>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"
#include "game/util/AutoDeSpawn.h"

namespace wb {

namespace {

// Spawned once a frame while the laser burns: about 24 are out at a time, so each holds a handful of
// particles only and is back in its pool well before the pile could grow.
constexpr float kLifetimeSeconds = 0.4f;

MaterialPtr Additive(Color tint) {
    auto material = std::make_shared<Material>(shaders::kParticlesAdditive);
    material->SetColor("_TintColor", tint);
    return material;
}

ParticleSystem& OneShot(Node& node, float lifetime, int burst) {
    auto& particles = node.AddComponent<ParticleSystem>();
    particles.main.loop = false;
    particles.main.duration = 0.05f;
    particles.main.startLifetime = lifetime;
    particles.main.maxParticles = burst;
    particles.emission.rateOverTime = 0.0f;
    particles.emission.bursts = {{0.0f, burst}};
    return particles;
}

void BuildBaseExplosion(Template& tmpl) {
    Node& root = tmpl.Root();

    // A flash that snaps in and fades within a few frames.
    ParticleSystem& flash = OneShot(root, 0.12f, 1);
    flash.main.startSpeed = 0.0f;
    flash.main.startSize = 1.6f;
    flash.main.startColor = Color(1.0f, 0.9f, 0.65f, 1.0f);
    flash.shape.enabled = false;
    flash.overLifetime.endColor = Color(1.0f, 0.45f, 0.1f, 0.0f);
    flash.overLifetime.endSize = 0.6f;
    flash.material = Additive(Color(0.9f, 0.7f, 0.45f, 0.9f));

    // Sparks thrown out of the surface: the spawn rotation points +z into the planet, so they fly
    // along the child's +z, which faces out.
    Node& sparkNode = root.CreateChild("Sparks");
    sparkNode.localRotation = Euler(180.0f, 0.0f, 0.0f);
    ParticleSystem& sparks = OneShot(sparkNode, 0.3f, 5);
    sparks.main.startSpeed = 7.0f;
    sparks.main.startSize = 0.16f;
    sparks.main.startColor = Color(1.0f, 0.75f, 0.35f, 1.0f);
    sparks.main.gravityModifier = 0.2f;
    sparks.shape.shapeType = ParticleSystem::ShapeType::Cone;
    sparks.shape.angle = 55.0f;
    sparks.shape.radius = 0.1f;
    sparks.overLifetime.endColor = Color(1.0f, 0.25f, 0.05f, 0.0f);
    sparks.overLifetime.endSize = 0.4f;
    sparks.material = Additive(Color(0.9f, 0.6f, 0.35f, 0.9f));

    auto& lifetime = root.AddComponent<AutoDeSpawn>();
    lifetime.timeDelay = kLifetimeSeconds;
}

}  // namespace

void RegisterBaseExplosion(ResourceRegistry& resources) {
    resources.RegisterTemplate("Effects/base explosion", BuildBaseExplosion);
}

}  // namespace wb
