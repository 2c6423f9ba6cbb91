/*
 * Shifts the node each frame along its current up axis, so turning the node bends its path.
 */
#include "game/util/MovingObjectDirection.h"

#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace wb {

void MovingObjectDirection::Update() {
    Node& node = GetNode();
    node.SetPosition(node.Position() + node.Up() * speed * Time().deltaTime);
}

}  // namespace wb
