#pragma once

#include <optional>
#include <string_view>

#include "engine/scene/Behaviour.h"
#include "game/core/GameTypes.h"

namespace wb {

class Engine;

/// Automation: takes the game into gameplay on its first home frame, the way the home screen's play
/// button does (the planet chosen, EnterGameplay, the gameplay screen shown once it exists), so that
/// gameplay can be scripted from the command line.
class GameplayStart : public Cloneable<GameplayStart, Behaviour> {
  public:
    PlanetType planet = PlanetType::Earth;
    /// Picks a weapon too (the weapon list's choice, for runs that need one before the screens exist).
    std::optional<WeaponType> weapon;

    void Start() override;
};

/// A planet by its name ("Earth") or index ("0"), or nothing.
std::optional<PlanetType> PlanetByName(std::string_view name);

/// A weapon by its WeaponType name ("SmallRocket"), or nothing.
std::optional<WeaponType> WeaponByName(std::string_view name);

/// Makes the home scene start in gameplay on `planet` (and with `weapon`, when given): the scene's
/// builder gains a GameplayStart created after everything else, so it runs after the planet's first frame.
void StartInGameplay(Engine& engine, PlanetType planet, std::optional<WeaponType> weapon = std::nullopt);

}  // namespace wb
