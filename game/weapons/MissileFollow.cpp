#include "game/weapons/MissileFollow.h"

#include "engine/physics/Rigidbody.h"

namespace wb {

void MissileFollow::Awake() {
    rb = GetNode().GetComponent<Rigidbody>();
}

void MissileFollow::Update() {
    Node* chased = target.Get();
    Rigidbody* body = rb.Get();
    if (chased == nullptr || body == nullptr) {
        return;
    }
    targetDir = SafeNormalize(chased->Position() - body->Position());
    currentDir = GetNode().Forward();
    crossProduct = glm::cross(targetDir, currentDir);
    // Turns toward the target at a rate that grows with the sine of the angle between the two.
    body->angularVelocity = -SafeNormalize(crossProduct) * speed * glm::length(crossProduct);
    body->velocity = currentDir * speed;
}

}  // namespace wb
