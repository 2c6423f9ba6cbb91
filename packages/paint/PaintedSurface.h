#pragma once

#include <memory>

#include "engine/render/Texture2D.h"
#include "engine/scene/Component.h"
#include "packages/paint/PaintComponents.h"

namespace wb {

/// Shows a paintable texture with the engine's renderer: keeps an engine texture (for a material's
/// "_MainTex") in step with it. Just before each frame is drawn, after every flush, the texels painted
/// since the last frame are copied and only their rectangle is uploaded.
class PaintedSurface : public Cloneable<PaintedSurface> {
  public:
    struct Settings {
        ComponentRef<PaintableTextureComponent> paintable;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    PaintedSurface() = default;
    /// A copy from a template keeps the settings and makes its own engine texture.
    PaintedSurface(const PaintedSurface& other) : Cloneable(other), settings(other.settings) {}

    /// The engine texture that mirrors the paintable one (made on first use; bilinear, no mip levels,
    /// since painted skins change every few frames). It stays the same object unless the paintable
    /// texture changes size.
    const std::shared_ptr<Texture2D>& Texture();

    /// Lets go of the engine texture without syncing it, for a surface of the same size to take with
    /// GiveTexture instead of allocating one; the next Sync here makes a new one.
    std::shared_ptr<Texture2D> TakeTexture();
    /// Shows the paintable texture through `texture` (one let go of elsewhere): copied whole into it at the
    /// next Sync when the sizes match, else a new one is made as usual.
    void GiveTexture(std::shared_ptr<Texture2D> texture);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Copies what was painted since the last call (the renderer calls it before drawing).
    void Sync();

  private:
    std::shared_ptr<Texture2D> texture_;
    const PaintableTexture* source_ = nullptr;
    uint64_t seenVersion_ = 0;
    int hook_ = 0;
};

}  // namespace wb
