#include <cmath>
#include <functional>
#include <string>

#include "content/sandbox/Procedural.h"
#include "content/scenes/GameLayers.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/WeaponLook.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/util/AutoDeSpawn.h"
#include "game/weapons/AsteroidController.h"

namespace wb {

namespace {

using namespace weaponlook;
using weaponmesh::MeshBuilder;

/// One rock: its shape, its colours, the glow in its cracks and what it does to the planet.
struct Rock {
    const char* path;
    float radius;
    Vec3 stretch;      // the rock's proportions
    float lumps;       // how far the surface strays from the ball, as a share of the radius
    float frequency;   // of the lumps
    int subdivisions;  // fewer: bigger facets
    Color dark;
    Color light;
    Color glow;       // the hot cracks
    float glowDepth;  // radius share of the glowing core, which shows where the rock dips below it
    int power;
    float radiusHole;
    float radiusSurface;
    Vec3 seed;
};

// A round basalt boulder with magma in its cracks; a long grey potato; a small angular lump of dark,
// frost-rimmed stone with a cold blue glow.
const Rock kRocks[] = {
    {"Weapons/Asteroid1", 0.85f, Vec3(1.0f), 0.32f, 1.6f, 3, Color(0.2f, 0.15f, 0.12f, 1.0f),
     Color(0.46f, 0.36f, 0.28f, 1.0f), Color(1.0f, 0.42f, 0.08f, 1.0f), 0.9f, 22, 1.9f, 2.6f,
     Vec3(3.1f, 7.7f, 1.3f)},
    {"Weapons/Asteroid2", 0.7f, Vec3(0.8f, 0.75f, 1.45f), 0.22f, 2.2f, 3, Color(0.3f, 0.29f, 0.28f, 1.0f),
     Color(0.62f, 0.6f, 0.56f, 1.0f), Color(1.0f, 0.2f, 0.06f, 1.0f), 0.88f, 26, 1.6f, 2.3f,
     Vec3(9.4f, 2.2f, 5.6f)},
    {"Weapons/Asteroid3", 0.65f, Vec3(1.1f, 0.85f, 0.95f), 0.4f, 1.2f, 2, Color(0.16f, 0.17f, 0.23f, 1.0f),
     Color(0.62f, 0.72f, 0.85f, 1.0f), Color(0.35f, 0.7f, 1.0f, 1.0f), 0.86f, 20, 1.75f, 2.4f,
     Vec3(4.8f, 11.1f, 8.3f)},
};

float RockRadius(const Rock& rock, Vec3 direction) {
    const float lumps = sandbox::Fbm(direction * rock.frequency + rock.seed, 4) * 2.0f - 1.0f;
    // Craters: smooth dents where a second noise peaks.
    const float crater = std::max(0.0f, sandbox::Noise3(direction * 2.7f + rock.seed * 1.7f) - 0.62f) * 1.6f;
    return rock.radius * glm::length(direction * rock.stretch) *
           (1.0f + rock.lumps * lumps - crater * rock.lumps);
}

void BuildRock(Template& tmpl, ResourceRegistry& resources, const Rock& rock) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);
    root.AddComponent<Rigidbody>().settings.mass = 6.0f;
    root.AddComponent<SphereCollider>().settings.radius = rock.radius * 0.9f;

    auto& controller = root.AddComponent<AsteroidController>();
    controller.power = rock.power;
    controller.radiusHole = rock.radiusHole;
    controller.radiusSurface = rock.radiusSurface;
    controller.explosionPrefab = resources.LoadTemplate("Effects/Meteor explosion");

    // The tumbling part: the rock and the glow inside it.
    Node& model = root.CreateChild("model");
    MeshBuilder stone;
    const float mean = rock.radius;
    stone.Blob(
        rock.subdivisions, [&rock](Vec3 d) { return RockRadius(rock, d); },
        [&rock, mean](Vec3 d, float r) {
            // High ground catches the light, hollows stay dark; a touch of noise breaks up the facets.
            const float height =
                std::clamp((r / (mean * glm::length(d * rock.stretch)) - 0.8f) / 0.45f, 0.0f, 1.0f);
            const float grain = sandbox::Noise3(d * 9.0f + rock.seed) * 0.25f;
            return Lerp(rock.dark, rock.light, std::clamp(height * 0.85f + grain, 0.0f, 1.0f));
        });
    AddMesh(model, "Rock", stone.Build(std::string(rock.path) + " rock"), Metal(0.12f));
    MeshBuilder core;
    core.Blob(
        2, [&rock](Vec3 d) { return rock.radius * glm::length(d * rock.stretch) * rock.glowDepth; },
        [](Vec3, float) { return Color(1.0f); });
    AddMesh(model, "Glow", core.Build(std::string(rock.path) + " glow"), Glow(rock.glow, 1.3f));

    // It burns as it falls: a tail of flame and a trail left in the sky.
    Node& tail = root.CreateChild("Tail");
    // It flies away from the camera, so the tail comes toward it: kept thin, so that the rock reads.
    ParticleSystem& flames =
        Stream(tail, 22.0f, 0.45f, 0.5f, rock.radius * 0.8f, Color(1.0f, 0.7f, 0.3f, 0.5f),
               Color(0.7f, 0.12f, 0.03f, 0.0f), 2.2f, Additive(Color(0.5f, 0.45f, 0.4f, 0.6f)));
    flames.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    flames.settings.shape.radius = rock.radius * 0.8f;
    AddTrail(tail, 0.6f, rock.radius * 0.9f, Color(1.0f, 0.7f, 0.3f, 0.6f), Color(0.8f, 0.15f, 0.05f, 0.0f));
    AddSound(root, resources, "Sounds/meteor_whoosh", 0.8f);
    // A rock that misses everything is gone long after it passed the planet.
    root.AddComponent<AutoDeSpawn>().timeDelay = 25.0f;
}

}  // namespace

void RegisterAsteroids(ResourceRegistry& resources) {
    for (const Rock& rock : kRocks) {
        resources.RegisterTemplate(rock.path,
                                   [&resources, &rock](Template& t) { BuildRock(t, resources, rock); });
    }
}

}  // namespace wb
