#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "packages/paint/Brushes.h"
#include "packages/paint/PaintableTexture.h"

namespace wb {

/// A paintable texture on the node whose mesh wears it. While enabled it is one of the textures the
/// brushes reach. It has no settings: the texture is its own, and a copy from a template gets its own
/// unpainted copy of it.
class PaintableTextureComponent : public Cloneable<PaintableTextureComponent> {
  public:
    PaintableTextureComponent() = default;
    explicit PaintableTextureComponent(std::shared_ptr<PaintableTexture> texture)
        : texture(std::move(texture)) {}
    PaintableTextureComponent(const PaintableTextureComponent& other);
    /// A world torn down with the engine sends no OnDisable: leave the registry here too.
    ~PaintableTextureComponent() override;

    std::shared_ptr<PaintableTexture> texture;

    void OnEnable() override;
    void OnDisable() override;

    /// Returns the texture to its unpainted original.
    void Clear();
    /// The enabled paintable textures with their current model-to-world transforms.
    static std::vector<PaintTarget> ActiveTargets();

  private:
    bool registered_ = false;
};

/// The scene's sphere brush: paints into every enabled paintable texture it reaches.
class SphereBrushComponent : public Cloneable<SphereBrushComponent> {
  public:
    using Settings = BrushSettings;
    Settings settings;
    /// The painting call of the game's damage code (preview, priority, pressure and seed are accepted
    /// for its signature; a stroke is never a preview here). Returns the texels changed.
    int HandleHitPoint(bool preview, int priority, float pressure, int seed, Vec3 position, Quat rotation);
    int Paint(Vec3 position, Quat rotation = kIdentity);
};

/// The scene's decal brush, likewise.
class DecalBrushComponent : public Cloneable<DecalBrushComponent> {
  public:
    struct Settings : BrushSettings {
        std::shared_ptr<const DecalShape> shape;  ///< a disc when empty
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    int HandleHitPoint(bool preview, int priority, float pressure, int seed, Vec3 position, Quat rotation);
    int Paint(Vec3 position, Quat rotation);
};

}  // namespace wb
