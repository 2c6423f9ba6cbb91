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
        material->SetColor("_Color", glm::mix(rock, Color(0.3f, 0.24f, 0.2f, 1.0f), 0.6f));
        material->SetColor("_EmissionColor", Color(3.2f, 1.1f, 0.25f, 1.0f));
        material->SetFloat("_Radius", kBodyRadius);
        material->SetFloat("_MoltenDepth", 1.0f);
        materials.push_back(std::move(material));
    }
    return materials;
}

void StyleBrushes(SphereBrushComponent& sphere, DecalBrushComponent& decal) {
    sphere.settings.blendMode = PaintBlendMode::EraseScorched;
    sphere.settings.color = Color(0.2f, 0.13f, 0.09f, 1.0f);
    decal.settings.blendMode = PaintBlendMode::EraseScorched;
    decal.settings.color = Color(0.2f, 0.13f, 0.09f, 1.0f);
}

}  // namespace wb::planets
