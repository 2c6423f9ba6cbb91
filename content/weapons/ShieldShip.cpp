#include <array>
#include <cmath>
#include <numbers>

#include "content/scenes/GameLayers.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/ShieldAndDragon.h"
#include "content/weapons/WeaponLook.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/core/Tags.h"
#include "game/weapons/ShipShieldController.h"

namespace wb {

namespace {

using namespace weaponlook;
using weaponmesh::MeshBuilder;
using weaponmesh::Place;

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

const Color kHullLight{0.78f, 0.8f, 0.84f, 1.0f};
const Color kHullDark{0.2f, 0.22f, 0.27f, 1.0f};
const Color kTrim{0.95f, 0.7f, 0.15f, 1.0f};
const Color kEnergy{0.35f, 0.85f, 1.0f, 1.0f};

// The shield: its radius, how far in front of the ship it floats (toward the planet), and the radius at
// which the drones ride its rim.
constexpr float kShieldRadius = 2.6f;
constexpr float kShieldAhead = 0.7f;
constexpr float kCornerRadius = 2.45f;

Vec2 OnCircle(float turns) {
    return {std::cos(kTau * turns), std::sin(kTau * turns)};
}

/// A disc of hexagonal cells in the x-z plane, bulging a little toward -y: faint cell faces inside
/// bright rims, for an additive shield (the vertex alpha scales the glow).
std::shared_ptr<Mesh> MakeHoneycomb(float radius, float cell) {
    MeshBuilder mesh;
    const float h = cell * std::sqrt(3.0f);
    const auto lift = [radius](Vec2 p) {
        const float r = glm::length(p) / radius;
        return Vec3(p.x, -0.35f * (1.0f - r * r), p.y);
    };
    const int n = static_cast<int>(radius / cell) + 2;
    for (int q = -n; q <= n; ++q) {
        for (int r = -n; r <= n; ++r) {
            // Axial hex coordinates, flat-topped cells.
            const Vec2 centre(cell * 1.5f * static_cast<float>(q),
                              h * (static_cast<float>(r) + 0.5f * static_cast<float>(q)));
            const float d = glm::length(centre);
            if (d + cell * 0.5f > radius) {
                continue;
            }
            // Brighter toward the rim, as a bubble of energy reads.
            const float edge = 0.55f + 0.45f * (d / radius);
            const Color face(1.0f, 1.0f, 1.0f, 0.1f * edge);
            const Color rim(1.0f, 1.0f, 1.0f, 0.62f * edge);
            std::array<Vec2, 6> outer{};
            std::array<Vec2, 6> inner{};
            for (int k = 0; k < 6; ++k) {
                const Vec2 dir = OnCircle(static_cast<float>(k) / 6.0f);
                outer[static_cast<size_t>(k)] = centre + dir * cell * 0.98f;
                inner[static_cast<size_t>(k)] = centre + dir * cell * 0.84f;
            }
            for (size_t k = 0; k < 6; ++k) {
                const size_t next = (k + 1) % 6;
                mesh.Triangle(lift(centre), lift(inner[k]), lift(inner[next]), face, kUp);
                mesh.Quad(lift(inner[k]), lift(outer[k]), lift(outer[next]), lift(inner[next]), rim, kUp);
            }
        }
    }
    // A bright ring closes the edge.
    constexpr int kRim = 48;
    for (int k = 0; k < kRim; ++k) {
        const Vec2 a = OnCircle(static_cast<float>(k) / kRim);
        const Vec2 b = OnCircle(static_cast<float>(k + 1) / kRim);
        mesh.Quad(lift(a * radius), lift(a * (radius + 0.12f)), lift(b * (radius + 0.12f)), lift(b * radius),
                  Color(1.0f, 1.0f, 1.0f, 0.95f), kUp);
    }
    return mesh.Build("ShipShield honeycomb");
}

/// The mother ship, flat along its x-y plane, its emitter pointing along +z (toward the planet once it
/// has turned): a saucer with a dark belly, a light upper deck, a gold trim ring and a glowing dome.
void BuildHull(Node& root) {
    MeshBuilder hull;
    const std::array<Vec2, 6> saucer{
        {{0.18f, -0.32f}, {0.55f, -0.22f}, {0.78f, -0.06f}, {0.8f, 0.02f}, {0.6f, 0.16f}, {0.3f, 0.24f}}};
    hull.Lathe(saucer, 16, kHullLight);
    hull.Frustum(Vec3(0.0f, 0.0f, 0.02f), 0.06f, 0.82f, 0.82f, 16, kTrim, false);
    // The belly's emitter cone, pointing at the planet.
    hull.Frustum(Vec3(0.0f, 0.0f, 0.22f), 0.18f, 0.34f, 0.2f, 12, kHullDark);
    // Three pylons toward the drones' bays.
    for (int i = 0; i < 3; ++i) {
        const Vec2 p = OnCircle(0.25f + static_cast<float>(i) / 3.0f);
        hull.Box(Vec3(p * 0.72f, 0.0f), Vec3(0.16f, 0.16f, 0.2f), kHullDark);
    }
    AddMesh(root, "Hull", hull.Build("ShipShield hull"), Metal(0.6f));

    MeshBuilder glow;
    glow.Sphere(Vec3(0.0f, 0.0f, -0.26f), Vec3(0.26f, 0.26f, 0.14f), 12, 6, Color(1.0f));
    glow.Sphere(Vec3(0.0f, 0.0f, 0.42f), Vec3(0.16f, 0.16f, 0.06f), 10, 4, Color(1.0f));
    for (int i = 0; i < 12; ++i) {
        const Vec2 p = OnCircle(static_cast<float>(i) / 12.0f);
        glow.Sphere(Vec3(p * 0.6f, -0.17f), Vec3(0.035f), 6, 4, Color(1.0f));
    }
    AddMesh(root, "Glow", glow.Build("ShipShield glow"), Glow(kEnergy, 2.4f));
}

/// A drone: a flat pod with side vanes and a glowing eye, lying in the shield's plane (its parent's x-z).
void BuildSubship(Node& subship) {
    MeshBuilder body;
    body.Sphere(Vec3(0.0f), Vec3(0.17f, 0.09f, 0.17f), 8, 4, kHullLight);
    body.Frustum(Vec3(0.0f, -0.02f, 0.0f), 0.1f, 0.19f, 0.19f, 8, kTrim, false);
    for (const float side : {-1.0f, 1.0f}) {
        body.Box(Vec3(side * 0.2f, 0.0f, 0.0f), Vec3(0.14f, 0.03f, 0.1f), kHullDark);
    }
    AddMesh(subship, "Hull", body.Build("ShipShield drone"), Metal(0.6f));
    MeshBuilder eye;
    eye.Sphere(Vec3(0.0f, 0.1f, 0.0f), Vec3(0.07f), 8, 4, Color(1.0f));
    AddMesh(subship, "Eye", eye.Build("ShipShield drone eye"), Glow(kEnergy, 3.0f));
}

void BuildShieldShip(Template& tmpl) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    // The shield floats at the planet; it never touches it, nor another ship's shield.
    if (PhysicsWorld* physics = PhysicsWorld::Find()) {
        physics->IgnoreLayerCollision(kLayerShield, kLayerPlanet);
        physics->IgnoreLayerCollision(kLayerShield, kLayerShield);
    }
    // Moved by tweens; a kinematic body makes every hit on the shield name the ship's node.
    root.AddComponent<Rigidbody>().settings.isKinematic = true;
    auto& ship = root.AddComponent<ShipShieldController>();
    ship.speed = 9.0f;
    ship.colorStart = Color(0.22f, 0.62f, 1.0f, 0.62f);
    ship.colorBreak = Color(1.0f, 0.22f, 0.08f, 0.62f);
    ship.colorShield_Off = Color(0.06f, 0.12f, 0.2f, 0.2f);

    BuildHull(root);

    // Everything about the shield lies in the frame of "Rig", whose y axis is the ship's forward: the
    // drone ring spins about it.
    Node& rig = root.CreateChild("Rig");
    rig.localRotation = Euler(90.0f, 0.0f, 0.0f);

    Node& shield = rig.CreateChild("Shield");
    shield.localPosition = Vec3(0.0f, kShieldAhead, 0.0f);
    shield.tag = std::string(Tags::Shield);
    shield.layer = kLayerShield;
    shield.AddComponent<MeshFilter>(MakeHoneycomb(kShieldRadius, 0.32f));
    MaterialPtr shine = AdditiveSolid(ship.colorStart);
    shine->cull = CullMode::Off;
    shield.AddComponent<MeshRenderer>(shine);
    auto& collider = shield.AddComponent<BoxCollider>();
    collider.settings.size = Vec3(kShieldRadius * 1.7f, 0.5f, kShieldRadius * 1.7f);
    collider.settings.center = Vec3(0.0f, -0.15f, 0.0f);
    // The corners the drones fly to, a third of a turn apart.
    for (int i = 0; i < 3; ++i) {
        const Vec2 p = OnCircle(0.25f + static_cast<float>(i) / 3.0f) * kCornerRadius;
        shield.CreateChild("Corner").localPosition = Vec3(p.x, 0.0f, p.y);
    }

    Node& container = rig.CreateChild("containSubship");
    container.localPosition = Vec3(0.0f, kShieldAhead, 0.0f);
    const std::array<const char*, 3> names{"subship", "subship (1)", "subship (2)"};
    for (int i = 0; i < 3; ++i) {
        Node& subship = container.CreateChild(names[static_cast<size_t>(i)]);
        // Tucked in under the pylons until the shield goes up.
        const Vec2 p = OnCircle(0.25f + static_cast<float>(i) / 3.0f) * 0.72f;
        subship.localPosition = Vec3(p.x, -kShieldAhead, p.y);
        BuildSubship(subship);
    }
    Node& laser = container.CreateChild("Laser");
    auto& line = laser.AddComponent<LineRenderer>();
    line.settings.material = Additive(Color(0.55f, 0.6f, 0.65f, 1.0f));
    line.settings.useWorldSpace = false;
    line.settings.startWidth = 0.09f;
    line.settings.endWidth = 0.09f;
    line.settings.startColor = Color(0.7f, 0.95f, 1.0f, 1.0f);
    line.settings.endColor = Color(0.7f, 0.95f, 1.0f, 1.0f);
    line.SetPositionCount(4);
}

}  // namespace

void RegisterShieldShip(ResourceRegistry& resources) {
    resources.RegisterTemplate("Weapons/ShipShield2", [](Template& t) { BuildShieldShip(t); });
}

}  // namespace wb
