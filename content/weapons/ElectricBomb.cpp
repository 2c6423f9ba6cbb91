/*
 * Builds the template for the electric bomb: a physics body carrying the ElectricBomb behaviour,
 * with its looks made in code. Registration hands the registry a builder, which runs when the
 * template is first loaded. The builder loads the electric explosion in turn, so that effect has
 * to be registered by then. Geometry is gathered in two mesh builders, one for metal and one for
 * glowing parts, because a mesh added to the root takes a single material.
 */
#include <cmath>
#include <numbers>

#include "content/scenes/GameLayers.h"
#include "content/weapons/ArcFlicker.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/WeaponLook.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/util/AutoDeSpawn.h"
#include "game/weapons/ElectricBomb.h"

namespace wb {

namespace {

using namespace weaponlook;
using weaponmesh::MeshBuilder;
using weaponmesh::Place;

constexpr float kRadius = 0.5f;
const Color kShell{0.2f, 0.22f, 0.27f, 1.0f};
const Color kSpike{0.62f, 0.64f, 0.7f, 1.0f};
const Color kCharge{0.3f, 0.85f, 1.0f, 1.0f};

void BuildElectricBomb(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    root.AddComponent<Rigidbody>().settings.mass = 1.0f;
    // The collider reaches 0.55, just over the ball's 0.5 but short of the spike tips at 0.765, so
    // the spikes can sink into what the bomb touches.
    root.AddComponent<SphereCollider>().settings.radius = kRadius + 0.05f;
    auto& bomb = root.AddComponent<ElectricBomb>();
    bomb.explosionEffect = resources.LoadTemplate("Effects/Electric explosion");

    // A spiked mine: a dark ball with steel spikes all over, a glowing charge band and glowing tips.
    MeshBuilder shell;
    shell.Sphere(Vec3(0.0f), Vec3(kRadius), 12, 8, kShell);
    MeshBuilder glow;
    // The band runs from z -0.04 to 0.04 and stands 0.015 proud of the ball, so the ball's surface
    // doesn't hide it.
    glow.Frustum(Vec3(0.0f, 0.0f, -0.04f), 0.08f, kRadius + 0.015f, kRadius + 0.015f, 16, Color(1.0f), false);
    // Spikes on a Fibonacci sphere, so they are spread evenly.
    constexpr int kSpikes = 18;
    // The golden angle, about 2.4 radians or 137.5 degrees: turning by it from one spike to the
    // next keeps them from lining up in columns.
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < kSpikes; ++i) {
        // The half step keeps y off the poles: it goes from 0.944 at i = 0 to -0.944 at i = 17, so
        // the square root below never gets a negative number.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(kSpikes);
        const float ring = std::sqrt(1.0f - y * y);
        const Vec3 out(std::cos(golden * static_cast<float>(i)) * ring, y,
                       std::sin(golden * static_cast<float>(i)) * ring);
        // Spike 0 is one of those dropped: its angle is 0, so its z is 0. The ball therefore
        // carries fewer than kSpikes spikes.
        if (std::abs(out.z) < 0.12f) {
            continue;  // the band runs there
        }
        const Quat turn = FromToRotation(kForward, out);
        // The base is sunk to 0.425 from the centre, inside the ball's 0.5, so no gap shows under
        // the cone. The tip light goes 0.34 further out, the cone's length, and has to change with
        // it.
        shell.SetTransform(Place(out * (kRadius * 0.85f), turn));
        shell.Cone(Vec3(0.0f), 0.34f, 0.075f, 6, kSpike);
        glow.SetTransform(Place(out * (kRadius * 0.85f + 0.34f), turn));
        glow.Sphere(Vec3(0.0f), Vec3(0.04f), 6, 4, Color(1.0f));
    }
    shell.ResetTransform();
    AddMesh(root, "Body", shell.Build("ElectricBomb"), Metal(0.6f));
    AddMesh(root, "Charge", glow.Build("ElectricBomb glow"), Glow(kCharge, 2.4f));

    // Crackling arcs and a soft blue haze around it.
    for (const char* name : {"Arc1", "Arc2", "Arc3"}) {
        Node& node = root.CreateChild(name);
        auto& line = node.AddComponent<LineRenderer>();
        line.settings.material = Additive(Color(0.5f));
        // Points in the node's own space make the arcs travel with the bomb.
        line.settings.useWorldSpace = false;
        line.settings.startWidth = 0.05f;
        line.settings.endWidth = 0.02f;
        line.settings.startColor = Color(0.9f, 0.98f, 1.0f, 1.0f);
        line.settings.endColor = Color(0.3f, 0.7f, 1.0f, 0.7f);
        auto& arc = node.AddComponent<ArcFlicker>();
        arc.settings.radius = 1.1f;
        arc.settings.interval = 0.08f;
    }
    Node& haze = root.CreateChild("Haze");
    ParticleSystem& aura =
        Stream(haze, 10.0f, 0.45f, 0.0f, 1.5f, Color(0.3f, 0.7f, 1.0f, 0.45f), Color(0.2f, 0.3f, 1.0f, 0.0f),
               1.3f, Additive(Color(0.45f, 0.5f, 0.6f, 0.7f)));
    // Simulated locally, the haze stays around the bomb in flight; the trail below is what gets
    // left behind.
    aura.settings.main.simulationSpace = ParticleSystem::SimulationSpace::Local;
    aura.settings.shape.enabled = false;
    AddTrail(root, 0.3f, 0.3f, Color(0.6f, 0.9f, 1.0f, 0.8f), Color(0.2f, 0.4f, 1.0f, 0.0f));
    // One that never lands (through a pierced planet, swinging about the centre) is gone in the end; one
    // that landed has long gone off by then.
    root.AddComponent<AutoDeSpawn>().timeDelay = 15.0f;
}

}  // namespace

void RegisterElectricBomb(ResourceRegistry& resources) {
    resources.RegisterTemplate("Weapons/ElectricBomb",
                               [&resources](Template& t) { BuildElectricBomb(t, resources); });
}

}  // namespace wb
