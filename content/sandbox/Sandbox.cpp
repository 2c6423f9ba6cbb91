/*
 * Builds the developer sandbox in code: sky, sun, planet, effect systems, laser lines, two
 * templates and the camera. Nothing here runs per frame; the builder configures nodes and hands
 * references to the SandboxController on the camera, which carves the planet and moves, starts and
 * stops the effects in response to input. Debris and rocks exist as templates, copied into the
 * world while it runs. The camera comes last because its controller needs references to nodes
 * created before it.
 */
#include "content/sandbox/Sandbox.h"

#include "content/sandbox/Procedural.h"
#include "content/sandbox/SandboxController.h"
#include "content/sandbox/SandboxPlanet.h"
#include "content/sandbox/SandboxRock.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/util/AutoClearTrail.h"
#include "game/util/MyParticle.h"
#include "game/util/MySpawnParticle.h"

namespace wb {
namespace {

// Makes a new material on every call, so two effects on the same shader can differ in tint without
// changing each other.
MaterialPtr ParticleMaterial(std::string_view shader, Color tint) {
    auto material = std::make_shared<Material>(shader);
    material->SetColor("_TintColor", tint);
    return material;
}

void BuildScene(World& world, const SandboxOptions& options) {
    auto sky = std::make_shared<Material>(shaders::kSkyNebula);
    sky->SetColor("_Color", Color(0.35f, 0.12f, 0.55f, 1.0f));
    sky->SetColor("_TintColor", Color(0.08f, 0.35f, 0.6f, 1.0f));
    sky->SetFloat("_Exposure", 1.0f);
    sky->SetFloat("_Seed", 3.0f);
    sky->SetFloat("_StarDensity", 1.0f);
    // These two live in RenderSettings, outside the world being built, so they are set again
    // whenever the scene is built.
    RenderSettings::skybox = sky;
    RenderSettings::ambientLight = Color(0.07f, 0.075f, 0.1f, 1.0f);

    Node& sun = world.CreateNode("Directional Light");
    sun.SetRotation(LookRotation(glm::normalize(Vec3(0.55f, -0.35f, 0.75f))));
    Light& light = sun.AddComponent<Light>();
    light.settings.color = Color(1.0f, 0.95f, 0.88f, 1.0f);
    light.settings.intensity = 1.35f;

    Node& planet = world.CreateNode("Planet");
    auto& body = planet.AddComponent<sandbox::SandboxPlanet>();
    // SandboxPlanet reads these in Awake, where it builds the voxel body and paints the skin;
    // changing them later resizes neither.
    body.settings.voxelDepth = options.voxelDepth;
    body.settings.skinWidth = options.skinWidth;

    // Explosion effects: additive fire and alpha smoke, emitted in bursts where a click lands.
    Node& fire = world.CreateNode("Fire");
    auto& fireSystem = fire.AddComponent<ParticleSystem>();
    // The controller fires this system with Emit(120) on each crater, so it must not start by
    // itself.
    fireSystem.settings.main.playOnAwake = false;
    fireSystem.settings.main.startLifetime = 0.7f;
    fireSystem.settings.main.startSpeed = 2.2f;
    fireSystem.settings.main.startSize = 0.9f;
    fireSystem.settings.main.startColor = Color(1.0f, 0.6f, 0.2f, 1.0f);
    // Room for overlapping bursts: 16 craters within one 0.7 second lifetime need 16 x 120 = 1920
    // places.
    fireSystem.settings.main.maxParticles = 2000;
    fireSystem.settings.shape.shapeType = ParticleSystem::ShapeType::Hemisphere;
    fireSystem.settings.shape.radius = 0.6f;
    fireSystem.settings.overLifetime.endColor = Color(0.8f, 0.2f, 0.05f, 0.0f);
    fireSystem.settings.overLifetime.endSize = 1.8f;
    fireSystem.settings.material =
        ParticleMaterial(shaders::kParticlesAdditive, Color(0.7f, 0.45f, 0.25f, 0.6f));

    Node& smoke = world.CreateNode("Smoke");
    auto& smokeSystem = smoke.AddComponent<ParticleSystem>();
    smokeSystem.settings.main.playOnAwake = false;
    // Smoke outlasts the fire and drifts farther: 1.0 x 2.5 = 2.5 units by start speed alone,
    // against 2.2 x 0.7 = 1.54.
    smokeSystem.settings.main.startLifetime = 2.5f;
    smokeSystem.settings.main.startSpeed = 1.0f;
    smokeSystem.settings.main.startSize = 1.0f;
    smokeSystem.settings.main.startColor = Color(0.25f, 0.23f, 0.22f, 0.7f);
    smokeSystem.settings.shape.shapeType = ParticleSystem::ShapeType::Hemisphere;
    smokeSystem.settings.shape.radius = 0.8f;
    smokeSystem.settings.overLifetime.endColor = Color(0.5f, 0.5f, 0.5f, 0.0f);
    smokeSystem.settings.overLifetime.endSize = 2.6f;
    smokeSystem.settings.material = ParticleMaterial(shaders::kParticlesAlpha, Color(0.5f));

    // Debris: a burning chunk with a smoke plume and a glowing trail that drifts out of the crater and
    // returns itself to its pool when its plume's lifetime is over.
    auto debrisTemplate = std::make_shared<Template>("Debris");
    Node& chunk = debrisTemplate->Root();
    auto& plume = chunk.AddComponent<ParticleSystem>();
    plume.settings.main.startLifetime = 0.8f;
    plume.settings.main.startSpeed = 0.3f;
    plume.settings.main.startSize = 0.35f;
    plume.settings.main.startColor = Color(1.0f, 0.55f, 0.2f, 0.9f);
    plume.settings.emission.rateOverTime = 40.0f;
    plume.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    plume.settings.shape.radius = 0.05f;
    plume.settings.overLifetime.endColor = Color(0.4f, 0.1f, 0.05f, 0.0f);
    plume.settings.overLifetime.endSize = 2.5f;
    plume.settings.material = ParticleMaterial(shaders::kParticlesAdditive, Color(0.6f, 0.45f, 0.3f, 0.5f));
    auto& streak = chunk.AddComponent<TrailRenderer>();
    // At the drift speeds of 5 to 9 set below, 0.35 seconds of trail is 1.75 to 3.15 units long.
    streak.settings.time = 0.35f;
    streak.settings.startWidth = 0.18f;
    streak.settings.endWidth = 0.0f;
    streak.settings.startColor = Color(1.0f, 0.7f, 0.3f, 1.0f);
    streak.settings.endColor = Color(1.0f, 0.2f, 0.05f, 0.0f);
    streak.settings.minVertexDistance = 0.05f;
    streak.settings.material = ParticleMaterial(shaders::kParticlesAdditive, Color(0.5f));
    chunk.AddComponent<AutoClearTrail>();
    auto& drift = chunk.AddComponent<MyParticle>();
    drift.minSpeed = 5.0f;
    drift.maxSpeed = 9.0f;

    // Needs no position here: on a click the controller moves it just above the crater, turns it
    // along the surface normal and calls Play on the spawner.
    Node& debrisEmitter = world.CreateNode("DebrisEmitter");
    debrisEmitter.CreateChild("SpawnPoint");
    auto& disc = debrisEmitter.AddComponent<ParticleSystem>();  // only its shape radius is used
    disc.settings.main.playOnAwake = false;
    disc.settings.emission.enabled = false;
    disc.settings.shape.radius = 0.7f;
    auto& spawner = debrisEmitter.AddComponent<MySpawnParticle>();
    spawner.particlePrefab = debrisTemplate;
    spawner.minEmision = 6;
    spawner.maxEmision = 10;

    Node& sparks = world.CreateNode("LaserSparks");
    auto& sparkSystem = sparks.AddComponent<ParticleSystem>();
    sparkSystem.settings.main.playOnAwake = false;
    sparkSystem.settings.main.startLifetime = 0.45f;
    sparkSystem.settings.main.startSpeed = 6.0f;
    sparkSystem.settings.main.startSize = 0.35f;
    sparkSystem.settings.main.gravityModifier = 0.0f;
    sparkSystem.settings.main.startColor = Color(1.0f, 0.8f, 0.4f, 1.0f);
    // Unlike the fire and smoke bursts, sparks stream for as long as the beam hits: the controller
    // calls Play and Stop, and about 160 x 0.45 = 72 particles are alive at once.
    sparkSystem.settings.emission.rateOverTime = 160.0f;
    sparkSystem.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    sparkSystem.settings.shape.angle = 50.0f;
    sparkSystem.settings.shape.radius = 0.2f;
    sparkSystem.settings.overLifetime.endColor = Color(1.0f, 0.3f, 0.05f, 0.0f);
    sparkSystem.settings.overLifetime.endSize = 0.3f;
    sparkSystem.settings.material =
        ParticleMaterial(shaders::kParticlesAdditive, Color(0.8f, 0.6f, 0.4f, 0.8f));

    // The laser: a wide orange glow and a thin white-hot core, both additive.
    auto beamMaterial = ParticleMaterial(shaders::kParticlesAdditive, Color(0.5f));
    Node& glow = world.CreateNode("LaserGlow");
    // No positions are set here, as UpdateLaser supplies them while firing. It passes the muzzle
    // first, so the start values belong to the muzzle and the glow narrows from 1.1 there to 0.9
    // at the rock.
    auto& glowLine = glow.AddComponent<LineRenderer>();
    glowLine.settings.material = beamMaterial;
    glowLine.settings.startWidth = 1.1f;
    glowLine.settings.endWidth = 0.9f;
    glowLine.settings.startColor = Color(1.0f, 0.25f, 0.05f, 0.8f);
    glowLine.settings.endColor = Color(1.0f, 0.35f, 0.1f, 1.0f);
    Node& core = world.CreateNode("LaserCore");
    auto& coreLine = core.AddComponent<LineRenderer>();
    // Shares the glow's material, so a change of tint affects both lines; widths and line colours
    // set them apart.
    coreLine.settings.material = beamMaterial;
    coreLine.settings.startWidth = 0.3f;
    coreLine.settings.endWidth = 0.25f;
    coreLine.settings.startColor = Color(1.0f, 0.9f, 0.7f, 1.0f);
    coreLine.settings.endColor = Color(1.0f, 1.0f, 0.9f, 1.0f);

    // A rock to throw: a grey ball that the planet pulls down.
    auto rockTemplate = std::make_shared<Template>("Rock");
    Node& rock = rockTemplate->Root();
    auto rockMaterial = std::make_shared<Material>(shaders::kStandard);
    rockMaterial->SetColor("_Color", Color(0.45f, 0.42f, 0.4f, 1.0f));
    rockMaterial->SetFloat("_Glossiness", 0.1f);
    rock.AddComponent<MeshFilter>(sandbox::MakeUvSphere(0.35f, 16, 8));
    rock.AddComponent<MeshRenderer>(rockMaterial);
    // Matches the mesh radius above; a different value would make the rock seem to float over the
    // ground or sink into it.
    rock.AddComponent<SphereCollider>().settings.radius = 0.35f;
    rock.AddComponent<Rigidbody>().settings.drag = 0.2f;
    // The planet reference stays empty in the template. ThrowRock fills it in on the copy, and
    // until then SandboxRock applies no pull.
    rock.AddComponent<sandbox::SandboxRock>();

    Node& cameraNode = world.CreateNode("Main Camera");
    cameraNode.tag = "MainCamera";
    auto& camera = cameraNode.AddComponent<Camera>();
    // Fits the planet at the controller's default distance: a radius of 8 seen from 41 away spans
    // about 11 degrees either side of the centre, within the 15 degree half angle.
    camera.settings.fieldOfView = 30.0f;
    camera.settings.nearClipPlane = 0.5f;
    camera.settings.farClipPlane = 500.0f;
    // It also sets the camera's position and rotation in Start, which is why none is given here.
    auto& controller = cameraNode.AddComponent<sandbox::SandboxController>();
    controller.settings.planet = planet.Ref();
    controller.settings.beamCore = core.Ref();
    controller.settings.beamGlow = glow.Ref();
    controller.settings.sparks = sparks.Ref();
    controller.settings.fire = fire.Ref();
    controller.settings.smoke = smoke.Ref();
    controller.settings.debris = debrisEmitter.Ref();
    controller.settings.rockPrefab = rockTemplate;
}

}  // namespace

void BuildSandbox(Engine& engine, SandboxOptions options) {
    // Captures the options by value because the world keeps this function and may run it after
    // BuildSandbox has returned. Registration comes first, since LoadScene is given just the name.
    engine.world.RegisterScene("Sandbox", [options](World& world) { BuildScene(world, options); });
    engine.world.LoadScene("Sandbox");
}

}  // namespace wb
