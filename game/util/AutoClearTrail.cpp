/*
 * Looks up the trail once on waking and empties it at each disable; a node without one is left
 * alone.
 */
#include "game/util/AutoClearTrail.h"

#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"

namespace wb {

void AutoClearTrail::Awake() {
    trail = GetNode().GetComponent<TrailRenderer>();
}

void AutoClearTrail::OnDisable() {
    if (trail != nullptr) {
        trail->Clear();
    }
}

}  // namespace wb
