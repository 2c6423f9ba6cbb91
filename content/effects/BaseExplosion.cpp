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
    particles.settings.main.loop = false;
    particles.settings.main.duration = 0.05f;
    particles.settings.main.startLifetime = lifetime;
    particles.settings.main.maxParticles = burst;
    particles.settings.emission.rateOverTime = 0.0f;
    particles.settings.emission.bursts = {{0.0f, burst}};
    return particles;
}

void BuildBaseExplosion(Template& tmpl) {
    Node& root = tmpl.Root();

    // A flash that snaps in and fades within a few frames.
    ParticleSystem& flash = OneShot(root, 0.12f, 1);
    flash.settings.main.startSpeed = 0.0f;
    flash.settings.main.startSize = 1.6f;
    flash.settings.main.startColor = Color(1.0f, 0.9f, 0.65f, 1.0f);
    flash.settings.shape.enabled = false;
    flash.settings.overLifetime.endColor = Color(1.0f, 0.45f, 0.1f, 0.0f);
    flash.settings.overLifetime.endSize = 0.6f;
    flash.settings.material = Additive(Color(0.9f, 0.7f, 0.45f, 0.9f));

    // Sparks thrown out of the surface: the spawn rotation points +z into the planet, so they fly
    // along the child's +z, which faces out.
    Node& sparkNode = root.CreateChild("Sparks");
    sparkNode.localRotation = Euler(180.0f, 0.0f, 0.0f);
    ParticleSystem& sparks = OneShot(sparkNode, 0.3f, 5);
    sparks.settings.main.startSpeed = 7.0f;
    sparks.settings.main.startSize = 0.16f;
    sparks.settings.main.startColor = Color(1.0f, 0.75f, 0.35f, 1.0f);
    sparks.settings.main.gravityModifier = 0.2f;
    sparks.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    sparks.settings.shape.angle = 55.0f;
    sparks.settings.shape.radius = 0.1f;
    sparks.settings.overLifetime.endColor = Color(1.0f, 0.25f, 0.05f, 0.0f);
    sparks.settings.overLifetime.endSize = 0.4f;
    sparks.settings.material = Additive(Color(0.9f, 0.6f, 0.35f, 0.9f));

    auto& lifetime = root.AddComponent<AutoDeSpawn>();
    lifetime.timeDelay = kLifetimeSeconds;
}

}  // namespace

void RegisterBaseExplosion(ResourceRegistry& resources) {
    resources.RegisterTemplate("Effects/base explosion", BuildBaseExplosion);
}

}  // namespace wb
