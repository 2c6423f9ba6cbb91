#include "content/weapons/LaserShipMeshes.h"

#include <array>
#include <cmath>
#include <numbers>

#include "content/weapons/WeaponMeshes.h"

namespace wb::lasershipmesh {

namespace {

using weaponmesh::MeshBuilder;
using weaponmesh::Place;

const Color kSilver{0.78f, 0.8f, 0.84f, 1.0f};
const Color kSilverDark{0.55f, 0.57f, 0.62f, 1.0f};
const Color kGunmetal{0.2f, 0.21f, 0.25f, 1.0f};
const Color kDomeGlass{0.16f, 0.12f, 0.3f, 1.0f};
const Color kCeramic{0.88f, 0.89f, 0.86f, 1.0f};
const Color kSlate{0.3f, 0.33f, 0.38f, 1.0f};

constexpr int kSaucerSides = 28;
constexpr int kSpindleSides = 14;

Vec2 Around(float degrees, float radius) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return Vec2(std::cos(a), std::sin(a)) * radius;
}

}  // namespace

std::shared_ptr<Mesh> MakeSaucerHull() {
    MeshBuilder mesh;
    // Profiles run from the top of the dome (-z) to the emitter (+z).
    const std::array<Vec2, 6> dome{
        {{0.0f, -0.64f}, {0.14f, -0.62f}, {0.26f, -0.55f}, {0.34f, -0.45f}, {0.38f, -0.34f}, {0.4f, -0.3f}}};
    mesh.Lathe(dome, kSaucerSides, kDomeGlass);
    const std::array<Vec2, 3> collar{{{0.4f, -0.3f}, {0.46f, -0.28f}, {0.5f, -0.24f}}};
    mesh.Lathe(collar, kSaucerSides, kGunmetal);
    const std::array<Vec2, 5> upper{
        {{0.5f, -0.24f}, {0.7f, -0.17f}, {0.88f, -0.1f}, {1.0f, -0.05f}, {1.04f, -0.03f}}};
    mesh.Lathe(upper, kSaucerSides, kSilver);
    const std::array<Vec2, 3> rim{{{1.04f, -0.03f}, {1.07f, 0.0f}, {1.04f, 0.04f}}};
    mesh.Lathe(rim, kSaucerSides, kGunmetal);
    const std::array<Vec2, 4> lower{{{1.04f, 0.04f}, {0.86f, 0.11f}, {0.62f, 0.17f}, {0.42f, 0.21f}}};
    mesh.Lathe(lower, kSaucerSides, kSilverDark);
    const std::array<Vec2, 4> housing{{{0.42f, 0.21f}, {0.32f, 0.27f}, {0.24f, 0.31f}, {0.2f, 0.32f}}};
    mesh.Lathe(housing, kSaucerSides, kGunmetal);
    // Three landing pads under the hull: small dark feet that break the round outline when seen edge-on.
    for (int i = 0; i < 3; ++i) {
        const Vec2 at = Around(90.0f + 120.0f * static_cast<float>(i), 0.66f);
        mesh.Frustum(Vec3(at, 0.14f), 0.12f, 0.06f, 0.045f, 6, kGunmetal);
    }
    return mesh.Build("Lasership1");
}

std::shared_ptr<Mesh> MakeSaucerLights() {
    MeshBuilder mesh;
    const Color white(1.0f);
    for (int i = 0; i < 16; ++i) {
        mesh.Sphere(Vec3(Around(22.5f * static_cast<float>(i), 1.07f), 0.0f), Vec3(0.055f), 6, 4, white);
    }
    for (int i = 0; i < 8; ++i) {
        mesh.Sphere(Vec3(Around(22.5f + 45.0f * static_cast<float>(i), 0.62f), -0.19f), Vec3(0.035f), 6, 4,
                    white);
    }
    // The lens the beam leaves from.
    mesh.Sphere(Vec3(0.0f, 0.0f, 0.32f), Vec3(0.2f, 0.2f, 0.07f), 12, 4, white);
    return mesh.Build("Lasership1 lights");
}

std::shared_ptr<Mesh> MakeBeamShipHull() {
    MeshBuilder mesh;
    // The spindle, tail (-z) to muzzle (+z).
    const std::array<Vec2, 8> spindle{{{0.0f, -0.92f},
                                       {0.16f, -0.88f},
                                       {0.24f, -0.72f},
                                       {0.3f, -0.35f},
                                       {0.31f, 0.05f},
                                       {0.26f, 0.4f},
                                       {0.19f, 0.66f},
                                       {0.16f, 0.74f}}};
    mesh.Lathe(spindle, kSpindleSides, kCeramic);
    const std::array<Vec2, 3> muzzle{{{0.16f, 0.74f}, {0.18f, 0.8f}, {0.13f, 0.86f}}};
    mesh.Lathe(muzzle, kSpindleSides, kSlate);
    const std::array<Vec2, 3> tail{{{0.0f, -0.99f}, {0.12f, -0.97f}, {0.2f, -0.9f}}};
    mesh.Lathe(tail, kSpindleSides, kSlate);
    // A dark band round the waist where the blades meet the spindle.
    mesh.Frustum(Vec3(0.0f, 0.0f, -0.28f), 0.36f, 0.315f, 0.315f, kSpindleSides, kSlate, false);

    // Three blades swept back from the muzzle, a pod at each tip.
    const std::array<Vec2, 5> blade{
        {{0.26f, -0.55f}, {0.95f, -0.42f}, {1.06f, -0.2f}, {1.0f, 0.12f}, {0.28f, 0.3f}}};
    for (int i = 0; i < 3; ++i) {
        const float turn = 90.0f + 120.0f * static_cast<float>(i);
        // The outline's y runs along the ship; its thickness goes around it.
        mesh.SetTransform(Place(Vec3(0.0f), AngleAxis(turn, kForward) * AngleAxis(90.0f, kRight)));
        mesh.Extrude(blade, 0.07f, kCeramic);
        mesh.ResetTransform();
        const Vec2 tip = Around(turn, 1.1f);
        mesh.Frustum(Vec3(tip, -0.5f), 0.2f, 0.06f, 0.12f, 8, kSlate);
        mesh.Frustum(Vec3(tip, -0.3f), 0.5f, 0.12f, 0.1f, 8, kCeramic);
        mesh.Cone(Vec3(tip, 0.2f), 0.22f, 0.1f, 8, kSlate);
    }
    return mesh.Build("Lasership2");
}

std::shared_ptr<Mesh> MakeBeamShipLights() {
    MeshBuilder mesh;
    const Color white(1.0f);
    // The muzzle ring: a flat band of light facing the planet.
    mesh.Frustum(Vec3(0.0f, 0.0f, 0.85f), 0.03f, 0.15f, 0.15f, kSpindleSides, white);
    for (int i = 0; i < 3; ++i) {
        const Vec2 tip = Around(90.0f + 120.0f * static_cast<float>(i), 1.1f);
        mesh.Frustum(Vec3(tip, -0.02f), 0.06f, 0.125f, 0.125f, 8, white, false);
        mesh.Sphere(Vec3(tip, -0.52f), Vec3(0.07f, 0.07f, 0.03f), 8, 4, white);
        // A strip of light along each blade's leading edge.
        const Vec2 edge = Around(90.0f + 120.0f * static_cast<float>(i), 0.62f);
        mesh.Sphere(Vec3(edge, 0.2f), Vec3(0.04f), 6, 4, white);
    }
    // The engine glow at the tail, seen by the player as the ship flies in.
    mesh.Sphere(Vec3(0.0f, 0.0f, -0.98f), Vec3(0.13f, 0.13f, 0.05f), 12, 4, white);
    return mesh.Build("Lasership2 lights");
}

}  // namespace wb::lasershipmesh
