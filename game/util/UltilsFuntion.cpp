/*
 * Reads text resources; an empty result does not tell a missing resource from an empty one.
 */
#include "game/util/UltilsFuntion.h"

#include "engine/scene/Resources.h"

namespace wb {

std::string UltilsFuntion::LoadTextFile(std::string_view path) {
    return Resources::LoadText(path).value_or("");
}

}  // namespace wb
