#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/planets/PlanetLook.h"
#include "content/planets/PlanetSkinBaker.h"
#include "content/planets/PlanetSkinPainter.h"
#include "content/sandbox/Procedural.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "game/core/GameTypes.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintedSurface.h"

namespace wb::planets {

namespace {

/// The thin glow at each planet's limb (alpha: strength), by planet index: blue air on Earth, a faint
/// pink on Mars, warm haze on Venus, none on the airless worlds.
constexpr std::array<Color, 9> kLimb{{
    {0.35f, 0.62f, 1.0f, 1.1f},   // Earth
    {0.0f, 0.0f, 0.0f, 0.0f},     // Mercury
    {1.0f, 0.62f, 0.58f, 0.5f},   // Mars
    {1.0f, 0.88f, 0.66f, 0.35f},  // Saturn
    {0.72f, 1.0f, 1.0f, 0.85f},   // Uranus
    {0.42f, 0.62f, 1.0f, 0.7f},   // Neptune
    {0.0f, 0.0f, 0.0f, 0.0f},     // Pluto
    {1.0f, 0.9f, 0.74f, 0.3f},    // Jupiter
    {1.0f, 0.82f, 0.5f, 0.9f},    // Venus
}};

// The cool fill that keeps the night side readable.
const Color kFill{0.16f, 0.22f, 0.38f, 1.0f};

MaterialPtr SkinMaterial(PaintedSurface& painted, Color limb, bool sphere) {
    auto material = std::make_shared<Material>(shaders::kPlanetSkin);
    material->SetMainTexture(painted.Texture());
    material->SetFloat("_Cutoff", 0.5f);
    material->SetColor("_RimColor", limb);
    material->SetColor("_FillColor", kFill);
    // A sphere's texel is found from the point's direction, so no seam or pole pinch shows.
    material->SetFloat("_SphereUV", sphere ? 1.0f : 0.0f);
    material->SetFloat("_ShadowRadius", 0.0f);
    return material;
}

Node& AddSkin(Node& parent, std::string name, PaintableTexture skin, Color limb, std::shared_ptr<Mesh> ball) {
    Node& node = parent.CreateChild(std::move(name));
    auto& paintable =
        node.AddComponent<PaintableTextureComponent>(std::make_shared<PaintableTexture>(std::move(skin)));
    auto& painted = node.AddComponent<PaintedSurface>();
    painted.settings.paintable = &paintable;
    node.AddComponent<MeshFilter>(std::move(ball));
    node.AddComponent<MeshRenderer>(SkinMaterial(painted, limb, true));
    return node;
}

/// A flat annulus in the model's xz plane, its uv laid out as the paint package's flat ring (u from the
/// inner to the outer edge, v once around from +x toward +z).
std::shared_ptr<Mesh> MakeRingMesh(float inner, float outer, int segments) {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    for (int s = 0; s <= segments; ++s) {
        const float v = static_cast<float>(s) / static_cast<float>(segments);
        const float phi = 2.0f * std::numbers::pi_v<float> * v;
        const Vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
        positions.push_back(dir * inner);
        positions.push_back(dir * outer);
        normals.insert(normals.end(), {Vec3(0, 1, 0), Vec3(0, 1, 0)});
        uvs.emplace_back(0.0f, v);
        uvs.emplace_back(1.0f, v);
        if (s < segments) {
            const auto a = static_cast<uint32_t>(2 * s);
            // Wound so that the upper face (+y) is the front.
            indices.insert(indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
    }
    auto mesh = std::make_shared<Mesh>("Ring");
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uvs));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

/// Saturn's ring, in its equator: a child with a paintable texture of its own, seen from both sides and
/// darkened where the planet's shadow falls on it.
void AddRing(Node& saturn) {
    Node& ring = saturn.CreateChild("Ring");
    ring.localRotation = FromToRotation(Vec3(0, 1, 0), PlanetNorth(PlanetType::Saturn));
    const float inner = kSkinRadius * kRingInner;
    const float outer = kSkinRadius * kRingOuter;
    auto& paintable = ring.AddComponent<PaintableTextureComponent>(
        std::make_shared<PaintableTexture>(PaintableTexture::FlatRing(kRingWidth, kRingHeight, inner, outer,
                                                                      PaintRing(kRingWidth, kRingHeight))));
    auto& painted = ring.AddComponent<PaintedSurface>();
    painted.settings.paintable = &paintable;
    auto material = SkinMaterial(painted, Color(0.0f), false);
    material->cull = CullMode::Off;
    material->SetFloat("_ShadowRadius", kSkinRadius);
    ring.AddComponent<MeshFilter>(MakeRingMesh(inner, outer, 256));
    ring.AddComponent<MeshRenderer>(material);
}

}  // namespace

void AddPlanetSurfaces(Node& container) {
    auto& baker = container.AddComponent<PlanetSkinBaker>();
    // The skin shader finds each texel from the direction, so the nine balls share one mesh.
    const auto ball = sandbox::MakeUvSphere(kSkinRadius, 128, 64);
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        const auto index = static_cast<size_t>(type);
        bool painted = false;
        PaintableTexture skin = PlanetSkinBaker::SmallSkin(type, painted);
        Node& surface = AddSkin(container, std::string(name), std::move(skin), kLimb[index], ball);
        if (type == PlanetType::Saturn) {
            AddRing(surface);
            // A soft haze round the ball: a child that paints nothing.
            Node& haze = surface.CreateChild("Haze");
            auto air = std::make_shared<Material>(shaders::kAtmosphere);
            air->SetColor("_Color", Color(0.9f, 0.8f, 0.6f, 0.6f));
            haze.AddComponent<MeshFilter>(sandbox::MakeUvSphere(kSkinRadius * 1.04f, 48, 24));
            haze.AddComponent<MeshRenderer>(air);
        }
        baker.Add(surface, type, painted);
    }
    // Earth is on show when the game opens: it alone wears its full skin (a stand-in on a first run).
    baker.PutOn(PlanetType::Earth);
}

}  // namespace wb::planets
