#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace wb {

class Engine;

/// The game's state as one JSON object, for automation and tests: the frame and clocks, the shared
/// variables, the stored preferences, the screens shown, every active node, the pools, and the sections
/// that subsystems add (the ad SDK's calls, the sounds started, the planet, the weapons).
class StateDump {
  public:
    using Section = std::function<nlohmann::json()>;

    /// Adds (or replaces) a top-level key filled by `section` at every dump.
    static void AddSection(std::string key, Section section);
    static void RemoveSection(const std::string& key);

    static nlohmann::json Capture(Engine& engine);
    /// "home", "gameplay", or "loading" before the home scene has its game manager.
    static std::string Mode();
};

}  // namespace wb
