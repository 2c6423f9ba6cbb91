#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/ui/UiTypes.h"

namespace wb {

/// The authored sprites of the lists: sky thumbnails, planet thumbnails (by planet table row) and weapon
/// icons (by weapon table row, WeaponType - 1).
class SpriteMgr : public Cloneable<SpriteMgr, Behaviour> {
  public:
    void Awake() override;

    std::vector<std::shared_ptr<Sprite>> spriteNebulas;
    std::vector<std::shared_ptr<Sprite>> spritePlanets;
    std::vector<std::shared_ptr<Sprite>> spriteWeapons;
};

}  // namespace wb
