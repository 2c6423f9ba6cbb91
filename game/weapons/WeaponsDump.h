#pragma once

#include <nlohmann/json.hpp>

namespace wb {

class World;

/// The weapons' part of the state dump: every weapon, effect and shell that is out (an active pooled
/// node whose root carries a weapon, effect or shell behaviour), with its template, position and state.
class WeaponsDump {
  public:
    static nlohmann::json Capture(const World& world);
    /// Adds the "weapons" section to the state dump.
    static void Register();
};

}  // namespace wb
