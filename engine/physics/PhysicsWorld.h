#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Singleton.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/FieldCollider.h"
#include "engine/physics/Rigidbody.h"

namespace wb {

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    /// Shapes closer than this touch; a resting body keeps this gap.
    float contactOffset = 0.01f;
    /// Coulomb friction of every contact (one material for all): a body pressed onto a surface rests on
    /// slopes up to atan(friction) and a glancing hit loses sliding speed.
    float friction = 0.6f;
    /// A body blocked by a surface slides along it this many times per step at most.
    int maxSlideIterations = 3;
    /// A collider moved further than this between two steps by code or a tween was placed, not moved:
    /// it is not swept across the gap.
    float teleportDistance = 5.0f;
};

/// The physics system: integrates bodies at the fixed step, sweeps every moving collider, keeps bodies
/// out of solid colliders, reports contacts and trigger entries, and answers ray casts.
///
/// Each step: bodies integrate forces, drag and velocity; each dynamic body is swept (conservative
/// advancement) against every collider it may touch and stops at the first solid contact, loses the
/// velocity into the surface and slides the rest of the way along it (no bounce; Coulomb friction), then is
/// pushed back out of anything it still reaches into; a body made only of triggers stops for the step
/// where it first enters something, so that it is there when told. Kinematic bodies and moved static
/// colliders are swept from their last pose (they push nothing). Then the new contacts and trigger entries
/// are delivered in the order they happened, to the behaviours on the collider's node and on its body's node.
/// A callback that deactivates or destroys its node ends that node's events for the step.
///
/// Colliders and bodies register themselves while enabled; the engine makes the world when it starts, as
/// a system it owns and steps.
/// PhysicsWorld::Get() is the running engine's world; Find() is nullptr without an engine.
class PhysicsWorld : public EngineSystem, public Singleton<PhysicsWorld> {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;

    /// The nearest hit along the ray within `maxDistance` on the layers of `layerMask`. Triggers are
    /// skipped unless asked for; a ray that starts inside a primitive collider does not hit it.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                      uint32_t layerMask = kAllLayers, bool includeTriggers = false) const;

    /// The layer collision matrix (symmetric; every pair collides until told otherwise).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    PhysicsSettings settings;

    // Registration (colliders and bodies call these when they are enabled and disabled).
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);

  private:
    struct Entry;
    struct Touch;
    struct BodyMotion;
    void BuildEntries(float dt);
    void BuildCandidates();
    void ResolveDynamic(BodyMotion& motion);
    void SweepKinematic();
    std::optional<Touch> SweepPair(int own, const physics::WorldShape& ownFrom,
                                   const physics::WorldShape& ownTo, int other, float t0, float touch);
    std::optional<FieldContact> SweepField(uint64_t pairKey, const FieldCollider& field,
                                           const physics::WorldShape& from, const physics::WorldShape& to,
                                           float inflate, bool wasTouching);
    void Record(const Touch& touch);
    void Dispatch();
    bool Collides(const Entry& a, const Entry& b) const;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::array<uint32_t, 32> ignoreMask_{};
    uint32_t nextId_ = 1;

    // Per-step scratch, kept to reuse its memory.
    std::vector<Entry> entries_;
    std::vector<BodyMotion> motions_;
    std::vector<int> order_;  // entries by the low x of their bounds
    std::vector<std::pair<int, int>> pairs_;
    std::vector<int> candidateStart_;  // candidates of entry i: candidates_[start[i] .. start[i + 1])
    std::vector<int> candidates_;
    std::vector<Touch> slideScratch_;
    std::vector<std::pair<int, int>> solidScratch_;
    std::vector<Touch> touches_;
    std::unordered_map<uint64_t, size_t> touchIndex_;
    std::unordered_map<uint64_t, char> touching_;  // pairs in contact at the end of the last step

    // Field sweeps of this step and the last, by pair: a body resting on an unchanged field asks the same
    // question every step, and is told the same answer without the field being asked again.
    struct FieldQuery {
        uint64_t revision = 0;
        physics::WorldShape from;
        physics::WorldShape to;
        float inflate = 0.0f;
        bool wasTouching = false;
        std::optional<FieldContact> answer;
        int next = -1;  // the pair's next query in the same list
    };
    struct FieldQueries {
        std::vector<FieldQuery> queries;
        std::unordered_map<uint64_t, int> first;  // by pair
    };
    std::array<FieldQueries, 2> fieldQueries_;  // [0] this step's, [1] the last step's
};

/// The physics world of the running engine (PhysicsWorld::Get()).
PhysicsWorld& Physics();

/// `Physics().Raycast(...)`.
inline std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                         uint32_t layerMask = kAllLayers, bool includeTriggers = false) {
    return Physics().Raycast(origin, direction, maxDistance, layerMask, includeTriggers);
}

}  // namespace wb
