#pragma once

#include <cstdint>

#include "engine/scene/Behaviour.h"

namespace wb {

/// The ray-cast layer masks: the planet body alone, and the planet body or a shield.
class LayermaskMgr : public Cloneable<LayermaskMgr, Behaviour> {
  public:
    void Awake() override;

    uint32_t maskCorePlanet = 0;
    uint32_t maskCoreShieldMix = 0;
};

}  // namespace wb
