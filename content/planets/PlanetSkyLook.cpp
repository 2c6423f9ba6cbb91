#include <array>
#include <utility>

#include "content/planets/PlanetLook.h"
#include "content/sandbox/Procedural.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace wb::planets {

std::vector<MaterialPtr> MakeSkyMaterials() {
    std::vector<MaterialPtr> skies;
    const std::array<std::pair<Color, Color>, 6> tints{{
        {{0.35f, 0.12f, 0.55f, 1}, {0.08f, 0.35f, 0.6f, 1}},
        {{0.55f, 0.15f, 0.2f, 1}, {0.2f, 0.1f, 0.45f, 1}},
        {{0.1f, 0.3f, 0.5f, 1}, {0.05f, 0.45f, 0.4f, 1}},
        {{0.5f, 0.3f, 0.1f, 1}, {0.35f, 0.1f, 0.3f, 1}},
        {{0.15f, 0.4f, 0.2f, 1}, {0.1f, 0.2f, 0.5f, 1}},
        {{0.4f, 0.4f, 0.5f, 1}, {0.2f, 0.15f, 0.3f, 1}},
    }};
    for (size_t i = 0; i < tints.size(); ++i) {
        auto sky = std::make_shared<Material>(shaders::kSkyNebula);
        sky->SetColor("_Color", tints[i].first);
        sky->SetColor("_TintColor", tints[i].second);
        sky->SetFloat("_Exposure", 1.0f);
        sky->SetFloat("_Seed", static_cast<float>(i) * 3.0f + 1.0f);
        sky->SetFloat("_StarDensity", 1.0f);
        skies.push_back(std::move(sky));
    }
    return skies;
}

void AddFakeCore(Node& core) {
    auto glow = std::make_shared<Material>(shaders::kParticlesAdditive);
    glow->SetColor("_TintColor", Color(1.0f, 0.5f, 0.15f, 0.8f));
    core.AddComponent<MeshFilter>(sandbox::MakeUvSphere(kSkinRadius * 0.6f, 32, 16));
    core.AddComponent<MeshRenderer>(glow);
}

}  // namespace wb::planets
