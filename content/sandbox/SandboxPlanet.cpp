#include "content/sandbox/SandboxPlanet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/sandbox/Procedural.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace wb::sandbox {

void SandboxPlanet::Awake() {
    Node& node = GetNode();
    skin_ = MakeEarthSkin(1024, 512, 7);
    skinOriginal_.assign(skin_->GetPixels32().begin(), skin_->GetPixels32().end());

    hullMaterial_ = std::make_shared<Material>(shaders::kPlanetHull);
    hullMaterial_->SetColor("_Color", Color(0.30f, 0.24f, 0.20f, 1.0f));
    hullMaterial_->SetColor("_EmissionColor", Color(3.2f, 1.1f, 0.25f, 1.0f));
    hullMaterial_->SetFloat("_Radius", radius);
    hullMaterial_->SetFloat("_MoltenDepth", 1.2f);
    Node& hull = node.CreateChild("Hull");
    hull.AddComponent<MeshFilter>(MakeUvSphere(radius * 0.9f, 96, 48));
    hull.AddComponent<MeshRenderer>(hullMaterial_);

    skinMaterial_ = std::make_shared<Material>(shaders::kPlanetSkin);
    skinMaterial_->SetMainTexture(skin_);
    skinMaterial_->SetColor("_RimColor", Color(0.35f, 0.6f, 1.0f, 1.2f));
    skinMaterial_->SetFloat("_Cutoff", 0.5f);
    skinMaterial_->SetFloat("_Glossiness", 0.35f);
    Node& skin = node.CreateChild("Surface");
    skin.AddComponent<MeshFilter>(MakeUvSphere(radius * 1.005f, 128, 64));
    skin.AddComponent<MeshRenderer>(skinMaterial_);
}

std::optional<PlanetHit> SandboxPlanet::Raycast(const Ray& ray, float maxDistance) const {
    const Vec3 centre = GetNode().Position();
    const Vec3 oc = ray.origin - centre;
    const float b = glm::dot(oc, ray.direction);
    const float c = glm::dot(oc, oc) - radius * radius;
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return std::nullopt;
    }
    float t = -b - std::sqrt(disc);
    if (t < 0.0f) {
        t = std::max(0.0f, -b + std::sqrt(disc));
    }
    if (t > maxDistance) {
        return std::nullopt;
    }
    const Vec3 point = ray.GetPoint(t);
    return PlanetHit{point, SafeNormalize(point - centre), t};
}

void SandboxPlanet::Crater(Vec3 point, float craterRadius) {
    PaintScorch(point, craterRadius * 0.8f, craterRadius * 1.5f);
}

void SandboxPlanet::Burn(Vec3 point, float burnRadius) {
    PaintScorch(point, burnRadius * 0.7f, burnRadius * 1.6f);
}

bool SandboxPlanet::IsBurnt(Vec3 worldPoint) const {
    const Vec3 d = SafeNormalize(GetNode().InverseTransformPoint(worldPoint));
    const float lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    float lon = std::atan2(d.x, -d.z);
    if (lon < 0.0f) {
        lon += 2.0f * std::numbers::pi_v<float>;
    }
    const int x = static_cast<int>(lon / (2.0f * std::numbers::pi_v<float>) * static_cast<float>(skin_->Width()));
    const int y = static_cast<int>((lat / std::numbers::pi_v<float> + 0.5f) * static_cast<float>(skin_->Height()));
    return skin_->GetPixel(x, y).w < 0.5f;
}

void SandboxPlanet::ResetPlanet() {
    skin_->SetPixels32(skinOriginal_);
    skin_->Apply();
}

// Burns texels within `holeRadius` of the point away (alpha 0: the hull shows) and darkens a rim around.
void SandboxPlanet::PaintScorch(Vec3 worldPoint, float holeRadius, float rimRadius) {
    const Node& node = GetNode();
    const Vec3 local = SafeNormalize(node.InverseTransformPoint(worldPoint));
    const float angularRim = rimRadius / radius;
    const int width = skin_->Width();
    const int height = skin_->Height();
    const float lat = std::asin(std::clamp(local.y, -1.0f, 1.0f));
    const float v0 = (lat - angularRim) / std::numbers::pi_v<float> + 0.5f;
    const float v1 = (lat + angularRim) / std::numbers::pi_v<float> + 0.5f;
    const int y0 = std::clamp(static_cast<int>(v0 * height) - 1, 0, height - 1);
    const int y1 = std::clamp(static_cast<int>(v1 * height) + 1, 0, height - 1);
    auto pixels = skin_->MutablePixels();
    for (int y = y0; y <= y1; ++y) {
        for (int x = 0; x < width; ++x) {
            const Vec3 d = EquirectDirection((static_cast<float>(x) + 0.5f) / width,
                                             (static_cast<float>(y) + 0.5f) / height);
            const float distance = std::acos(std::clamp(glm::dot(d, local), -1.0f, 1.0f)) * radius;
            if (distance > rimRadius) {
                continue;
            }
            uint8_t* px = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (distance < holeRadius) {
                px[3] = 0;
                continue;
            }
            const float t = (distance - holeRadius) / (rimRadius - holeRadius);
            const float keep = 0.12f + 0.88f * t * t;
            for (int k = 0; k < 3; ++k) {
                px[k] = static_cast<uint8_t>(static_cast<float>(px[k]) * keep);
            }
        }
    }
    skin_->ApplyRegion(RectInt{0, y0, width, y1 - y0 + 1});
}

}  // namespace wb::sandbox
