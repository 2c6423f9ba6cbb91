/*
 * Gives a thrown rock its gravity by accelerating its rigidbody toward the planet node on each
 * update.
 */
#include "content/sandbox/SandboxRock.h"

#include "engine/physics/Rigidbody.h"

namespace wb::sandbox {

void SandboxRock::Update() {
    Node* centre = settings.planet.Get();
    Rigidbody* body = GetNode().GetComponent<Rigidbody>();
    if (centre == nullptr || body == nullptr) {
        return;
    }
    // Normalizing makes the pull equally strong at any distance.
    const Vec3 toCentre = SafeNormalize(centre->Position() - body->Position());
    body->AddForce(toCentre * settings.pull, ForceMode::Acceleration);
}

}  // namespace wb::sandbox
