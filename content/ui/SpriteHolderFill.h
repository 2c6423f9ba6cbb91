#pragma once

#include <cstddef>
#include <memory>

#include "engine/scene/Behaviour.h"

namespace wb {

namespace ui {
class SnapshotBuffers;
}

/// Fills the sprite holder on its node when it is created: planet thumbnails from the planets' skins (the
/// scene's own surfaces when the planet is there, else a fresh set), a thumbnail of each sky, and the
/// weapon icons. The weapon icons start as drawn pictures; from the first frames on, one a frame, each
/// is repainted from its weapon's model, so that loading the scene does not wait for them.
class SpriteHolderFill : public Cloneable<SpriteHolderFill, Behaviour> {
  public:
    SpriteHolderFill();
    /// A copy starts its repainting afresh.
    SpriteHolderFill(const SpriteHolderFill& other);
    ~SpriteHolderFill() override;

    void Awake() override;
    void Update() override;

    /// The weapon row whose icon is repainted next; the weapon list's length once all are done.
    size_t NextWeaponIcon() const { return nextWeaponIcon_; }

  private:
    size_t nextWeaponIcon_ = 0;
    /// The renderer's memory while icons are still to come.
    std::unique_ptr<ui::SnapshotBuffers> buffers_;
};

}  // namespace wb
