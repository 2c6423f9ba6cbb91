#pragma once

#include "game/services/BaseAds.h"

namespace wb {

/// A network the game names but does not use: every call does nothing and nothing is ever loaded.
class Admob final : public BaseAds {
  public:
    Admob() = default;
    ~Admob() override;
};

}  // namespace wb
