#pragma once

#include <array>

#include "engine/core/Math.h"
#include "game/core/GameTypes.h"

namespace wb {

/// What a weapon's launch step starts from: where the aim ray hit the planet, and the launch point
/// (the world position of the camera's first child).
struct LaunchContext {
    Vec3 hitPoint{0.0f};
    Vec3 launchPoint{0.0f};
};

/// The launch step of each launched weapon, run by the weapon input loop when a press on the planet
/// passes the weapon's spawn delay. Each weapon's code installs its own step (the content that registers
/// the weapon's template does it), so the loop knows no weapon's details.
class WeaponLaunch {
  public:
    using Step = void (*)(const LaunchContext&);

    static void Set(WeaponType type, Step step) { Steps()[static_cast<size_t>(type)] = step; }
    /// Whether the weapon has a launch step installed.
    static bool Has(WeaponType type) {
        const auto index = static_cast<size_t>(type);
        return index < Steps().size() && Steps()[index] != nullptr;
    }
    /// Runs the weapon's step; false when it has none (None, the held Laser, or a weapon not installed).
    static bool Launch(WeaponType type, const LaunchContext& context) {
        const auto index = static_cast<size_t>(type);
        if (index >= Steps().size() || Steps()[index] == nullptr) {
            return false;
        }
        Steps()[index](context);
        return true;
    }

  private:
    static std::array<Step, 11>& Steps() {
        static std::array<Step, 11> steps{};
        return steps;
    }
};

}  // namespace wb
