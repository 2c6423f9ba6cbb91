/*
 * Builds the templates of the warship and of the shell it fires. The ship is a dynamic body with a
 * following and a firing behaviour; the shell is a small trigger that does its damage through
 * BaseBullet. Building the ship loads the shell template, which in turn loads the shell explosion,
 * so all of these have to be registered before a ship is first loaded. Ship and shell sit on
 * separate layers that ignore each other, so shells don't hit the ship that fires them.
 */
#include <array>

#include "content/scenes/GameLayers.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/WeaponLook.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/util/AutoDeSpawn.h"
#include "game/weapons/BaseBullet.h"
#include "game/weapons/MissileFollow.h"
#include "game/weapons/Warship1Controller.h"

namespace wb {

namespace {

using namespace weaponlook;
using weaponmesh::MeshBuilder;
using weaponmesh::Place;

const Color kHull{0.34f, 0.36f, 0.41f, 1.0f};
const Color kDeck{0.5f, 0.52f, 0.57f, 1.0f};
const Color kStripe{0.7f, 0.16f, 0.1f, 1.0f};
const Color kDark{0.14f, 0.15f, 0.17f, 1.0f};
const Color kEngine{0.35f, 0.65f, 1.0f, 1.0f};
const Color kShellGlow{1.0f, 0.6f, 0.2f, 1.0f};

// The shell template's path: registered beside the ship, held by the ship's template.
constexpr const char* kShellPath = "Weapons/Warship1 shell";

/// A slab lying flat (its outline in x-z, `height` thick along y) at `y`.
void Deck(MeshBuilder& mesh, std::span<const Vec2> outline, float y, float height, Color color) {
    // The outline's y runs along the ship (+z); its thickness stands up.
    mesh.SetTransform(Place(Vec3(0.0f, y, 0.0f), AngleAxis(90.0f, kRight)));
    // The quarter turn about x takes the outline's y to +z, so a point (0, 1.2) becomes the nose
    // at z = 1.2.
    mesh.Extrude(outline, height, color);
    // Boxes and frustums are added to the same builder after the decks and need plain ship
    // coordinates.
    mesh.ResetTransform();
}

void BuildShell(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerShell);
    root.AddComponent<Rigidbody>();
    auto& trigger = root.AddComponent<SphereCollider>();
    trigger.settings.radius = 0.14f;
    // A trigger reports what it overlaps without pushing it, so a hit gives the target no shove.
    trigger.settings.isTrigger = true;
    auto& bullet = root.AddComponent<BaseBullet>();
    bullet.speed = 24.0f;
    bullet.power = 1;
    bullet.radiusHole = 0.6f;
    bullet.radiusSurface = 0.85f;
    bullet.explosionEffect = resources.LoadTemplate("Effects/Shell explosion");

    MeshBuilder slug;
    // Stretched along z, the direction of flight. The trigger around it is a sphere of 0.14, wider
    // than the slug's 0.07 but shorter than its reach of 0.2.
    slug.Sphere(Vec3(0.0f), Vec3(0.07f, 0.07f, 0.2f), 8, 6, Color(1.0f));
    AddMesh(root, "Slug", slug.Build("Warship1 shell"), Glow(kShellGlow, 2.6f));
    AddTrail(root, 0.12f, 0.12f, Color(1.0f, 0.9f, 0.6f, 1.0f), Color(1.0f, 0.4f, 0.1f, 0.0f));
    AddSound(root, resources, "Sounds/cannon_shot", 0.35f);
    // A shell that meets nothing is gone once it is well past the planet.
    root.AddComponent<AutoDeSpawn>().timeDelay = 2.5f;
}

void BuildWarship(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    auto& body = root.AddComponent<Rigidbody>();
    body.settings.mass = 20.0f;
    body.settings.angularDrag = 0.0f;
    // One sphere stands in for the whole hull. The nose at z 1.2 and the wing tips at x 0.78 stick
    // out of it and can pass into things before the ship makes contact.
    root.AddComponent<SphereCollider>().settings.radius = 0.6f;
    root.AddComponent<MissileFollow>().speed = 7.0f;
    auto& ship = root.AddComponent<Warship1Controller>();
    ship.fireRate = 0.32f;
    // Loading here builds the shell template if it hasn't been built yet.
    ship.bulletPrefab = resources.LoadTemplate(kShellPath);

    // A gunmetal wedge, nose along +z: a lighter upper deck, a bridge, twin cannons and three engines.
    MeshBuilder hull;
    // The outline starts at the nose, goes down the +x side, across the tail and back up the -x
    // side. The two halves mirror each other, so a point moved on one side needs its twin moved as
    // well.
    const std::array<Vec2, 11> keel{{{0.0f, 1.2f},
                                     {0.3f, 0.6f},
                                     {0.42f, -0.15f},
                                     {0.78f, -0.62f},
                                     {0.62f, -0.92f},
                                     {0.22f, -0.82f},
                                     {-0.22f, -0.82f},
                                     {-0.62f, -0.92f},
                                     {-0.78f, -0.62f},
                                     {-0.42f, -0.15f},
                                     {-0.3f, 0.6f}}};
    Deck(hull, keel, 0.0f, 0.2f, kHull);
    const std::array<Vec2, 7> deck{{{0.0f, 0.85f},
                                    {0.2f, 0.35f},
                                    {0.28f, -0.3f},
                                    {0.18f, -0.75f},
                                    {-0.18f, -0.75f},
                                    {-0.28f, -0.3f},
                                    {-0.2f, 0.35f}}};
    Deck(hull, deck, 0.14f, 0.1f, kDeck);
    // Red stripes along the wing edges.
    const std::array<Vec2, 4> stripe{{{0.44f, -0.2f}, {0.74f, -0.6f}, {0.68f, -0.7f}, {0.4f, -0.32f}}};
    Deck(hull, stripe, 0.03f, 0.16f, kStripe);
    std::array<Vec2, 4> mirrored{};
    for (size_t i = 0; i < stripe.size(); ++i) {
        mirrored[i] = Vec2(-stripe[i].x, stripe[i].y);
    }
    Deck(hull, mirrored, 0.03f, 0.16f, kStripe);
    hull.Box(Vec3(0.0f, 0.3f, -0.38f), Vec3(0.24f, 0.2f, 0.34f), kDeck);
    hull.Box(Vec3(0.0f, 0.43f, -0.34f), Vec3(0.3f, 0.05f, 0.12f), kDark);
    for (const float x : {-0.2f, 0.2f}) {
        hull.Box(Vec3(x, 0.23f, 0.25f), Vec3(0.16f, 0.1f, 0.22f), kDark);
        // The barrels run from z 0.3 to 0.92 and taper towards the muzzle. The fire points further
        // down share their x and y and have to move with them.
        hull.Frustum(Vec3(x, 0.23f, 0.3f), 0.62f, 0.045f, 0.038f, 8, kDark);
    }
    for (const float x : {-0.36f, 0.0f, 0.36f}) {
        // The nozzles open backwards, 0.12 wide at z -1.0 and narrowing to 0.09 at -0.8. The glows
        // and trails below repeat the same three x positions.
        hull.Frustum(Vec3(x, 0.02f, -1.0f), 0.2f, 0.12f, 0.09f, 10, kDark);
    }
    AddMesh(root, "Hull", hull.Build("Warship1"), Metal(0.55f));

    MeshBuilder glow;
    for (const float x : {-0.36f, 0.0f, 0.36f}) {
        // A radius of 0.1 fits the glow into the nozzle's mouth of 0.12, leaving a dark rim around
        // it.
        glow.Sphere(Vec3(x, 0.02f, -1.0f), Vec3(0.1f, 0.1f, 0.04f), 10, 4, Color(1.0f));
    }
    AddMesh(root, "EngineGlow", glow.Build("Warship1 glow"), Glow(kEngine, 2.4f));
    for (const float x : {-0.36f, 0.0f, 0.36f}) {
        Node& engine = root.CreateChild("Engine");
        // Every engine gets a node of its own, set 0.05 behind its nozzle, so the ship draws three
        // separate trails and they fan out when it turns.
        engine.localPosition = Vec3(x, 0.02f, -1.05f);
        AddTrail(engine, 0.45f, 0.16f, Color(0.8f, 0.92f, 1.0f, 1.0f), Color(0.2f, 0.4f, 1.0f, 0.0f));
    }

    // The shells leave from the muzzles, along the ship's heading.
    Node& firePoints = root.CreateChild("firepoints");
    for (const float x : {-0.2f, 0.2f}) {
        // At z 0.98 a shell starts 0.06 ahead of the barrel's end at 0.92. The points have no
        // rotation of their own, so they face the way the ship does.
        firePoints.CreateChild("firepoint").localPosition = Vec3(x, 0.23f, 0.98f);
    }
    AddSound(root, resources, "Sounds/rocket_launch", 0.5f);
}

}  // namespace

// Both builders hold a reference to the registry, which must outlive them. The shared path
// constant keeps the name registered here and the one the ship loads the same.
void RegisterWarship(ResourceRegistry& resources) {
    resources.RegisterTemplate(kShellPath, [&resources](Template& t) { BuildShell(t, resources); });
    resources.RegisterTemplate("Weapons/Warship1", [&resources](Template& t) { BuildWarship(t, resources); });
}

}  // namespace wb
