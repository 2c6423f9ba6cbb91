#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Behaviour.h"

namespace wb {

/// The authored sky materials offered as backgrounds, and the hull material of each planet (by planet
/// table row).
class MaterialMgr : public Cloneable<MaterialMgr, Behaviour> {
  public:
    void Awake() override;

    std::vector<MaterialPtr> mat_nebula_skies;
    std::vector<MaterialPtr> mat_surface_planet;
};

}  // namespace wb
