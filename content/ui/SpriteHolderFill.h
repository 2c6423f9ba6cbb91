#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Fills the sprite holder on its node when it is created: planet thumbnails from the planets' skins (the
/// scene's own surfaces when the planet is there, else a fresh set), a thumbnail of each sky, and the
/// weapon icons.
class SpriteHolderFill : public Cloneable<SpriteHolderFill, Behaviour> {
  public:
    void Awake() override;
};

}  // namespace wb
