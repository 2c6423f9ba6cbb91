/*
 * Moves or turns one target node at random; both actions do nothing when the target reference is
 * empty.
 */
#include "game/util/TestScript.h"

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

namespace wb {

void TestScript::Update() {
    if (Engine::Get().input.GetKeyDown(Key::R)) {
        RotateTarget();
    }
}

void TestScript::RotateTarget() {
    Node* target = trTarget.Get();
    if (target == nullptr) {
        return;
    }
    const Vec3 p = Random::InsideUnitSphere() * 10.0f;
    target->SetPosition(p);
    // A point almost at the origin gives no usable direction, so the target then keeps its facing.
    if (glm::length(p) > 1e-6f) {
        target->SetForward(-glm::normalize(p));
    }
}

void TestScript::RotateRight() {
    Node* target = trTarget.Get();
    if (target == nullptr) {
        return;
    }
    tween::Kill(*target);
    // The draw is added to the current yaw: 200 degrees plus a draw of 300 asks for 500.
    const Vec3 euler = target->EulerAngles() + Vec3(0.0f, Random::Range(0.0f, 360.0f), 0.0f);
    tween::Rotate(*target, euler, 1.0f, RotateMode::FastBeyond360);
}

}  // namespace wb
