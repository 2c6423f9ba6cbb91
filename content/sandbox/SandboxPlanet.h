#pragma once

#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Behaviour.h"

namespace wb::sandbox {

struct PlanetHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
};

/// The sandbox's destructible planet: a hull that shows molten rock where it is cut and a painted skin
/// over it. Craters burn the skin away (scorched rim) and carve the body.
class SandboxPlanet : public Cloneable<SandboxPlanet, Behaviour> {
  public:
    float radius = 8.0f;

    SandboxPlanet() = default;
    SandboxPlanet(const SandboxPlanet& other) : Cloneable(other), radius(other.radius) {}

    void Awake() override;

    /// Nearest point of the planet along the ray.
    std::optional<PlanetHit> Raycast(const Ray& ray, float maxDistance) const;
    /// A crater: carves a sphere of `craterRadius` and burns the skin around it.
    void Crater(Vec3 point, float craterRadius);
    /// One step of the laser: a small, deep burn.
    void Burn(Vec3 point, float burnRadius);
    /// Regenerates the body and clears the skin.
    void ResetPlanet();

    /// True when the skin at this world point of the surface is burnt away.
    bool IsBurnt(Vec3 worldPoint) const;
    const std::shared_ptr<Texture2D>& Skin() const { return skin_; }

  private:
    void PaintScorch(Vec3 worldPoint, float holeRadius, float rimRadius);

    std::shared_ptr<Texture2D> skin_;
    std::vector<uint8_t> skinOriginal_;
    MaterialPtr skinMaterial_;
    MaterialPtr hullMaterial_;
};

}  // namespace wb::sandbox
