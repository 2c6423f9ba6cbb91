#include "game/services/Admob.h"

namespace wb {

Admob::~Admob() = default;

}  // namespace wb
