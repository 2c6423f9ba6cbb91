#include <array>
#include <utility>

#include "content/planets/PlanetLook.h"
#include "content/sandbox/Procedural.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace wb::planets {

namespace {

/// One sky: the gas in two colours, hot knots in a third, the empty sky between, how much gas and how
/// many stars.
struct SkyLook {
    Color gas;
    Color thin;
    Color accent;
    Color deep;
    float density;
    float stars;
    float seed;
};

// Dark and calm, each in its own palette; the planet stays the brightest thing on screen in front of any
// of them. Entry 2, the one the gameplay screen starts on, is a deep blue and violet that no planet's
// colours fight with.
constexpr std::array<SkyLook, 6> kSkies{{
    // Violet drift: purple gas thinning to blue, magenta knots.
    {{0.42f, 0.16f, 0.62f, 1},
     {0.12f, 0.2f, 0.55f, 1},
     {0.85f, 0.3f, 0.7f, 1},
     {0.012f, 0.008f, 0.03f, 1},
     0.6f,
     1.0f,
     1.0f},
    // Crimson veil: dark red gas thinning to plum, orange knots.
    {{0.6f, 0.12f, 0.14f, 1},
     {0.28f, 0.08f, 0.32f, 1},
     {1.0f, 0.5f, 0.25f, 1},
     {0.02f, 0.006f, 0.012f, 1},
     0.5f,
     0.9f,
     4.0f},
    // Deep ocean: blue and indigo, a little teal, sparse gas over a clear field of stars.
    {{0.08f, 0.17f, 0.42f, 1},
     {0.16f, 0.1f, 0.34f, 1},
     {0.2f, 0.55f, 0.7f, 1},
     {0.006f, 0.01f, 0.026f, 1},
     0.5f,
     1.0f,
     7.0f},
    // Amber dust: brown-gold gas with rose knots and heavy dark lanes.
    {{0.5f, 0.3f, 0.1f, 1},
     {0.3f, 0.12f, 0.16f, 1},
     {0.95f, 0.55f, 0.35f, 1},
     {0.018f, 0.012f, 0.01f, 1},
     0.65f,
     0.8f,
     10.0f},
    // Emerald aurora: green gas thinning to teal-blue, pale green knots.
    {{0.1f, 0.45f, 0.28f, 1},
     {0.05f, 0.22f, 0.42f, 1},
     {0.45f, 0.85f, 0.6f, 1},
     {0.004f, 0.016f, 0.016f, 1},
     0.65f,
     1.0f,
     13.0f},
    // Silver mist: a faint grey-blue haze and many stars, the plainest of the six.
    {{0.35f, 0.38f, 0.48f, 1},
     {0.16f, 0.18f, 0.3f, 1},
     {0.6f, 0.65f, 0.85f, 1},
     {0.01f, 0.011f, 0.018f, 1},
     0.45f,
     1.6f,
     16.0f},
}};

}  // namespace

std::vector<MaterialPtr> MakeSkyMaterials() {
    std::vector<MaterialPtr> skies;
    for (const SkyLook& look : kSkies) {
        auto sky = std::make_shared<Material>(shaders::kSkyNebula);
        sky->SetColor("_Color", look.gas);
        sky->SetColor("_TintColor", look.thin);
        sky->SetColor("_AccentColor", look.accent);
        sky->SetColor("_DeepColor", look.deep);
        sky->SetFloat("_Density", look.density);
        sky->SetFloat("_Exposure", 1.0f);
        sky->SetFloat("_Seed", look.seed);
        sky->SetFloat("_StarDensity", look.stars);
        skies.push_back(std::move(sky));
    }
    return skies;
}

namespace {

// The core fills about a third of a phone's width between the two planets half-way through a swipe
// (they stand 15 units either side then, about 5.6 units in radius) and, with its glow, stays well
// inside the centre planet (8.3 units) at rest, so nothing of it shows until the planets part.
constexpr float kCoreRadius = 2.4f;
constexpr float kCoronaRadius = 5.6f;
constexpr float kHaloRadius = 7.6f;

/// A square facing the camera of the home screen (which looks along +z), `half` units from its centre
/// to each side, for an additive glow sprite.
std::shared_ptr<Mesh> GlowSquare(float half) {
    auto square = std::make_shared<Mesh>("FakeCoreGlow");
    square->SetVertices(
        {Vec3(-half, -half, 0.0f), Vec3(-half, half, 0.0f), Vec3(half, half, 0.0f), Vec3(half, -half, 0.0f)});
    square->SetUVs({Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(1.0f, 0.0f)});
    square->SetIndices({0, 1, 2, 0, 2, 3});
    return square;
}

void AddGlow(Node& core, const char* name, float radius, Color tint) {
    Node& glow = core.CreateChild(name);
    auto material =
        std::make_shared<Material>(shaders::kParticlesAdditive);  // its default sprite: a soft dot
    material->SetColor("_TintColor", tint);
    glow.AddComponent<MeshFilter>(GlowSquare(radius));
    glow.AddComponent<MeshRenderer>(material);
}

}  // namespace

void AddFakeCore(Node& core) {
    // Molten rock all through: the hull's own shader with the surface a little above, at the depth where
    // the rock is hottest, and cooling slowly below it, so the whole ball is bright plates between white
    // veins that drift and pulse. Its veins go over the bloom's threshold and glow.
    auto molten = std::make_shared<Material>(shaders::kPlanetHull);
    molten->SetColor("_Color", Color(0.25f, 0.12f, 0.08f, 1.0f));
    molten->SetColor("_EmissionColor", Color(2.7f, 1.0f, 0.22f, 1.0f));
    molten->SetFloat("_Radius", kCoreRadius + 0.8f);
    molten->SetFloat("_MoltenDepth", 3.0f);
    core.AddComponent<MeshFilter>(sandbox::MakeUvSphere(kCoreRadius, 48, 24));
    core.AddComponent<MeshRenderer>(molten);
    // A hot corona hugging it and a wide, faint halo; both are drawn after the planets, so a planet in
    // front hides them.
    AddGlow(core, "Corona", kCoronaRadius, Color(1.0f, 0.45f, 0.12f, 0.55f));
    AddGlow(core, "Halo", kHaloRadius, Color(0.9f, 0.3f, 0.08f, 0.22f));
}

}  // namespace wb::planets
