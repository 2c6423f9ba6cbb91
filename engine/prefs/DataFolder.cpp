/*
 * Picks the data folder from the first environment variable that is usable, and otherwise uses one
 * under the current directory.
 */
#include "engine/prefs/DataFolder.h"

#include <cstdlib>

namespace wb {
namespace {

// An empty variable counts as unset. The pointer belongs to the environment, so a later setenv may
// make it invalid.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path PersistentDataFolder() {
    if (const char* dir = NonEmptyEnv("WORLDBREAKER_DATA_DIR")) {
        return dir;
    }
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME");
        xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "worldbreaker";
    }
    if (const char* home = NonEmptyEnv("HOME")) {
        return std::filesystem::path(home) / ".local" / "share" / "worldbreaker";
    }
    return std::filesystem::current_path() / "worldbreaker-data";
}

}  // namespace wb
