#pragma once

#include <filesystem>

namespace wb {

/// The folder where the game keeps what outlives a run (preferences, snapshots):
/// $WORLDBREAKER_DATA_DIR when set (tests point it at a temporary folder), else
/// $XDG_DATA_HOME/worldbreaker, else ~/.local/share/worldbreaker. Read anew on every call; not created.
std::filesystem::path PersistentDataFolder();

}  // namespace wb
