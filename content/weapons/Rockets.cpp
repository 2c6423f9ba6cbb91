/*
 * Builds the templates of the small and the big rocket, both with the nose along +z. They share
 * the fin and exhaust helpers but move differently: the small one is kinematic and driven by
 * tweens, the big one is a dynamic body. Each builder sets up physics, then the controller with
 * its blast figures and explosion template, then the meshes, exhaust and sound. The explosion
 * templates are loaded while a rocket is being built, so they must be registered before a rocket
 * is first loaded.
 */
#include <array>

#include "content/scenes/GameLayers.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/WeaponLook.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/util/AutoDeSpawn.h"
#include "game/weapons/BigRocketController.h"
#include "game/weapons/RocketController.h"

namespace wb {

namespace {

using namespace weaponlook;
using weaponmesh::MeshBuilder;
using weaponmesh::Place;

const Color kWhite{0.9f, 0.9f, 0.88f, 1.0f};
const Color kRed{0.82f, 0.12f, 0.08f, 1.0f};
const Color kGunmetal{0.22f, 0.23f, 0.26f, 1.0f};
const Color kOlive{0.34f, 0.38f, 0.3f, 1.0f};
const Color kYellow{0.95f, 0.75f, 0.1f, 1.0f};
const Color kBlack{0.08f, 0.08f, 0.09f, 1.0f};

/// `count` fins of `outline` (x: out from the axis, y: along it) around the z axis.
void Fins(MeshBuilder& mesh, std::span<const Vec2> outline, int count, float thickness, Color color,
          float turn = 0.0f) {
    // Four fins with a turn of 45 stand at 45, 135, 225 and 315 degrees. The right-hand rotation
    // applies first and lays the outline's y along +z; the left-hand one then swings the fin about
    // the rocket's axis.
    for (int i = 0; i < count; ++i) {
        // The outline's y runs along the rocket; its thickness goes around it.
        mesh.SetTransform(
            Place(Vec3(0.0f),
                  AngleAxis(turn + 360.0f * static_cast<float>(i) / static_cast<float>(count), kForward) *
                      AngleAxis(90.0f, kRight)));
        mesh.Extrude(outline, thickness, color);
    }
    // Without this, whatever is added to the mesh next would be placed like the last fin.
    mesh.ResetTransform();
}

/// The engine's glow and flame behind the tail at `z`, pointing back along -z.
Node& AddExhaust(Node& root, float z, float size, Color flame, float trailSeconds, float trailWidth) {
    Node& exhaust = root.CreateChild("Exhaust");
    exhaust.localPosition = Vec3(0.0f, 0.0f, z);
    // Turned about, so the flame's cone blows out of the tail.
    exhaust.localRotation = Euler(0.0f, 180.0f, 0.0f);
    // The trail starts near white and ends in a redder, fully transparent flame colour: the small
    // rocket's (1, 0.55, 0.15) becomes (1, 0.275, 0.045) with alpha 0.
    AddTrail(exhaust, trailSeconds, trailWidth, Color(1.0f, 0.95f, 0.75f, 1.0f),
             Color(flame.x, flame.y * 0.5f, flame.z * 0.3f, 0.0f));
    ParticleSystem& fire =
        Stream(exhaust, 70.0f, 0.14f, 3.0f, size, Color(1.0f, 0.9f, 0.6f, 1.0f),
               Color(flame.x, flame.y * 0.4f, 0.0f, 0.0f), 0.3f, Additive(Color(0.55f, 0.5f, 0.45f, 1.0f)));
    fire.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    fire.settings.shape.angle = 8.0f;
    // The mouth of the flame follows its size: 0.048 for the small rocket, 0.11 for the big one.
    fire.settings.shape.radius = size * 0.2f;
    return exhaust;
}

void BuildSmallRocket(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    // Moved by tweens: a kinematic body reports what it flies into.
    root.AddComponent<Rigidbody>().settings.isKinematic = true;
    auto& collider = root.AddComponent<CapsuleCollider>();
    // Direction 2 is the z axis, along which the rocket is modelled. The capsule covers the body
    // but not the fins, which reach 0.24 out against its radius of 0.12.
    collider.settings.direction = 2;
    collider.settings.radius = 0.12f;
    collider.settings.height = 0.9f;

    auto& rocket = root.AddComponent<RocketController>();
    rocket.speed = 13.0f;
    rocket.power = 14;
    rocket.radiusHole = 0.75f;
    rocket.radiusSurface = 1.05f;
    rocket.explosionPrefab = resources.LoadTemplate("Effects/Rocket explosion");

    // White body, red nose and fins, a dark nozzle: a toy rocket, nose along +z.
    MeshBuilder body;
    // Each section begins where the one before ends: nozzle -0.47 to -0.38, body to 0.05, red band
    // to 0.12, body to 0.22, then the nose to 0.47. Changing one length means moving all that
    // follows.
    body.Frustum(Vec3(0.0f, 0.0f, -0.47f), 0.09f, 0.065f, 0.085f, 10, kGunmetal);
    body.Frustum(Vec3(0.0f, 0.0f, -0.38f), 0.43f, 0.09f, 0.09f, 10, kWhite);
    body.Frustum(Vec3(0.0f, 0.0f, 0.05f), 0.07f, 0.093f, 0.093f, 10, kRed, false);
    body.Frustum(Vec3(0.0f, 0.0f, 0.12f), 0.1f, 0.09f, 0.09f, 10, kWhite, false);
    // Pairs of radius and z. The first radius matches the body's 0.09, and the last is 0 so that
    // the nose closes in a point.
    const std::array<Vec2, 5> nose{
        {{0.09f, 0.22f}, {0.085f, 0.29f}, {0.068f, 0.36f}, {0.04f, 0.42f}, {0.0f, 0.47f}}};
    body.Lathe(nose, 10, kRed);
    // The root edge at 0.08 lies inside the body's 0.09 radius, so the fins join it without a gap.
    const std::array<Vec2, 4> fin{{{0.08f, -0.4f}, {0.24f, -0.48f}, {0.24f, -0.36f}, {0.08f, -0.16f}}};
    Fins(body, fin, 4, 0.025f, kRed, 45.0f);
    AddMesh(root, "Body", body.Build("Smallrocket"), Metal(0.5f));

    MeshBuilder glow;
    // A flattened ball, 0.055 wide in a nozzle mouth of 0.065, showing slightly behind the
    // nozzle's end at -0.47.
    glow.Sphere(Vec3(0.0f, 0.0f, -0.48f), Vec3(0.055f, 0.055f, 0.03f), 8, 4, Color(1.0f));
    AddMesh(root, "NozzleGlow", glow.Build("Smallrocket glow"), Glow(Color(1.0f, 0.7f, 0.25f, 1.0f), 2.0f));
    AddExhaust(root, -0.5f, 0.24f, Color(1.0f, 0.55f, 0.15f, 1.0f), 0.35f, 0.16f);
    AddSound(root, resources, "Sounds/rocket_launch", 0.3f);
}

void BuildBigRocket(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    auto& body = root.AddComponent<Rigidbody>();
    body.settings.mass = 4.0f;
    // With no angular drag, physics doesn't damp whatever spin the rocket has.
    body.settings.angularDrag = 0.0f;
    auto& collider = root.AddComponent<CapsuleCollider>();
    collider.settings.direction = 2;
    collider.settings.radius = 0.26f;
    collider.settings.height = 2.0f;

    auto& rocket = root.AddComponent<BigRocketController>();
    rocket.power = 32;
    rocket.radiusHole = 1.65f;
    rocket.radiusSurface = 2.3f;
    rocket.prefabExplosion = resources.LoadTemplate("Effects/Big explosion");

    // An olive missile with a black warhead, yellow hazard bands and big swept fins.
    MeshBuilder hull;
    // The nozzle ends at -0.89, a little inside the tube that starts at -0.9. The tube runs to
    // 0.35, where the nose takes over at the same radius of 0.22.
    hull.Frustum(Vec3(0.0f, 0.0f, -1.05f), 0.16f, 0.15f, 0.2f, 12, kGunmetal);
    hull.Frustum(Vec3(0.0f, 0.0f, -0.9f), 1.25f, 0.22f, 0.22f, 12, kOlive);
    // The bands are 0.005 wider than the tube, so that they lie over its surface instead of
    // coinciding with it.
    hull.Frustum(Vec3(0.0f, 0.0f, -0.55f), 0.1f, 0.225f, 0.225f, 12, kYellow, false);
    hull.Frustum(Vec3(0.0f, 0.0f, 0.2f), 0.1f, 0.225f, 0.225f, 12, kYellow, false);
    const std::array<Vec2, 6> nose{
        {{0.22f, 0.35f}, {0.21f, 0.5f}, {0.18f, 0.65f}, {0.13f, 0.8f}, {0.06f, 0.93f}, {0.0f, 1.0f}}};
    hull.Lathe(nose, 12, kBlack);
    const std::array<Vec2, 4> fin{{{0.2f, -0.95f}, {0.55f, -1.1f}, {0.55f, -0.9f}, {0.2f, -0.45f}}};
    Fins(hull, fin, 4, 0.04f, kOlive);
    const std::array<Vec2, 4> canard{{{0.2f, 0.05f}, {0.34f, 0.0f}, {0.34f, 0.08f}, {0.2f, 0.22f}}};
    Fins(hull, canard, 4, 0.03f, kBlack);
    AddMesh(root, "Body", hull.Build("Bigrocket"), Metal(0.35f));

    MeshBuilder glow;
    glow.Sphere(Vec3(0.0f, 0.0f, -1.06f), Vec3(0.14f, 0.14f, 0.05f), 10, 4, Color(1.0f));
    // The hazard lamps along the body glow with the engine.
    for (int i = 0; i < 4; ++i) {
        // The angles are 45 degrees plus quarter turns, which puts the lamps midway between the
        // fins and canards at 0, 90, 180 and 270. The first lands at about (0.156, 0.156, 0.27),
        // on the front hazard band that spans z 0.2 to 0.3.
        const Vec2 p(std::cos(0.7854f + 1.5708f * static_cast<float>(i)),
                     std::sin(0.7854f + 1.5708f * static_cast<float>(i)));
        glow.Sphere(Vec3(p * 0.22f, 0.27f), Vec3(0.035f), 6, 4, Color(1.0f));
    }
    AddMesh(root, "EngineGlow", glow.Build("Bigrocket glow"), Glow(Color(1.0f, 0.6f, 0.2f, 1.0f), 2.2f));
    Node& exhaust = AddExhaust(root, -1.1f, 0.55f, Color(1.0f, 0.5f, 0.12f, 1.0f), 0.6f, 0.42f);
    // Smoke left hanging behind.
    Node& smoke = exhaust.CreateChild("Smoke");
    ParticleSystem& puffs = Stream(smoke, 26.0f, 1.1f, 0.6f, 0.45f, Color(0.55f, 0.53f, 0.5f, 0.35f),
                                   Color(0.2f, 0.2f, 0.2f, 0.0f), 3.0f, Smoke(Color(0.5f)));
    puffs.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    puffs.settings.shape.angle = 12.0f;
    puffs.settings.shape.radius = 0.1f;
    AddSound(root, resources, "Sounds/rocket_launch", 0.9f);
    // One that finds nothing to strike (through a tunnel that pierced the planet) is gone well after.
    root.AddComponent<AutoDeSpawn>().timeDelay = 12.0f;
}

}  // namespace

// The builders keep a reference to the registry and use it when they run, so the registry must
// still be alive at that time.
void RegisterRockets(ResourceRegistry& resources) {
    resources.RegisterTemplate("Weapons/Smallrocket",
                               [&resources](Template& t) { BuildSmallRocket(t, resources); });
    resources.RegisterTemplate("Weapons/Bigrocket",
                               [&resources](Template& t) { BuildBigRocket(t, resources); });
}

}  // namespace wb
