/*
 * Spawns pooled copies of a prefab at random points in a disc around the first child, in a counted
 * burst or an endless loop. Play starts the routine that calls EmitOnce and then waits, over and
 * over; Stop or disabling the node ends it.
 */
#include "game/util/MySpawnParticle.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "game/util/SimplePool.h"

namespace wb {

void MySpawnParticle::Awake() {
    Node& node = GetNode();
    trSpawnPoint = node.ChildCount() > 0 ? node.Child(0)->Ref() : NodeRef();
    m_particle = node.GetComponent<ParticleSystem>();
}

void MySpawnParticle::OnDisable() {
    isPlaying = false;
    StopAllRoutines();
}

void MySpawnParticle::Play(float delaySpawn) {
    isPlaying = true;
    // A second Play replaces the running routine, so two never emit side by side.
    if (corouSpawn.IsRunning()) {
        StopRoutine(corouSpawn);
    }
    corouSpawn = StartRoutine(ieSpawn(delaySpawn));
    hasRoutine_ = true;
}

void MySpawnParticle::Stop() {
    if (!hasRoutine_) {
        return;
    }
    StopRoutine(corouSpawn);
    isPlaying = false;
}

void MySpawnParticle::EmitOnce() {
    Node* spawnPoint = trSpawnPoint.Get();
    if (spawnPoint == nullptr || !particlePrefab) {
        Log::Warning("MySpawnParticle on '" + GetNode().name +
                     "' needs a first child as spawn point and a particlePrefab.");
        return;
    }
    // Without a particle system the radius is 0 and each copy appears at the node's origin. With
    // radius 2, a point of (0.5, 0) gives (1, 0, 0).
    const float radius = m_particle != nullptr ? m_particle->settings.shape.radius : 0.0f;
    const Vec2 point = Random::InsideUnitCircle();
    spawnPoint->localPosition = Vec3(point.x * radius, point.y * radius, 0.0f);
    SimplePool::Spawn(particlePrefab, spawnPoint->Position(), spawnPoint->Rotation());
}

Routine MySpawnParticle::ieSpawn(float delaySpawn) {
    isPlaying = true;
    const int count = Random::Range(minEmision, maxEmision);
    // A count of 4 gives 0.25 seconds between copies. A count of 0 gives an endless wait: a loop
    // emits once, a burst not at all.
    double interval = count > 0 ? 1.0 / static_cast<double>(count) : std::numeric_limits<double>::infinity();
    if (delaySpawn > 0.0f) {
        // A positive delaySpawn replaces the interval between copies; it does not hold back the
        // first one.
        interval = delaySpawn;
    }
    if (isLoop) {
        for (;;) {
            EmitOnce();
            co_await WaitSeconds{interval};
        }
    }
    // The wait also follows the last copy, so 4 copies at 0.25 keep isPlaying true for about a
    // second.
    for (int i = 0; i < count; ++i) {
        EmitOnce();
        co_await WaitSeconds{interval};
    }
    isPlaying = false;
}

}  // namespace wb
