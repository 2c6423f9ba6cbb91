/*
 * Moves bodies in fixed steps by sweeping shapes along their paths, and answers ray casts from the
 * live colliders. A step turns bodies and colliders into motions and entries, pairs the entries
 * whose swept bounds meet, moves each dynamic body until it is blocked and lets it slide on,
 * sweeps kinematic colliders, and last calls the behaviours. Motions, entries and touches refer to
 * each other by index into lists rebuilt every step, so the phases must keep that order. The set
 * of touching pairs outlives the step: a callback runs for a pair that was not in it before.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/Profile.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

using physics::Aabb;
using physics::WorldShape;

namespace {

// Static also covers a collider without a live body that code moves: it is swept from its previous
// pose, but two Static entries are not tested against each other.
enum class Motion { Static, Kinematic, Dynamic };

// The smaller id goes into the high half, so ids (7, 3) and (3, 7) give the same key and a pair is
// found again whichever side asks.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) {
        std::swap(a, b);
    }
    return (static_cast<uint64_t>(a) << 32) | b;
}

/// The shape `s` (placed with its body at p0, q0) carried along to the body pose p, q.
WorldShape Carry(const WorldShape& s, Vec3 p0, Quat q0, Vec3 p, Quat q) {
    // The turn from the old body rotation to the new one. Applying it to the offset from p0 as
    // well as to the shape's own rotation keeps the shape rigidly fixed to its body.
    const Quat dq = q * glm::inverse(q0);
    WorldShape out = s;
    out.centre = dq * (s.centre - p0) + p;
    out.rotation = glm::normalize(dq * s.rotation);
    return out;
}

// Compares exactly, so the slightest move or turn counts as motion. Size is not looked at.
bool Stationary(const WorldShape& from, const WorldShape& to) {
    return from.centre == to.centre && from.rotation == to.rotation;
}

// Uses the bounding radius instead of the shape's extents, so the box holds the shape however it
// turns on its way between the two poses.
Aabb SweptBounds(const WorldShape& from, const WorldShape& to, float extra) {
    const float r = std::max(from.BoundingRadius(), to.BoundingRadius()) + extra;
    return {glm::min(from.centre, to.centre) - Vec3(r), glm::max(from.centre, to.centre) + Vec3(r)};
}

// A radius of 0 makes the sample a bare point, as used for the corners and face centres of a box.
struct FieldSample {
    Vec3 offset;  // in the shape's frame
    float radius;
};

/// Spheres that stand for a shape against a density field: exact for a sphere, a row of spheres for a
/// capsule, and for a box its inner sphere plus its corners and face centres.
int FieldSamples(const WorldShape& s, std::array<FieldSample, 16>& out) {
    switch (s.kind) {
        case physics::ShapeKind::Sphere:
            out[0] = {Vec3{0.0f}, s.radius};
            return 1;
        case physics::ShapeKind::Capsule: {
            Vec3 axis{0.0f};
            axis[s.axis] = 1.0f;
            // Spaces the spheres at most one radius apart until the cap of 16, the size of `out`.
            // Radius 0.5 and half height 1 give ceil(2 / 0.5) + 1 = 5 spheres, 0.5 apart. The
            // minimum of 2 keeps the division by n - 1 below from being a division by zero.
            const int n = std::clamp(
                static_cast<int>(std::ceil(2.0f * s.halfHeight / std::max(s.radius, 1e-4f))) + 1, 2, 16);
            // The two ends first: a capsule lying or standing on a surface touches there.
            for (int k = 0; k < n; ++k) {
                // For n = 5 the spheres are written in the order 0, 4, 1, 2, 3. The order matters
                // to the field sweep, which stops at the first sample touching at the start and
                // keeps the earlier one on a tie.
                const int i = k == 0 ? 0 : (k == 1 ? n - 1 : k - 1);
                const float u =
                    -s.halfHeight + 2.0f * s.halfHeight * static_cast<float>(i) / static_cast<float>(n - 1);
                out[static_cast<size_t>(k)] = {axis * u, s.radius};
            }
            return n;
        }
        case physics::ShapeKind::Box: {
            const Vec3 h = s.halfExtents;
            int n = 0;
            // The largest ball around the centre that stays inside the box. With the 8 corners and
            // 6 face centres this makes 15 samples, which fit the 16 slots.
            out[static_cast<size_t>(n++)] = {Vec3{0.0f}, std::min({h.x, h.y, h.z})};
            // The three low bits of i pick the signs of x, y and z: i = 5 is the corner (+x, -y,
            // +z).
            for (int i = 0; i < 8; ++i) {
                out[static_cast<size_t>(n++)] = {
                    Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}, 0.0f};
            }
            for (int axis = 0; axis < 3; ++axis) {
                for (const float sign : {-1.0f, 1.0f}) {
                    Vec3 o{0.0f};
                    o[axis] = sign * h[axis];
                    out[static_cast<size_t>(n++)] = {o, 0.0f};
                }
            }
            return n;
        }
    }
    return 0;
}

// Returns the earliest touch of any sample of the shape. `inflate` widens each sample, so a
// contact is reported while there is still that much of a gap. Two cheaper tests come first and
// can settle a miss without going through the samples.
std::optional<FieldContact> SweepShapeAgainstField(const FieldCollider& field, const WorldShape& from,
                                                   const WorldShape& to, float inflate, bool wasTouching) {
    Vec3 centre{0.0f};
    float ballRadius = 0.0f;
    if (field.BoundingSphere(centre, ballRadius)) {
        const Vec3 path = to.centre - from.centre;
        const float len2 = glm::dot(path, path);
        // The point of the centre's path nearest to the ball. A path from (-10, 5, 0) to (10, 5,
        // 0) past a ball of radius 2 at the origin gives t = 0.5 and a distance of 5, so a shape
        // of bounding radius 1 is out of reach. A shape that stays in place has no path to divide
        // by and is measured where it is.
        const float t = len2 > 0.0f ? Clamp01(glm::dot(centre - from.centre, path) / len2) : 0.0f;
        const float reach = ballRadius + std::max(from.BoundingRadius(), to.BoundingRadius()) + inflate;
        if (glm::length(from.centre + path * t - centre) > reach) {
            return std::nullopt;
        }
    }
    // A sphere skips this test because its one sample would ask the same question again, and a
    // pair that was touching skips it because the answer would most likely be a hit, which settles
    // nothing.
    if (from.kind != physics::ShapeKind::Sphere && !wasTouching &&
        !field.SweepSphere(from.centre, to.centre,
                           std::max(from.BoundingRadius(), to.BoundingRadius()) + inflate)) {
        // Every sample moves inside the capsule swept by the bounding sphere: one query settles a miss.
        return std::nullopt;
    }
    std::array<FieldSample, 16> samples;
    const int n = FieldSamples(from, samples);
    std::optional<FieldContact> best;
    for (int i = 0; i < n; ++i) {
        const FieldSample& sample = samples[static_cast<size_t>(i)];
        // Each sample travels the straight line between its place in the two poses, so the arc of
        // a turning shape is replaced by its chord.
        const Vec3 a = from.centre + from.rotation * sample.offset;
        const Vec3 b = to.centre + to.rotation * sample.offset;
        if (auto c = field.SweepSphere(a, b, std::max(0.0f, sample.radius + inflate));
            c && (!best || c->fraction < best->fraction)) {
            best = c;
            if (best->fraction <= 0.0f) {
                break;  // touching at the start: nothing comes earlier
            }
        }
    }
    // Empty when no sample touched; otherwise the fraction is a share of the path from `from` to
    // `to`, not of the whole step.
    return best;
}

/// How far a shape resting in place reaches into the field (0 when it does not), and the way out.
float FieldPenetration(const FieldCollider& field, const WorldShape& s, Vec3& outward) {
    std::array<FieldSample, 16> samples;
    const int n = FieldSamples(s, samples);
    float deepest = 0.0f;
    for (int i = 0; i < n; ++i) {
        const FieldSample& sample = samples[static_cast<size_t>(i)];
        const Vec3 c = s.centre + s.rotation * sample.offset;
        // Start and end are the same point, which asks the field for the nearest surface point. A
        // corner (radius 0) lying 0.2 under the surface has a dot product of -0.2 and so a depth
        // of 0.2; a ball of radius 0.5 with its centre 0.3 above the surface also gives 0.2.
        if (const auto touch = field.SweepSphere(c, c, sample.radius)) {
            // A sphere touching at the start is told the nearest surface point: its depth follows.
            const float depth = sample.radius - glm::dot(c - touch->point, touch->normal);
            // `outward` is written together with a new deepest value, so it keeps what the caller
            // put there when the result is 0.
            if (depth > deepest) {
                deepest = depth;
                outward = touch->normal;
            }
        }
    }
    return deepest;
}

/// Calls `fn` on every live behaviour of `node` while the node stays active and `self` enabled.
template <class Fn>
void DeliverTo(Node& node, const Collider& self, const NodeRef& selfNode, Fn&& fn) {
    const NodeRef ref(node);
    for (int i = 0; i < node.ComponentCount(); ++i) {
        // Asked again before each component, because the callback just run may have switched off
        // the node or disabled the collider; the remaining behaviours then hear nothing.
        if (!ref || !selfNode || !node.ActiveInHierarchy() || !self.IsActiveAndEnabled()) {
            return;
        }
        if (auto* b = dynamic_cast<Behaviour*>(node.ComponentAt(i));
            b != nullptr && b->IsActiveAndEnabled()) {
            fn(*b);
        }
    }
}

// Debug drawing: how long a ray with no end is drawn, and the size of contact marks.
constexpr float kDrawnRayCap = 100.0f;
constexpr float kContactMarkWorld = 0.45f;
constexpr float kNormalDrawnWorld = 1.0f;

// Marks the contact point and draws a line of fixed length along the normal, away from the other
// shape.
void DrawContact(DebugDraw& draw, Vec3 point, Vec3 normal) {
    draw.Point(point, kContactMarkWorld, debug_colors::kContact);
    draw.Line(point, point + normal * kNormalDrawnWorld, debug_colors::kNormal);
}

}  // namespace

// One collider's part in the current step. `motionIndex` is -1 without a body in the step, a field
// leaves `from` and `to` at their defaults, and `bounds` means nothing while `bounded` is false.
struct PhysicsWorld::Entry {
    Collider* collider = nullptr;
    const FieldCollider* field = nullptr;
    Rigidbody* body = nullptr;
    Node* bodyNode = nullptr;
    int layer = 0;
    bool trigger = false;
    Motion motion = Motion::Static;
    int motionIndex = -1;
    WorldShape from;  // pose at the start of the step
    WorldShape to;    // pose at its end
    Aabb bounds;      // of the whole motion
    bool bounded = true;
};

// A meeting of two entries, given by their indices in entries_. `t` runs from 0 to 1 over the
// whole step, and the normal is stored for side a; Dispatch turns it round for side b.
struct PhysicsWorld::Touch {
    uint64_t key = 0;
    int a = 0;
    int b = 0;
    float t = 0.0f;  // when in the step they met
    Vec3 point{0.0f};
    Vec3 normalOnA{0.0f, 1.0f, 0.0f};  // from b toward a
    bool trigger = false;
};

// A live body's start pose (p0, q0) and its planned end pose (p1, q1), which ResolveDynamic
// replaces with the pose really reached. `entries` lists the shapes that move with a dynamic body;
// it stays empty for a kinematic one, and fields are left out.
struct PhysicsWorld::BodyMotion {
    Rigidbody* body = nullptr;
    Node* node = nullptr;
    Vec3 p0{0.0f};
    Quat q0 = kIdentity;
    Vec3 p1{0.0f};
    Quat q1 = kIdentity;
    std::vector<int> entries;
};

// Defined below Entry, Touch and BodyMotion because the lists holding them need the complete types
// to be built and destroyed.
PhysicsWorld::PhysicsWorld() = default;
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& Physics() {
    return PhysicsWorld::Get();
}

void PhysicsWorld::Register(Collider& collider) {
    collider.id_ = nextId_++;
    // The counter skips 0 when it wraps round.
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    // Without this reset the first step after enabling would sweep the collider all the way from
    // where it was when it was last active.
    collider.hasPrevious_ = false;
    if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) {
        colliders_.push_back(&collider);
    }
}

void PhysicsWorld::Unregister(Collider& collider) {
    // Erasing keeps the order of the others, and that order decides the order of the entries and
    // so how ties between contacts fall.
    std::erase(colliders_, &collider);
    collider.hasPrevious_ = false;
}

void PhysicsWorld::Register(Rigidbody& body) {
    // A body listed twice would have its velocity and gravity applied twice in one step.
    if (std::find(bodies_.begin(), bodies_.end(), &body) == bodies_.end()) {
        bodies_.push_back(&body);
    }
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    std::erase(bodies_, &body);
}

// Sets or clears both directions, so that a reader needs just one row: ignoring layers 3 and 5
// sets bit 5 in row 3 and bit 3 in row 5. Both layers may be the same, which stops a layer from
// colliding with itself.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    Expect(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32,
           "IgnoreLayerCollision: layers are 0..31");
    const auto a = static_cast<size_t>(layerA);
    const auto b = static_cast<size_t>(layerB);
    if (ignore) {
        ignoreMask_[a] |= 1u << b;
        ignoreMask_[b] |= 1u << a;
    } else {
        ignoreMask_[a] &= ~(1u << b);
        ignoreMask_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    Expect(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32,
           "GetIgnoreLayerCollision: layers are 0..31");
    return ((ignoreMask_[static_cast<size_t>(layerA)] >> layerB) & 1u) != 0;
}

// The filter for a pair, used when candidates are built and again when they are swept, because
// ResolveDynamic replaces the bounds of a body it has moved. Two fields have no shape to sweep
// against each other, and the colliders of one body do not touch among themselves. Entries without
// a body are not taken for one common body.
bool PhysicsWorld::Collides(const Entry& a, const Entry& b) const {
    if (((ignoreMask_[static_cast<size_t>(a.layer)] >> b.layer) & 1u) != 0 ||
        (a.field != nullptr && b.field != nullptr)) {
        return false;
    }
    if ((a.body != nullptr && a.body == b.body) || a.collider == b.collider) {
        return false;
    }
    return !a.bounded || !b.bounded || a.bounds.Overlaps(b.bounds);
}

void PhysicsWorld::BuildCandidates() {
    // Sort and sweep on x (Baraff 1992): only entries whose bounds overlap become candidates of each
    // other. The bounds hold the whole motion of the step, a slide included, so the lists stay valid
    // while bodies are resolved.
    const int n = static_cast<int>(entries_.size());
    order_.clear();
    pairs_.clear();
    std::vector<int>& unbounded = candidates_;  // reused as scratch until the lists are built
    unbounded.clear();
    for (int i = 0; i < n; ++i) {
        (entries_[static_cast<size_t>(i)].bounded ? order_ : unbounded).push_back(i);
    }
    std::sort(order_.begin(), order_.end(), [this](int x, int y) {
        return entries_[static_cast<size_t>(x)].bounds.min.x < entries_[static_cast<size_t>(y)].bounds.min.x;
    });
    const auto consider = [this](int i, int j) {
        const Entry& a = entries_[static_cast<size_t>(i)];
        const Entry& b = entries_[static_cast<size_t>(j)];
        // At least one side needs a body in the step. Two colliders without one report nothing,
        // even if code moves one into the other.
        if ((a.motion != Motion::Static || b.motion != Motion::Static) && Collides(a, b)) {
            pairs_.emplace_back(i, j);
        }
    };
    // With the entries sorted by their lowest x, the first one that begins beyond maxX ends the
    // search: every later one begins at least as far away. If i spans x from 0 to 2, an entry
    // starting at 1.5 is considered and one starting at 2.1 ends the loop.
    for (size_t k = 0; k < order_.size(); ++k) {
        const int i = order_[k];
        const float maxX = entries_[static_cast<size_t>(i)].bounds.max.x;
        for (size_t m = k + 1; m < order_.size(); ++m) {
            const int j = order_[m];
            if (entries_[static_cast<size_t>(j)].bounds.min.x > maxX) {
                break;
            }
            consider(i, j);
        }
    }
    // An entry without bounds has no place in the sorted order and is held against all others. Two
    // such entries would meet twice, so that pair is taken from the lower index.
    for (const int u : unbounded) {
        for (int j = 0; j < n; ++j) {
            if (j != u && (entries_[static_cast<size_t>(j)].bounded || j > u)) {
                consider(u, j);
            }
        }
    }
    // Lays the candidate lists of all entries end to end in one array; entry i owns the range from
    // candidateStart_[i] up to candidateStart_[i + 1]. Counts go one slot further and are then
    // summed. Pairs (0, 1) and (0, 2) among three entries give the starts 0, 2, 3, 4 and the lists
    // 1 2 | 0 | 0.
    candidateStart_.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& [i, j] : pairs_) {
        ++candidateStart_[static_cast<size_t>(i) + 1];
        ++candidateStart_[static_cast<size_t>(j) + 1];
    }
    for (int i = 0; i < n; ++i) {
        candidateStart_[static_cast<size_t>(i) + 1] += candidateStart_[static_cast<size_t>(i)];
    }
    // `unbounded` is this same vector, so the loop over it has to be finished before the contents
    // are replaced here.
    candidates_.assign(pairs_.size() * 2, 0);
    // A moving write position for each entry; candidateStart_ itself must keep the starts for the
    // readers.
    std::vector<int> fill(candidateStart_.begin(), candidateStart_.end() - 1);
    for (const auto& [i, j] : pairs_) {
        candidates_[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = j;
        candidates_[static_cast<size_t>(fill[static_cast<size_t>(j)]++)] = i;
    }
    // Each list in entry order, so that results do not depend on the sort.
    for (int i = 0; i < n; ++i) {
        std::sort(candidates_.begin() + candidateStart_[static_cast<size_t>(i)],
                  candidates_.begin() + candidateStart_[static_cast<size_t>(i) + 1]);
    }
}

// Bodies come first, because the colliders below look up their body's stepIndex_ to find the
// motion they belong to. Velocities are final for the free move here; the nodes are not moved
// until ResolveDynamic.
void PhysicsWorld::BuildEntries(float dt) {
    entries_.clear();
    motions_.resize(0);
    for (Rigidbody* body : bodies_) {
        // Marks the body as absent from this step, so that an index left from an earlier one
        // cannot point into the new motions_.
        body->stepIndex_ = -1;
        if (!body->IsActiveAndEnabled()) {
            continue;
        }
        body->stepIndex_ = static_cast<int>(motions_.size());
        BodyMotion& m = motions_.emplace_back();
        m.body = body;
        m.node = &body->GetNode();
        m.p0 = m.node->Position();
        m.q0 = m.node->Rotation();
        m.p1 = m.p0;
        m.q1 = m.q0;
        // A kinematic body keeps p1 equal to p0. Its motion is whatever moved its node since the
        // last step, and its colliders pick that up from their previous pose.
        if (!body->settings.isKinematic) {
            Vec3 acceleration = body->accumulatedAcceleration_;
            if (body->settings.useGravity) {
                acceleration += settings.gravity;
            }
            // The velocity is updated before the position, so gravity already acts on this step's
            // move: from rest, -10 over 0.02 s gives a speed of -0.2 and a move of -0.004. A
            // velocity change is added whole, an acceleration in proportion to dt.
            Vec3 v = body->velocity + body->accumulatedVelocityChange_ + acceleration * dt;
            // The floor at 0 lets strong drag stop the body but not reverse it: drag 60 at dt 0.02
            // would otherwise give a factor of -0.2.
            v *= std::max(0.0f, 1.0f - body->settings.drag * dt);
            const Vec3 w = body->angularVelocity * std::max(0.0f, 1.0f - body->settings.angularDrag * dt);
            body->velocity = v;
            body->angularVelocity = w;
            m.p1 = m.p0 + v * dt;
            const float angle = glm::length(w) * dt;
            // Without spin there is no axis to turn about. The turn is multiplied from the left,
            // so angularVelocity is taken in world axes.
            if (angle > 0.0f) {
                m.q1 = glm::normalize(AngleAxis(glm::degrees(angle), w) * m.q0);
            }
        }
        // Cleared for a kinematic body too, so that pushes it ignored do not break out at once
        // when it becomes dynamic. A body that is not active was skipped above and keeps its own.
        body->accumulatedAcceleration_ = Vec3{0.0f};
        body->accumulatedVelocityChange_ = Vec3{0.0f};
    }

    for (Collider* c : colliders_) {
        if (!c->IsActiveAndEnabled()) {
            continue;
        }
        Entry& e = entries_.emplace_back();
        e.collider = c;
        e.field = c->AsField();
        e.layer = c->Layer();
        e.trigger = c->IsTrigger();
        e.body = c->AttachedRigidbody();
        // A body found on the node or a parent counts only if it was given a motion above;
        // otherwise its collider takes part as a static one.
        if (e.body != nullptr && e.body->stepIndex_ >= 0) {
            e.bodyNode = &e.body->GetNode();
            e.motionIndex = e.body->stepIndex_;
            e.motion = e.body->settings.isKinematic ? Motion::Kinematic : Motion::Dynamic;
        } else {
            e.body = nullptr;
        }
        const int index = static_cast<int>(entries_.size()) - 1;
        // The field keeps `body` and `bodyNode`, so colliders of the same body still leave it
        // alone and callbacks reach that body's node, but it does not join the body's moving
        // shapes.
        if (e.field != nullptr) {
            e.motion = Motion::Static;  // a field is queried where it is now
            e.bounded = e.field->WorldBounds(e.bounds);
            continue;
        }
        const std::optional<WorldShape> shape = c->ComputeWorldShape();
        if (!shape) {
            entries_.pop_back();  // a collider type without a shape takes no part
            continue;
        }
        const WorldShape& now = *shape;
        // Twice the offset, because a pair already touching is swept with a doubled margin and
        // must not be lost to the bounds test.
        float extra = 2.0f * settings.contactOffset;
        if (e.motion == Motion::Dynamic) {
            BodyMotion& m = motions_[static_cast<size_t>(e.motionIndex)];
            // A dynamic body starts from where its node stands now, so a jump made by code since
            // the last step is not swept.
            e.from = now;
            e.to = Carry(now, m.p0, m.q0, m.p1, m.q1);
            extra += glm::length(m.p1 - m.p0);  // room for a slide
            m.entries.push_back(index);
        } else {
            // A jump longer than teleportDistance puts the collider in its new place without
            // touching what lies between. Distance is measured at the centre, so a turn of any
            // size is still swept.
            const bool swept =
                c->hasPrevious_ && glm::length(c->previous_.centre - now.centre) <= settings.teleportDistance;
            e.from = swept ? c->previous_ : now;
            e.to = now;
        }
        e.bounds = SweptBounds(e.from, e.to, extra);
    }
}

namespace {

/// Whether two shapes fill the same space (a sphere's turn does not matter).
bool SameShape(const WorldShape& a, const WorldShape& b) {
    // Exact equality, because a stored answer holds for the very same query. The measures a sphere
    // has no use for are left out along with its rotation.
    return a.kind == b.kind && a.centre == b.centre && a.radius == b.radius &&
           (a.kind == physics::ShapeKind::Sphere ||
            (a.rotation == b.rotation && a.halfExtents == b.halfExtents && a.halfHeight == b.halfHeight &&
             a.axis == b.axis));
}

}  // namespace

// Answers a field query from the stored ones when the field's revision, both poses, the margin and
// the touching flag all match; otherwise it runs the sweep and stores the result. List 0 belongs
// to this step and list 1 to the one before.
std::optional<FieldContact> PhysicsWorld::SweepField(uint64_t pairKey, const FieldCollider& field,
                                                     const WorldShape& from, const WorldShape& to,
                                                     float inflate, bool wasTouching) {
    // Without a revision there is no telling whether an old answer still holds, so nothing is
    // stored.
    const std::optional<uint64_t> revision = field.Revision();
    if (!revision) {
        return SweepShapeAgainstField(field, from, to, inflate, wasTouching);
    }
    // One pair may ask several questions in a step, as a slide changes its path. `first` gives the
    // pair's newest query and `next` leads to the older ones until -1.
    auto find = [&](const FieldQueries& list) -> const FieldQuery* {
        const auto it = list.first.find(pairKey);
        for (int i = it == list.first.end() ? -1 : it->second; i >= 0;
             i = list.queries[static_cast<size_t>(i)].next) {
            const FieldQuery& q = list.queries[static_cast<size_t>(i)];
            if (q.revision == *revision && q.inflate == inflate && q.wasTouching == wasTouching &&
                SameShape(q.from, from) && SameShape(q.to, to)) {
                return &q;
            }
        }
        return nullptr;
    };
    FieldQueries& now = fieldQueries_[0];
    if (const FieldQuery* q = find(now)) {
        return q->answer;
    }
    // An answer of the last step is carried into this one's list, so that it lasts while it is asked for.
    const FieldQuery* last = find(fieldQueries_[1]);
    FieldQuery q;
    if (last != nullptr) {
        q = *last;
    } else {
        q.revision = *revision;
        q.from = from;
        q.to = to;
        q.inflate = inflate;
        q.wasTouching = wasTouching;
        q.answer = SweepShapeAgainstField(field, from, to, inflate, wasTouching);
    }
    q.next = -1;
    // When the pair already has a query, the new one is put at the head of its chain and linked to
    // the former head. The index is the size before the push below, so nothing may be added in
    // between.
    const auto [it, fresh] = now.first.try_emplace(pairKey, static_cast<int>(now.queries.size()));
    if (!fresh) {
        q.next = it->second;
        it->second = static_cast<int>(now.queries.size());
    }
    now.queries.push_back(q);
    return q.answer;
}

// Sweeps two entries over the rest of the step from t0 to 1. The own path is handed in, since a
// sliding body no longer follows its planned one; the other side follows its stored path. The
// result's time is counted over the whole step.
std::optional<PhysicsWorld::Touch> PhysicsWorld::SweepPair(int own, const WorldShape& ownFrom,
                                                           const WorldShape& ownTo, int other, float t0,
                                                           float touch) {
    const Entry& e = entries_[static_cast<size_t>(own)];
    const Entry& o = entries_[static_cast<size_t>(other)];
    // Puts the other shape where it is at t0, so that both sweeps begin at the same moment.
    const WorldShape oFrom = physics::Interpolate(o.from, o.to, t0);
    Touch result;
    result.key = PairKey(e.collider->id_, o.collider->id_);
    result.a = own;
    result.b = other;
    result.trigger = e.trigger || o.trigger;
    float s = 0.0f;
    if (o.field != nullptr || e.field != nullptr) {
        const bool fieldIsOther = o.field != nullptr;
        const FieldCollider& field = fieldIsOther ? *o.field : *e.field;
        const bool wasTouching = touching_.contains(result.key);  // the cheap pre-test would hit anyway
        const auto c = fieldIsOther ? SweepField(result.key, field, ownFrom, ownTo, touch, wasTouching)
                                    : SweepField(result.key, field, oFrom, o.to, touch, wasTouching);
        if (!c) {
            return std::nullopt;
        }
        s = c->fraction;
        result.point = c->point;
        // A field's normal points out of its solid and so toward the shape, which is already the
        // direction from b to a when the field is b.
        result.normalOnA = fieldIsOther ? c->normal : -c->normal;
    } else {
        const auto hit = physics::Sweep(ownFrom, ownTo, oFrom, o.to, 0.0f, 1.0f, touch);
        if (!hit) {
            return std::nullopt;
        }
        s = hit->t;
        result.point = (hit->contact.pointA + hit->contact.pointB) * 0.5f;
        result.normalOnA = -hit->contact.normal;
    }
    // From a share of the remaining time to a time in the step: a hit halfway through a sweep that
    // began at 0.5 lies at 0.75.
    result.t = t0 + s * (1.0f - t0);
    return result;
}

void PhysicsWorld::Record(const Touch& touch) {
    // One touch is kept for each pair, the earliest, although slides and several margins may find
    // it repeatedly. On equal times the first one stays.
    if (const auto it = touchIndex_.find(touch.key); it != touchIndex_.end()) {
        Touch& existing = touches_[it->second];
        if (touch.t < existing.t) {
            existing = touch;
        }
        return;
    }
    touchIndex_.emplace(touch.key, touches_.size());
    touches_.push_back(touch);
}

// Moves one dynamic body through the step: sweep all its shapes, go to the first obstacle, drop
// the motion into it, and repeat with what is left. Afterwards it pushes the body out of what it
// still overlaps and writes the node and the entries. Only this body gives way; what it hits keeps
// its pose and velocity.
void PhysicsWorld::ResolveDynamic(BodyMotion& m) {
    Vec3 pCur = m.p0;
    Quat qCur = m.q0;
    Vec3 pTarget = m.p1;
    const Quat qTarget = m.q1;
    // The share of the step already used up. pCur to pTarget is the path for the time from tau to
    // 1.
    float tau = 0.0f;
    std::vector<Touch>& candidates = slideScratch_;
    // Contacts are drawn after the body's shape, so that they show over it.
    DebugDraw* const draw = FindDebugDraw();
    const bool drawing = draw != nullptr;
    std::vector<std::pair<Vec3, Vec3>> drawnContacts;
    std::vector<std::pair<int, int>>& solid = solidScratch_;
    solid.clear();
    // A body made only of triggers (a shell) is a trigger projectile; a solid body may carry sensors.
    bool triggerProjectile = true;
    for (const int i : m.entries) {
        triggerProjectile = triggerProjectile && entries_[static_cast<size_t>(i)].trigger;
    }
    // Runs at least once whatever the setting says. If the iterations run out while the body is
    // still blocked, it stays at its last stop and gives up the rest of the path.
    for (int iter = 0; iter < std::max(1, settings.maxSlideIterations) && !m.entries.empty(); ++iter) {
        // 2 stands for no hit: it lies beyond every time in the step, so the minimum below then
        // falls to 1.
        float block = 2.0f;
        Vec3 blockNormal{0.0f};
        float entry = 2.0f;
        candidates.clear();
        for (const int i : m.entries) {
            const Entry& e = entries_[static_cast<size_t>(i)];
            // Both poses are carried from the start of the step and not from the last stop, so
            // rounding does not add up over the slides.
            const WorldShape ownFrom = Carry(e.from, m.p0, m.q0, pCur, qCur);
            const WorldShape ownTo = Carry(e.from, m.p0, m.q0, pTarget, qTarget);
            for (int k = candidateStart_[static_cast<size_t>(i)];
                 k < candidateStart_[static_cast<size_t>(i) + 1]; ++k) {
                const int j = candidates_[static_cast<size_t>(k)];
                const Entry& o = entries_[static_cast<size_t>(j)];
                if (!Collides(e, o)) {
                    continue;
                }
                const bool wasTouching = touching_.contains(PairKey(e.collider->id_, o.collider->id_));
                // A pair begins to touch within one offset and lasts until two: with 0.01 it
                // starts at a gap of 0.01 and holds up to 0.02. Without the wider margin a tiny
                // wobble would end the contact and report it as new again.
                const float touch = settings.contactOffset * (wasTouching ? 2.0f : 1.0f);
                auto hit = SweepPair(i, ownFrom, ownTo, j, tau, touch);
                if (!hit) {
                    continue;
                }
                if (!hit->trigger) {
                    // Touching from the start while moving apart does not hold the body back.
                    const Vec3 otherMove = o.to.centre - physics::Interpolate(o.from, o.to, tau).centre;
                    // Compares what is left of both motions along the normal. Moving exactly along
                    // the surface gives 0 and counts as separating, so a body can glide over the
                    // ground it touches.
                    const bool separating =
                        hit->t <= tau + 1e-6f &&
                        glm::dot((ownTo.centre - ownFrom.centre) - otherMove, hit->normalOnA) >= 0.0f;
                    if (!separating && hit->t < block) {
                        block = hit->t;
                        blockNormal = hit->normalOnA;
                    } else if (separating) {
                        // Leaving along the surface it touches: only a real contact further on (a hill in
                        // the way) holds it back, so look again with the shape shrunk by the offset.
                        const auto later = SweepPair(i, ownFrom, ownTo, j, tau, 0.0f);
                        // A hit still at tau is the surface being left, so it is passed over.
                        if (later && later->t > tau + 1e-6f && later->t < block) {
                            block = later->t;
                            blockNormal = later->normalOnA;
                        }
                    }
                } else if (triggerProjectile && e.trigger && !wasTouching && hit->t < entry) {
                    entry = hit->t;  // a moving trigger stops where it first enters, so it is there when told
                }
                // Kept for a separating pair as well: it does not block, yet it still touches and
                // must stay in the touching set.
                candidates.push_back(*hit);
            }
        }
        const float stop = std::min({block, entry, 1.0f});
        // Hits beyond the stop are dropped, because the body turns off before reaching them. With
        // a stop at 0.4 a hit at 0.7 does not count; the next iteration looks along the new path.
        for (const Touch& c : candidates) {
            if (c.t <= stop + 1e-5f) {
                Record(c);
                if (drawing) {
                    drawnContacts.emplace_back(c.point, c.normalOnA);
                }
                if (!c.trigger) {
                    solid.emplace_back(c.a, c.b);
                }
            }
        }
        if (stop >= 1.0f) {
            pCur = pTarget;
            qCur = qTarget;
            break;
        }
        // Turns the stop time into a share of the present path: from tau 0.5 a stop at 0.75 is
        // halfway. At tau 1 no time is left to divide by.
        const float s = tau < 1.0f ? (stop - tau) / (1.0f - tau) : 1.0f;
        const Vec3 pStop = Lerp(pCur, pTarget, s);
        const Quat qStop = glm::slerp(qCur, qTarget, s);
        pCur = pStop;
        qCur = qStop;
        // A trigger projectile ends its step here with its velocity intact. In the next step the
        // pair counts as touching, which no longer stops it, and it flies on.
        if (entry <= block) {
            break;
        }
        // Blocked: lose the velocity into the surface and slide the rest of the way along it, with
        // Coulomb friction taking up to `friction` times the normal speed lost off the sliding speed.
        Vec3& v = m.body->velocity;
        // Negative when the body moves into the surface. With v = (3, -2, 0), an upward normal and
        // friction 0.5, the -2 is removed, friction takes 0.5 * 2 = 1 from the sliding speed of 3,
        // `keep` becomes 2/3 and v ends as (2, 0, 0).
        const float vn = glm::dot(v, blockNormal);
        float keep = 1.0f;  // share of the sliding motion that friction leaves
        if (vn < 0.0f) {
            v -= vn * blockNormal;
            const Vec3 slide = v - glm::dot(v, blockNormal) * blockNormal;
            const float speed = glm::length(slide);
            if (speed > 0.0f) {
                keep = std::max(0.0f, 1.0f - settings.friction * -vn / speed);
                v -= slide * (1.0f - keep);
            } else {
                // A head-on hit has no sliding speed to divide by. Any friction at all then takes
                // the whole share, spin included.
                keep = settings.friction > 0.0f ? 0.0f : 1.0f;
            }
            // The same grip takes the spin off, so a body that lands comes to rest instead of turning on
            // the spot forever.
            m.body->angularVelocity *= keep;
        }
        // The path left over is treated like the velocity: the part into the surface goes, the
        // part along it shrinks by `keep`, and a part leading away stays whole.
        Vec3 rest = pTarget - pStop;
        const float rn = glm::dot(rest, blockNormal);
        if (rn < 0.0f) {
            rest -= rn * blockNormal;
        }
        rest = glm::dot(rest, blockNormal) * blockNormal +
               (rest - glm::dot(rest, blockNormal) * blockNormal) * keep;
        pTarget = pStop + rest;
        tau = stop;
        // A tenth of the offset is too little to go on for: 0.001 at an offset of 0.01. The turn
        // must be as good as finished too; its dot product is taken without sign because q and -q
        // are the same rotation.
        const float creep = 0.1f * settings.contactOffset;
        if (tau >= 1.0f - 1e-6f ||
            (glm::dot(rest, rest) < creep * creep && std::abs(glm::dot(qCur, qTarget)) > 1.0f - 1e-9f)) {
            break;  // nothing worth moving: a body resting on what it pushes against stays put
        }
    }
    // A body without shapes meets nothing and takes its planned pose directly.
    if (m.entries.empty()) {
        pCur = m.p1;
        qCur = m.q1;
    }
    // Whatever the body still reaches into (a step that ended touching, numerical slack) pushes it back
    // out, so that resting and sliding contacts cannot sink in a little more every step.
    // A body that did not move was pushed out at the end of the last step already.
    if (pCur == m.p0 && qCur == m.q0) {
        solid.clear();
    }
    // The shape is placed again for every pair, since each push moves pCur and may already have
    // freed the body from the next obstacle.
    for (const auto& [own, other] : solid) {
        const Entry& e = entries_[static_cast<size_t>(own)];
        const Entry& o = entries_[static_cast<size_t>(other)];
        const WorldShape shape = Carry(e.from, m.p0, m.q0, pCur, qCur);
        Vec3 outward{0.0f};
        float depth = 0.0f;
        if (o.field != nullptr) {
            depth = FieldPenetration(*o.field, shape, outward);
        } else if (const physics::ShapeDistance d = physics::Distance(shape, o.to); d.distance < 0.0f) {
            depth = -d.distance;
            outward = -d.normal;
        }
        // Half an offset more than the depth leaves a small gap that still counts as touching:
        // with an offset of 0.01 a depth of 0.03 moves the body 0.035 and leaves 0.005. The
        // velocity is not changed by this push.
        if (depth > 0.0f) {
            pCur += outward * (depth + 0.5f * settings.contactOffset);
        }
    }
    // The first write to the node in the step; until here the loop works on local copies of the
    // pose.
    m.node->SetPositionAndRotation(pCur, qCur);
    for (const int i : m.entries) {
        Entry& e = entries_[static_cast<size_t>(i)];
        // The planned end is replaced with the pose reached, because bodies resolved later, the
        // kinematic sweep and the next step's previous pose all read it.
        e.to = Carry(e.from, m.p0, m.q0, pCur, qCur);
        e.bounds = SweptBounds(e.from, e.to, 2.0f * settings.contactOffset);
        if (draw != nullptr) {
            // The swept path and where the shape ended up.
            draw->Line(e.from.centre, e.to.centre, debug_colors::kSweep);
            physics::DrawShape(*draw, e.to, debug_colors::kSweep);
        }
    }
    for (const auto& [point, normal] : drawnContacts) {
        DrawContact(*draw, point, normal);
    }
    m.p1 = pCur;
    m.q1 = qCur;
}

// Finds the touches of kinematic colliders with static and other kinematic ones. It records and
// does not push or stop anything, since these colliders go where code puts them.
void PhysicsWorld::SweepKinematic() {
    DebugDraw* const draw = FindDebugDraw();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.motion != Motion::Kinematic) {
            continue;
        }
        if (draw != nullptr && !Stationary(e.from, e.to)) {
            draw->Line(e.from.centre, e.to.centre, debug_colors::kSweep);
            physics::DrawShape(*draw, e.to, debug_colors::kSweep);
        }
        for (int k = candidateStart_[i]; k < candidateStart_[i + 1]; ++k) {
            const auto j = static_cast<size_t>(candidates_[static_cast<size_t>(k)]);
            const Entry& o = entries_[j];
            if (o.motion == Motion::Dynamic || (o.motion == Motion::Kinematic && j < i) || !Collides(e, o)) {
                continue;  // dynamic bodies found theirs while moving; kinematic pairs are swept once
            }
            const bool wasTouching = touching_.contains(PairKey(e.collider->id_, o.collider->id_));
            if (Stationary(e.from, e.to) && Stationary(o.from, o.to)) {
                // Neither moved: a touching pair still touches, and no other pair can begin to.
                if (wasTouching) {
                    // Time, point and normal can stay at their defaults: the key is already in the
                    // touching set, so Dispatch makes no callback from this touch. Leaving it out
                    // would end the contact and report it again on the next movement.
                    Touch kept;
                    kept.key = PairKey(e.collider->id_, o.collider->id_);
                    kept.a = static_cast<int>(i);
                    kept.b = static_cast<int>(j);
                    kept.trigger = e.trigger || o.trigger;
                    Record(kept);
                }
                continue;
            }
            const float touch = settings.contactOffset * (wasTouching ? 2.0f : 1.0f);
            if (auto hit = SweepPair(static_cast<int>(i), e.from, e.to, static_cast<int>(j), 0.0f, touch)) {
                Record(*hit);
                if (draw != nullptr) {
                    DrawContact(*draw, hit->point, hit->normalOnA);
                }
            }
        }
    }
}

// Runs one step of dt seconds. Dynamic bodies are resolved before the kinematic sweep, which
// relies on their touches being recorded, and callbacks come last, when no phase reads the
// entries' motion any more.
void PhysicsWorld::FixedStep(float dt) {
    [[maybe_unused]] const ProfileScope scope{"Physics.Step"};
    // What this step draws shows until the next step, also in frames that run none.
    struct DrawnStep {
        DebugDraw* draw = FindDebugDraw();
        DrawnStep() {
            if (draw != nullptr) {
                draw->BeginFixedStep();
            }
        }
        // Runs when FixedStep returns, after Dispatch, so lines drawn by the callbacks belong to
        // this step as well.
        ~DrawnStep() {
            if (draw != nullptr) {
                draw->EndFixedStep();
            }
        }
    } drawnStep;
    touches_.clear();
    touchIndex_.clear();
    // The answers of the last step move to list 1, and the older ones, now in list 0, are dropped.
    // An answer that nobody asked for during a whole step is therefore forgotten.
    std::swap(fieldQueries_[0], fieldQueries_[1]);
    fieldQueries_[0].queries.clear();
    fieldQueries_[0].first.clear();
    BuildEntries(dt);
    BuildCandidates();
    // Bodies are resolved in list order. A later body meets the earlier ones on the path they
    // really took, and those still to come on their planned path.
    for (BodyMotion& m : motions_) {
        if (!m.body->settings.isKinematic) {
            ResolveDynamic(m);
        }
    }
    SweepKinematic();
    // Stored before the callbacks run, so that a kinematic collider moved by one of them is swept
    // from here in the next step.
    for (const Entry& e : entries_) {
        if (e.field == nullptr) {
            e.collider->previous_ = e.to;
            e.collider->hasPrevious_ = true;
        }
    }
    Dispatch();
}

// Reports the pairs that began to touch in this step, to both sides. A pair missing from this
// step's touches drops out of the set and counts as new when it meets again.
void PhysicsWorld::Dispatch() {
    std::unordered_map<uint64_t, char> now;
    now.reserve(touches_.size());
    std::vector<const Touch*> fresh;
    for (const Touch& t : touches_) {
        now.emplace(t.key, 1);
        if (!touching_.contains(t.key)) {
            fresh.push_back(&t);
        }
    }
    // Replaced after the comparison above, which needs the last step's set, and before the early
    // return, so that ended contacts are forgotten even when nothing new began.
    touching_ = std::move(now);
    if (fresh.empty()) {
        return;
    }
    // Callbacks follow the order in which the contacts happened within the step; contacts at the
    // same time keep the order they were recorded in.
    std::stable_sort(fresh.begin(), fresh.end(), [](const Touch* x, const Touch* y) { return x->t < y->t; });

    // Everything a callback may need is taken now: callbacks move, deactivate and destroy nodes.
    struct Delivery {
        Collider* self;
        NodeRef selfNode;
        NodeRef bodyNode;  // empty unless the body sits on another node
        NodeRef otherNode;
        Collider* other;
        Collision collision;
        bool trigger;
    };
    std::vector<Delivery> deliveries;
    deliveries.reserve(fresh.size() * 2);
    for (const Touch* t : fresh) {
        // Each touch makes two deliveries, side a first. The normal is turned round for side b, so
        // each receiver sees it pointing toward itself.
        for (int side = 0; side < 2; ++side) {
            const Entry& self = entries_[static_cast<size_t>(side == 0 ? t->a : t->b)];
            const Entry& other = entries_[static_cast<size_t>(side == 0 ? t->b : t->a)];
            Delivery d{self.collider,  NodeRef(&self.collider->GetNode()),
                       NodeRef(),      NodeRef(&other.collider->GetNode()),
                       other.collider, Collision{},
                       t->trigger};
            // Behaviours on the body's node hear of contacts of colliders further down. When both
            // are the same node the reference stays empty, or they would be called twice.
            if (self.bodyNode != nullptr && self.bodyNode != &self.collider->GetNode()) {
                d.bodyNode = NodeRef(self.bodyNode);
            }
            d.collision.point = t->point;
            d.collision.normal = side == 0 ? t->normalOnA : -t->normalOnA;
            d.collision.collider = other.collider;
            d.collision.tag = other.collider->GetNode().tag;
            d.collision.rigidbody = other.body;
            d.collision.node = other.bodyNode != nullptr ? other.bodyNode : &other.collider->GetNode();
            deliveries.push_back(std::move(d));
        }
    }
    for (Delivery& d : deliveries) {
        Node* selfNode = d.selfNode.Get();
        // An earlier callback may have removed either node or disabled this collider; the delivery
        // is then dropped. The node is tested before `self`, which belongs to it.
        if (selfNode == nullptr || !d.otherNode || !d.self->IsActiveAndEnabled()) {
            continue;
        }
        const auto call = [&d](Behaviour& b) {
            if (d.trigger) {
                b.OnTriggerEnter(*d.other);
            } else {
                b.OnCollisionEnter(d.collision);
            }
        };
        DeliverTo(*selfNode, *d.self, d.selfNode, call);
        // The references are looked up again because the round just finished may have destroyed
        // any of the three nodes.
        if (Node* bodyNode = d.bodyNode.Get(); bodyNode != nullptr && d.selfNode && d.otherNode) {
            DeliverTo(*bodyNode, *d.self, d.selfNode, call);
        }
    }
}

// Asks every live collider in turn and keeps the nearest hit. Shapes are computed from the nodes
// as they stand now, so the answer does not depend on the last step's entries.
std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask, bool includeTriggers) const {
    const Vec3 dir = SafeNormalize(direction);
    // Written as a negation so that a distance that is not a number is refused together with
    // negative ones. An infinite distance passes.
    if (dir == Vec3{0.0f} || !(maxDistance >= 0.0f)) {
        return std::nullopt;
    }
    // Shrinks with every hit, so that later colliders are asked only about the stretch in front of
    // it. At equal distances the collider later in the list wins.
    float best = maxDistance;
    Collider* bestCollider = nullptr;
    physics::RayHitInfo bestHit;
    for (Collider* c : colliders_) {
        if (!c->IsActiveAndEnabled() || ((layerMask >> c->Layer()) & 1u) == 0 ||
            (c->IsTrigger() && !includeTriggers)) {
            continue;
        }
        if (const FieldCollider* field = c->AsField()) {
            if (const auto hit = field->Raycast(origin, dir, best); hit && hit->distance <= best) {
                best = hit->distance;
                bestCollider = c;
                bestHit = {hit->distance, hit->point, hit->normal};
            }
        } else if (const auto shape = c->ComputeWorldShape(); !shape) {
            continue;
        } else if (const auto hit = physics::RayCast(*shape, origin, dir, best);
                   hit && hit->distance <= best) {
            best = hit->distance;
            bestCollider = c;
            bestHit = *hit;
        }
    }
    if (DebugDraw* draw = FindDebugDraw()) {
        if (bestCollider != nullptr) {
            draw->Line(origin, bestHit.point, debug_colors::kRayHit);
            DrawContact(*draw, bestHit.point, bestHit.normal);
        } else {
            // An endless ray is cut to kDrawnRayCap, since an infinite end point cannot be drawn.
            draw->Line(origin, origin + dir * std::min(maxDistance, kDrawnRayCap), debug_colors::kRayMiss);
        }
    }
    if (bestCollider == nullptr) {
        return std::nullopt;
    }
    RaycastHit out;
    out.point = bestHit.point;
    out.normal = bestHit.normal;
    out.distance = bestHit.distance;
    out.collider = bestCollider;
    out.tag = bestCollider->GetNode().tag;
    // Looked up at the time of the cast, so a body enabled after the last step is already
    // reported.
    out.rigidbody = bestCollider->AttachedRigidbody();
    out.node = out.rigidbody != nullptr ? &out.rigidbody->GetNode() : &bestCollider->GetNode();
    return out;
}

}  // namespace wb
