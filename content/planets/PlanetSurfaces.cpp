#include "content/planets/PlanetLook.h"

#include <array>
#include <string>

#include "content/sandbox/Procedural.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "game/core/GameTypes.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintedSurface.h"

namespace wb::planets {

namespace {

struct Palette {
    Color low;
    Color high;
    float banding;  // 0 for rocky worlds, up to 1 for gas giants
};

// Index by PlanetType.
constexpr std::array<Palette, 9> kPalettes{{
    {{0.1f, 0.3f, 0.7f, 1}, {0.3f, 0.6f, 0.3f, 1}, 0.0f},        // Earth
    {{0.35f, 0.34f, 0.33f, 1}, {0.6f, 0.58f, 0.56f, 1}, 0.0f},   // Mercury
    {{0.55f, 0.22f, 0.1f, 1}, {0.8f, 0.45f, 0.25f, 1}, 0.0f},    // Mars
    {{0.75f, 0.65f, 0.45f, 1}, {0.92f, 0.85f, 0.65f, 1}, 1.0f},  // Saturn
    {{0.55f, 0.8f, 0.85f, 1}, {0.7f, 0.9f, 0.92f, 1}, 0.3f},     // Uranus
    {{0.1f, 0.2f, 0.6f, 1}, {0.25f, 0.4f, 0.85f, 1}, 0.5f},      // Neptune
    {{0.55f, 0.45f, 0.35f, 1}, {0.85f, 0.78f, 0.68f, 1}, 0.0f},  // Pluto
    {{0.6f, 0.42f, 0.3f, 1}, {0.9f, 0.82f, 0.7f, 1}, 1.0f},      // Jupiter
    {{0.8f, 0.7f, 0.4f, 1}, {0.95f, 0.9f, 0.7f, 1}, 0.6f},       // Venus
}};

constexpr int kSkinWidth = 256;
constexpr int kSkinHeight = 128;

std::vector<uint8_t> Skin(const Palette& palette, uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSkinWidth * kSkinHeight * 4));
    for (int y = 0; y < kSkinHeight; ++y) {
        for (int x = 0; x < kSkinWidth; ++x) {
            const Vec3 d = sandbox::EquirectDirection((static_cast<float>(x) + 0.5f) / kSkinWidth,
                                                      (static_cast<float>(y) + 0.5f) / kSkinHeight);
            const float rock = sandbox::Fbm(d * 3.0f + Vec3(static_cast<float>(seed)), 4);
            const float bands = 0.5f + 0.5f * std::sin(d.y * 18.0f + rock * 4.0f);
            const float t = glm::clamp(glm::mix(rock, bands, palette.banding), 0.0f, 1.0f);
            const Color c = glm::mix(palette.low, palette.high, t);
            uint8_t* p = &pixels[static_cast<size_t>((y * kSkinWidth + x) * 4)];
            p[0] = static_cast<uint8_t>(c.x * 255.0f);
            p[1] = static_cast<uint8_t>(c.y * 255.0f);
            p[2] = static_cast<uint8_t>(c.z * 255.0f);
            p[3] = 255;
        }
    }
    return pixels;
}

Node& AddSkin(Node& parent, std::string name, std::vector<uint8_t> pixels, float radius) {
    Node& node = parent.CreateChild(std::move(name));
    auto& paintable = node.AddComponent<PaintableTextureComponent>(std::make_shared<PaintableTexture>(
        PaintableTexture::UvSphere(kSkinWidth, kSkinHeight, radius, std::move(pixels))));
    auto& painted = node.AddComponent<PaintedSurface>();
    painted.settings.paintable = &paintable;
    auto material = std::make_shared<Material>(shaders::kPlanetSkin);
    material->SetMainTexture(painted.Texture());
    material->SetFloat("_Cutoff", 0.5f);
    node.AddComponent<MeshFilter>(sandbox::MakeUvSphere(radius, 96, 48));
    node.AddComponent<MeshRenderer>(material);
    return node;
}

}  // namespace

void AddPlanetSurfaces(Node& container) {
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        const auto index = static_cast<size_t>(type);
        Node& surface = AddSkin(container, std::string(name),
                                Skin(kPalettes[index], static_cast<uint32_t>(index)), kSkinRadius);
        if (type == PlanetType::Saturn) {
            // The ring: a flattened skin of its own, and a haze child that paints nothing.
            Node& ring = AddSkin(surface, "Ring", Skin(kPalettes[index], 99), kSkinRadius * 1.9f);
            ring.localScale = Vec3(1.0f, 0.02f, 1.0f);
            Node& haze = surface.CreateChild("Haze");
            auto air = std::make_shared<Material>(shaders::kAtmosphere);
            air->SetColor("_Color", Color(0.9f, 0.8f, 0.6f, 1.0f));
            haze.AddComponent<MeshFilter>(sandbox::MakeUvSphere(kSkinRadius * 1.05f, 48, 24));
            haze.AddComponent<MeshRenderer>(air);
        }
    }
}

}  // namespace wb::planets
