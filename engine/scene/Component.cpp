/*
 * Switches a component on or off and lets the world react; without a world, just the flag changes.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace wb {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (node_ != nullptr && node_->GetWorld() != nullptr) {
        node_->GetWorld()->RefreshComponent(*this);
    }
}

}  // namespace wb
