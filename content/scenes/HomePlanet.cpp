#include "content/scenes/HomePlanet.h"

#include <memory>

#include "content/planets/PlanetLook.h"
#include "content/scenes/GameLayers.h"
#include "content/weapons/WeaponLook.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/MaterialMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/weapons/LaserController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/HullRenderer.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb {

namespace {

// The body's hills stay under the skin, which sits at kSkinRadius x 5.51 around the centre slot.
constexpr float kRelief = 0.12f;
constexpr uint32_t kBodySeed = 7;
// Below the camera and in front of it: weapons and the beam come up from the bottom of the screen.
const Vec3 kLaunchPoint{0.0f, -3.5f, 5.0f};
// The sky the gameplay screen starts with.
constexpr size_t kStartSky = 2;

/// The voxel body under `planet`: "WorldGenerator_Planet" (volume, generator, collider) with its hull
/// "HullGenerator_Marching" below it, so that hiding the volume's node hides the hull too.
void AddBody(Node& planet, const PlanetMgr& manager, const HomePlanetSettings& settings) {
    Node& world = planet.CreateChild("WorldGenerator_Planet");
    world.layer = kLayerPlanet;
    // Centred under the centre slot's skin, which stands a little off the origin.
    world.localPosition = manager.posCenter;
    auto& volume = world.AddComponent<VoxelVolumeComponent>();
    volume.settings.volume.depth = settings.voxelDepth;
    volume.settings.generator.radius = planets::kBodyRadius;
    volume.settings.generator.reliefAmplitude = kRelief;
    volume.settings.generator.seed = kBodySeed;
    world.AddComponent<VoxelFieldCollider>().settings.volume = &volume;

    Node& hullNode = world.CreateChild("HullGenerator_Marching");
    auto& hull = hullNode.AddComponent<MarchingCubesHullComponent>();
    hull.settings.volume = &volume;
    hullNode.AddComponent<HullRenderer>().settings.hull = &hull;

    planets::AddFakeCore(planet.CreateChild("go_fake_core"));
}

/// The beam: a white-hot core inside an orange glow, both additive, and sparks where it burns.
Node& AddLaser(World& world) {
    Node& beam = world.CreateNode("Laser");
    auto& laser = beam.AddComponent<LaserController>();
    laser.isLookTotarget = true;

    weaponlook::AddBeamLine(beam, laser, "Glow", 1.0f, 0.8f, Color(1.0f, 0.25f, 0.05f, 0.8f),
                            Color(1.0f, 0.35f, 0.1f, 1.0f));
    weaponlook::AddBeamLine(beam, laser, "Core", 0.28f, 0.28f * 0.8f, Color(1.0f, 0.9f, 0.7f, 1.0f),
                            Color(1.0f, 1.0f, 0.92f, 1.0f));

    Node& end = beam.CreateChild("EndLaser");
    // The beam runs along +z; the sparks spray back out of the burn toward the camera.
    end.localRotation = Euler(180.0f, 0.0f, 0.0f);
    auto& sparks = end.AddComponent<ParticleSystem>();
    sparks.settings.main.startLifetime = 0.35f;
    sparks.settings.main.startSpeed = 6.0f;
    sparks.settings.main.startSize = 0.3f;
    sparks.settings.main.startColor = Color(1.0f, 0.8f, 0.4f, 1.0f);
    sparks.settings.main.maxParticles = 200;
    sparks.settings.emission.rateOverTime = 120.0f;
    sparks.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    sparks.settings.shape.angle = 50.0f;
    sparks.settings.shape.radius = 0.2f;
    sparks.settings.overLifetime.endColor = Color(1.0f, 0.3f, 0.05f, 0.0f);
    sparks.settings.overLifetime.endSize = 0.3f;
    sparks.settings.material = weaponlook::Additive(Color(0.8f, 0.6f, 0.4f, 0.8f));
    laser.endLaser = end.Ref();

    // Shown only while the laser is held on something.
    beam.SetActive(false);
    return beam;
}

/// The rig: yaw node, pitch node, the camera (whose first child is the launch point).
Camera& AddCameraRig(World& world, PlanetMgr& manager) {
    Node& rig = world.CreateNode("CameraRig");
    Node& pitch = rig.CreateChild("CameraPitch");
    Node& cameraNode = pitch.CreateChild("Main Camera");
    cameraNode.tag = "MainCamera";
    cameraNode.localPosition = Vec3(0.0f, -2.5f, -40.9f);
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.settings.fieldOfView = 50.0f;
    camera.settings.nearClipPlane = 0.5f;
    camera.settings.farClipPlane = 500.0f;
    cameraNode.CreateChild("PointSpawnWeapon").localPosition = kLaunchPoint;
    manager.trContainCam = rig.Ref();
    manager.maincam = &camera;
    return camera;
}

void SetStartSky() {
    // The holder's own sky, so that the scene and the gameplay screen's list share one material.
    const TemplatePtr holder = Resources::LoadTemplate("Manager/MaterialPrefab");
    const MaterialMgr* materials = holder ? holder->Root().GetComponent<MaterialMgr>() : nullptr;
    if (materials != nullptr && materials->mat_nebula_skies.size() > kStartSky) {
        RenderSettings::skybox = materials->mat_nebula_skies[kStartSky];
    }
    RenderSettings::ambientLight = Color(0.07f, 0.075f, 0.1f, 1.0f);
}

}  // namespace

void BuildHomePlanet(World& world, const HomePlanetSettings& settings) {
    // Lifecycle calls wait until the scene is built, so the manager wakes with every part in place.
    auto& manager = world.CreateNode("PlanetMgr").AddComponent<PlanetMgr>();

    Node& planet = world.CreateNode("Planet");
    manager.targetPlanet = planet.Ref();
    AddBody(planet, manager, settings);

    // At the world origin with no turn and unit scale: the slots are world and local positions alike.
    Node& surfaces = world.CreateNode("trContainSurface");
    planets::AddPlanetSurfaces(surfaces);
    manager.trContainSurface = surfaces.Ref();

    AddCameraRig(world, manager);
    manager.laserWeapon = AddLaser(world).GetComponent<LaserController>();

    Node& brushes = world.CreateNode("Brushes");
    auto& sphere = brushes.AddComponent<SphereBrushComponent>();
    auto& decal = brushes.AddComponent<DecalBrushComponent>();
    planets::StyleBrushes(sphere, decal);
    manager.sphereBrush = &sphere;
    manager.decalBrush = &decal;

    SetStartSky();
}

}  // namespace wb
