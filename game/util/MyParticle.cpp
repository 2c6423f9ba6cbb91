#include "game/util/MyParticle.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/util/SimplePool.h"

namespace wb {

void MyParticle::Awake() {
    m_particle = GetNode().GetComponentInChildren<ParticleSystem>(true);
}

void MyParticle::OnEnable() {
    Node& node = GetNode();
    if (m_particle != nullptr) {
        StartRoutine(ieDespawn(m_particle->settings.main.startLifetime));
    } else {
        // Without a particle system there is no lifetime to wait for: the node drifts and stays out.
        Log::Warning("MyParticle on '" + node.name +
                     "' has no particle system below it; it will not return itself.");
    }
    const float speed = Random::Range(minSpeed, maxSpeed);
    tween::Move(node, node.Position() + node.Forward() * 10.0f, speed).SetSpeedBased();
}

// Stale returns and half-finished drifts must not follow a node that was handed out again.
void MyParticle::OnDisable() {
    StopAllRoutines();
    tween::Kill(GetNode());
}

Routine MyParticle::ieDespawn(float seconds) {
    co_await WaitSeconds{seconds};
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
