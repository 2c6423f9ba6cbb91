#include "content/sandbox/SandboxPlanet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/sandbox/Procedural.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintedSurface.h"
#include "packages/voxel/HullRenderer.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb::sandbox {
namespace {

// Value 15 is empty space: a crater empties its sphere at once, the laser lowers the rock by 15 a burn.
constexpr uint8_t kCarveValue = 15;
// The skin floats just above the highest hills of the body.
constexpr float kRelief = 0.12f;
constexpr float kSkinLift = 0.16f;

}  // namespace

void SandboxPlanet::Awake() {
    Node& node = GetNode();

    hullMaterial_ = std::make_shared<Material>(shaders::kPlanetHull);
    hullMaterial_->SetColor("_Color", Color(0.30f, 0.24f, 0.20f, 1.0f));
    hullMaterial_->SetColor("_EmissionColor", Color(3.2f, 1.1f, 0.25f, 1.0f));
    hullMaterial_->SetFloat("_Radius", settings.radius);
    hullMaterial_->SetFloat("_MoltenDepth", 1.0f);

    // The voxel body: generated on wake, re-meshed in the flush, drawn by region meshes.
    Node& body = node.CreateChild("Hull");
    body.SetActive(false);  // components wake when added to an active node: configure them first
    auto& volume = body.AddComponent<VoxelVolumeComponent>();
    volume.settings.volume.depth = settings.voxelDepth;
    volume.settings.generator.radius = settings.radius;
    volume.settings.generator.reliefAmplitude = kRelief;
    volume.settings.generator.seed = 7;
    volume.settings.generateOnAwake = true;
    auto& hull = body.AddComponent<MarchingCubesHullComponent>();
    hull.settings.volume = &volume;
    hull.settings.material = hullMaterial_;
    body.AddComponent<HullRenderer>().settings.hull = &hull;
    body.layer = kLayer;
    body.AddComponent<VoxelFieldCollider>();  // physics asks the volume itself: craters count at once
    body.SetActive(true);
    body_ = &volume;

    // The painted skin over it.
    const float skinRadius = settings.radius + kSkinLift;
    const int skinHeight = settings.skinWidth / 2;
    const auto earth = MakeEarthSkin(settings.skinWidth, skinHeight, 7);
    const auto pixels = earth->GetPixels32();
    Node& surface = node.CreateChild("Surface");
    auto& paintable = surface.AddComponent<PaintableTextureComponent>(
        std::make_shared<PaintableTexture>(PaintableTexture::UvSphere(
            settings.skinWidth, skinHeight, skinRadius, std::vector<uint8_t>(pixels.begin(), pixels.end()))));
    auto& painted = surface.AddComponent<PaintedSurface>();
    painted.settings.paintable = &paintable;
    skin_ = &paintable;

    skinMaterial_ = std::make_shared<Material>(shaders::kPlanetSkin);
    skinMaterial_->SetMainTexture(painted.Texture());
    skinMaterial_->SetColor("_RimColor", Color(0.35f, 0.6f, 1.0f, 1.2f));
    skinMaterial_->SetFloat("_Cutoff", 0.5f);
    skinMaterial_->SetFloat("_Glossiness", 0.35f);
    surface.AddComponent<MeshFilter>(MakeUvSphere(skinRadius, 128, 64));
    surface.AddComponent<MeshRenderer>(skinMaterial_);

    // A thin blue glow around the limb.
    auto air = std::make_shared<Material>(shaders::kAtmosphere);
    air->SetColor("_Color", Color(0.3f, 0.55f, 1.0f, 2.2f));
    air->SetFloat("_Power", 1.3f);
    Node& atmosphere = node.CreateChild("Atmosphere");
    atmosphere.AddComponent<MeshFilter>(MakeUvSphere(skinRadius * 1.06f, 96, 48));
    atmosphere.AddComponent<MeshRenderer>(air);

    brush_.settings.blendMode = PaintBlendMode::EraseScorched;
    // A soft brown-black scorch that fades into the ground around the hole.
    brush_.settings.color = Color(0.2f, 0.13f, 0.09f, 1.0f);
    brush_.settings.hardness = 0.6f;
}

std::optional<PlanetHit> SandboxPlanet::Raycast(const Ray& ray, float maxDistance) const {
    // Through burnt skin the ray meets the carved body; elsewhere the body just below the skin.
    if (const auto hit = Physics().Raycast(ray.origin, ray.direction, maxDistance, 1u << kLayer)) {
        return PlanetHit{hit->point, hit->normal, hit->distance};
    }
    return std::nullopt;
}

float SandboxPlanet::BodyValueAt(Vec3 worldPoint) const {
    return body_->ValueAt(worldPoint);
}

void SandboxPlanet::Crater(Vec3 point, float craterRadius) {
    body_->ModifySphere(point, kIdentity, craterRadius, settings.craterDepth, kCarveValue,
                        VoxelModifyMode::Set);
    // The hole matches the crater's mouth; the scorch reaches well beyond it.
    brush_.settings.radius = craterRadius * 1.8f;
    brush_.settings.scorchWidth = 1.0f - 0.95f / 1.8f;
    brush_.Paint(PaintableTextureComponent::ActiveTargets(), point);
}

void SandboxPlanet::Burn(Vec3 point, float burnRadius) {
    body_->ModifySphere(point, kIdentity, burnRadius, settings.burnDepth, kCarveValue,
                        VoxelModifyMode::Subtractive);
    brush_.settings.radius = burnRadius * 1.8f;
    brush_.settings.scorchWidth = 1.0f - 0.9f / 1.8f;
    brush_.Paint(PaintableTextureComponent::ActiveTargets(), point);
}

void SandboxPlanet::ResetPlanet() {
    body_->ClearRestrictions();
    body_->ResetData();
    body_->Generate();
    skin_->Clear();
}

bool SandboxPlanet::IsBurnt(Vec3 worldPoint) const {
    const PaintableTexture& texture = *skin_->texture;
    const Vec3 d = SafeNormalize(skin_->GetNode().InverseTransformPoint(worldPoint));
    const float lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    float lon = std::atan2(d.z, d.x);
    if (lon < 0.0f) {
        lon += 2.0f * std::numbers::pi_v<float>;
    }
    const int x = std::clamp(static_cast<int>(lon / (2.0f * std::numbers::pi_v<float>)*texture.Width()), 0,
                             texture.Width() - 1);
    const int y = std::clamp(static_cast<int>((lat / std::numbers::pi_v<float> + 0.5f) * texture.Height()), 0,
                             texture.Height() - 1);
    return texture.Pixels()[(static_cast<size_t>(y) * texture.Width() + x) * 4 + 3] < 128;
}

}  // namespace wb::sandbox
