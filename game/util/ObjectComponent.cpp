/*
 * Takes a copy of the colour list's single source on waking: the node's own renderer material,
 * leaving the list empty without one.
 */
#include "game/util/ObjectComponent.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace wb {

void ObjectComponent::Awake() {
    MatDefaultColor.clear();
    if (auto* renderer = GetNode().GetComponent<MeshRenderer>(); renderer != nullptr && renderer->settings.material) {
        MatDefaultColor.push_back(renderer->settings.material->color());
    }
}

}  // namespace wb
