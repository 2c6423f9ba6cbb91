#include <array>

#include "content/planets/PlanetLook.h"
#include "packages/paint/PaintComponents.h"

namespace wb::planets {

namespace {

// The rock colour of each planet's body, by PlanetType.
constexpr std::array<Color, 9> kRock{{
    {0.1f, 0.3f, 0.7f, 1},
    {0.35f, 0.34f, 0.33f, 1},
    {0.55f, 0.22f, 0.1f, 1},
    {0.75f, 0.65f, 0.45f, 1},
    {0.55f, 0.8f, 0.85f, 1},
    {0.1f, 0.2f, 0.6f, 1},
    {0.55f, 0.45f, 0.35f, 1},
    {0.6f, 0.42f, 0.3f, 1},
    {0.8f, 0.7f, 0.4f, 1},
}};

}  // namespace

std::vector<MaterialPtr> MakeHullMaterials() {
    std::vector<MaterialPtr> materials;
    for (const Color& rock : kRock) {
        auto material = std::make_shared<Material>(shaders::kPlanetHull);
        // Dark basalt with a hint of the planet's own colour; the hottest rock glows yellow-white.
        material->SetColor("_Color", glm::mix(rock, Color(0.16f, 0.14f, 0.13f, 1.0f), 0.75f));
        material->SetColor("_EmissionColor", Color(2.6f, 1.9f, 0.95f, 1.0f));
        material->SetFloat("_Radius", kBodyRadius);
        material->SetFloat("_MoltenDepth", 1.0f);
        materials.push_back(std::move(material));
    }
    return materials;
}

void StyleBrushes(SphereBrushComponent& sphere, DecalBrushComponent& decal) {
    // The skin is burnt away over most of the brush (a weapon's brush is a little wider than its hole, so
    // the charred ground shows around the crater), and a black-brown scorch fades out about half a crater
    // radius beyond.
    for (BrushSettings* brush :
         {static_cast<BrushSettings*>(&sphere.settings), static_cast<BrushSettings*>(&decal.settings)}) {
        brush->blendMode = PaintBlendMode::EraseScorched;
        brush->color = Color(0.07f, 0.045f, 0.03f, 1.0f);
        brush->scorchWidth = 0.18f;
        brush->scorchReach = 1.45f;
    }
}

}  // namespace wb::planets
