#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/NodeRef.h"
#include "engine/scene/Template.h"

namespace wb {

/// The instances of one template: a last-in, first-out stack of free instances and a counter that
/// names new ones "<template> (<n>)".
class Pool {
  public:
    Pool(TemplatePtr prefab, int initialQuantity);

    /// A free instance placed at the pose and activated, or a new one. An instance that goes back to the
    /// pool as it wakes is handed back inactive.
    Node& Spawn(Vec3 position, Quat rotation);
    void Despawn(Node& node);

    int nextId = 1;
    std::vector<NodeRef> inactive;
    NodeRef lastObjectActive;
    TemplatePtr prefab;

  private:
    Node& Create(Vec3 position, Quat rotation);
};

}  // namespace wb
