/*
 * Builds two ship templates, each a root with a controller, a model, a sound and a beam that
 * starts inactive. Both builders share AddBeam and differ in the BeamLook they pass; the second
 * also gets a trail and a charge effect driven by ChargeGlow. Positions along z are matched by
 * hand to the meshes from LaserShipMeshes, so a change to a hull profile means checking the
 * offsets here.
 */
#include "content/weapons/LaserShips.h"

#include "content/scenes/GameLayers.h"
#include "content/weapons/BeamFlicker.h"
#include "content/weapons/ChargeGlow.h"
#include "content/weapons/LaserShipMeshes.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/WeaponLook.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/LaserShip1Controller.h"
#include "game/weapons/ShipLaser2.h"

namespace wb {

namespace {

using namespace weaponlook;

// One accent per ship, shared by its lights and its beam so that they match.
const Color kMagenta{1.0f, 0.18f, 0.72f, 1.0f};
const Color kCyan{0.2f, 0.85f, 1.0f, 1.0f};

/// How a beam looks: a wide coloured glow round a white-hot core, and sparks where it burns.
struct BeamLook {
    // Only the rgb counts; each use in AddBeam sets its own alpha.
    Color glow;
    Color core;
    // Also sizes the splash on the ground, at 2.2 times this.
    float glowWidth;
    float coreWidth;
    // Also the radius of the cone the sparks leave from.
    float sparkSize;
    float sparkRate;
};

/// A beam under `ship` at `z` along its nose, hidden until the ship fires: a LaserController over two
/// additive lines and an end effect.
Node& AddBeam(Node& ship, float z, const BeamLook& look) {
    Node& beam = ship.CreateChild("Laser");
    beam.localPosition = Vec3(0.0f, 0.0f, z);
    auto& laser = beam.AddComponent<LaserController>();
    // The ship's nose already points along the ray.
    laser.isLookTotarget = false;
    AddBeamLine(beam, laser, "Glow", look.glowWidth, look.glowWidth * 0.85f, Color(Vec3(look.glow), 0.75f),
                Color(Vec3(look.glow), 0.95f));
    AddBeamLine(beam, laser, "Core", look.coreWidth, look.coreWidth * 0.85f, look.core, Color(1.0f));
    // Sits on the beam's node because it finds the lines by searching below itself, so both Glow
    // and Core flicker with it.
    beam.AddComponent<BeamFlicker>();

    Node& end = beam.CreateChild("EndLaser");
    // The beam runs along +z; the sparks spray back out of the burn.
    end.localRotation = Euler(180.0f, 0.0f, 0.0f);
    // The controller gets the end node by reference; sparks and splash hang below that node and so
    // move with it.
    laser.endLaser = end.Ref();
    ParticleSystem& sparks =
        Stream(end, look.sparkRate, 0.4f, 5.5f, look.sparkSize, Color(1.0f), Color(Vec3(look.glow), 0.0f),
               0.4f, Additive(Color(0.6f, 0.55f, 0.6f, 0.9f)));
    sparks.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    sparks.settings.shape.angle = 55.0f;
    sparks.settings.shape.radius = look.sparkSize;
    // A soft bloom of light where the beam meets the ground.
    Node& splash = end.CreateChild("Splash");
    // Sized from the glow so that the bloom outgrows the beam: a glowWidth of 0.85 gives 1.87, and
    // 1.6 gives 3.52.
    ParticleSystem& glow =
        Stream(splash, 30.0f, 0.25f, 0.0f, look.glowWidth * 2.2f, Color(Vec3(look.glow), 0.8f),
               Color(Vec3(look.glow), 0.0f), 1.4f, Additive(Color(0.5f)));
    glow.settings.shape.enabled = false;

    beam.SetActive(false);
    return beam;
}

void BuildLaserShip(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    root.AddComponent<LaserShip1Controller>();

    Node& model = root.CreateChild("model");
    AddMesh(model, "Hull", lasershipmesh::MakeSaucerHull(), Metal(0.6f));
    AddMesh(model, "Lights", lasershipmesh::MakeSaucerLights(), Glow(kMagenta, 2.4f));

    // 0.33 starts the beam at the emitter's lens, which MakeSaucerLights centres at z 0.32.
    AddBeam(root, 0.33f,
            {.glow = kMagenta,
             .core = Color(1.0f, 0.92f, 0.97f, 1.0f),
             .glowWidth = 0.85f,
             .coreWidth = 0.2f,
             .sparkSize = 0.18f,
             .sparkRate = 90.0f});
    AddSound(root, resources, "Sounds/shield_hum", 0.5f);
}

void BuildBeamShip(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    auto& ship = root.AddComponent<ShipLaser2>();
    ship.speed = 11.0f;
    ship.timeConvergent = 1.6f;
    ship.radiusHole = 1.7f;
    ship.radiusSurface = 2.5f;
    ship.rotateSpeed = 240.0f;
    // This path is registered by RegisterWeaponEffects, so the two strings must stay the same.
    ship.shockwaveEffect = resources.LoadTemplate("Effects/Shockwave");

    // Hull and lights share a node of their own beside the beam, engine and charge, so turning the
    // model leaves those where they are.
    Node& model = root.CreateChild("model");
    AddMesh(model, "Hull", lasershipmesh::MakeBeamShipHull(), Metal(0.5f));
    AddMesh(model, "Lights", lasershipmesh::MakeBeamShipLights(), Glow(kCyan, 2.6f));
    Node& engine = root.CreateChild("Engine");
    // Just behind the tail, whose profile ends at z -0.99.
    engine.localPosition = Vec3(0.0f, 0.0f, -1.0f);
    AddTrail(engine, 0.5f, 0.28f, Color(0.85f, 0.97f, 1.0f, 1.0f), Color(Vec3(kCyan), 0.0f));

    // Just past the muzzle, whose profile ends at z 0.86.
    AddBeam(root, 0.88f,
            {.glow = kCyan,
             .core = Color(0.9f, 0.98f, 1.0f, 1.0f),
             .glowWidth = 1.6f,
             .coreWidth = 0.5f,
             .sparkSize = 0.3f,
             .sparkRate = 140.0f});

    // The charge gathers in front of the muzzle: rings closing onto a swelling core.
    Node& charge = root.CreateChild("EffectConvergent");
    charge.localPosition = Vec3(0.0f, 0.0f, 1.15f);
    auto& gather = charge.AddComponent<ChargeGlow>();
    // A copy taken once while building, so timeConvergent has to be set above; changing the ship's
    // value later does not reach the glow.
    gather.settings.seconds = ship.timeConvergent;
    gather.settings.coreSize = 0.7f;
    gather.settings.ringRadius = 1.8f;
    gather.settings.ringSeconds = 0.55f;
    // ChargeGlow::Awake picks its children by the exact names "Core" and "Ring"; a renamed one
    // would stay unanimated, as "Motes" does on purpose.
    AddMesh(charge, "Core", weaponmesh::MakeSmoothSphere(1.0f, 20, 12),
            AdditiveSolid(Color(0.3f, 0.75f, 0.9f, 0.9f)));
    // ChargeGlow spaces the rings by their number: three over 0.55 seconds means one lands about
    // every 0.18 seconds.
    for (int i = 0; i < 3; ++i) {
        AddMesh(charge, "Ring", weaponmesh::MakeRing(0.82f, 1.0f, 48),
                Additive(Color(0.35f, 0.8f, 1.0f, 0.9f)));
    }
    Node& motes = charge.CreateChild("Motes");
    ParticleSystem& dust = Stream(motes, 40.0f, 0.4f, 0.6f, 0.2f, Color(0.8f, 0.97f, 1.0f, 1.0f),
                                  Color(Vec3(kCyan), 0.0f), 0.2f, Additive(Color(0.55f)));
    dust.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    dust.settings.shape.radius = 0.5f;
    // Each activation starts the charge from nothing, since ChargeGlow::OnEnable resets its clock.
    charge.SetActive(false);

    AddSound(root, resources, "Sounds/rocket_launch", 0.4f);
}

}  // namespace

// The builders keep a reference to the registry for loading sounds and effects, so it must outlive
// them.
void RegisterLaserShips(ResourceRegistry& resources) {
    resources.RegisterTemplate("Weapons/Lasership1",
                               [&resources](Template& t) { BuildLaserShip(t, resources); });
    resources.RegisterTemplate("Weapons/Lasership2",
                               [&resources](Template& t) { BuildBeamShip(t, resources); });
}

}  // namespace wb
