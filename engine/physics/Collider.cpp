#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace wb {
Collider::Placement Collider::Place(Vec3 center) const {
    bool changed = false;
    const Mat4& m = pose_.LocalToWorld(GetNode(), &changed);
    if (changed) {
        poseScale_ = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        const Vec3 s = poseScale_;
        if (s.x > 0.0f && s.y > 0.0f && s.z > 0.0f && glm::determinant(Mat3(m)) > 0.0f) {
            // One walk up the parents: the rotation comes from the matrix's normalised axes.
            poseRotation_ =
                glm::normalize(glm::quat_cast(Mat3(Vec3(m[0]) / s.x, Vec3(m[1]) / s.y, Vec3(m[2]) / s.z)));
        } else {
            poseRotation_ = GetNode().Rotation();
        }
    }
    return {Vec3(m * Vec4(center, 1.0f)), poseRotation_, poseScale_};
}

Rigidbody* Collider::AttachedRigidbody() const {
    // The answer changes only when a body goes live or stops (which bumps LiveChanges) or the chain of
    // parents changes; a node destroyed and another made at its address brings no live body without a bump.
    const uint64_t changes = Rigidbody::LiveChanges();
    if (bodyChanges_ == changes) {
        int depth = 0;
        const Node* n = &GetNode();
        while (n != nullptr && depth < bodyChainDepth_ && bodyChain_[static_cast<size_t>(depth)] == n) {
            n = n->Parent();
            ++depth;
        }
        if (n == nullptr && depth == bodyChainDepth_) {
            return body_;
        }
    }
    Rigidbody* found = nullptr;
    int depth = 0;
    for (const Node* n = &GetNode(); n != nullptr; n = n->Parent(), ++depth) {
        if (depth < kBodyChainDepth) {
            bodyChain_[static_cast<size_t>(depth)] = n;
        }
        for (int i = 0; i < n->ComponentCount() && found == nullptr; ++i) {
            if (auto* body = dynamic_cast<Rigidbody*>(n->ComponentAt(i));
                body != nullptr && body->IsActiveAndEnabled()) {
                found = body;
            }
        }
    }
    body_ = found;
    bodyChainDepth_ = std::min(depth, kBodyChainDepth);
    bodyChanges_ = depth <= kBodyChainDepth ? changes : 0;
    return found;
}

const std::string& Collider::Tag() const {
    return GetNode().tag;
}

int Collider::Layer() const {
    return std::clamp(GetNode().layer, 0, 31);
}

void Collider::OnEnable() {
    // A world without an engine (a bare scene-graph test) has no physics to take part in.
    if (PhysicsWorld* world = PhysicsWorld::Find()) {
        world->Register(*this);
    }
}

void Collider::OnDisable() {
    // The engine may be tearing down, with the physics world already gone.
    if (PhysicsWorld* world = PhysicsWorld::Find()) {
        world->Unregister(*this);
    }
}

std::optional<physics::WorldShape> SphereCollider::ComputeWorldShape() const {
    const Placement p = Place(settings.center);
    physics::WorldShape s;
    s.kind = physics::ShapeKind::Sphere;
    s.centre = p.centre;
    s.rotation = p.rotation;
    s.radius = std::abs(settings.radius) * std::max({p.scale.x, p.scale.y, p.scale.z});
    return s;
}

std::optional<physics::WorldShape> BoxCollider::ComputeWorldShape() const {
    const Placement p = Place(settings.center);
    physics::WorldShape s;
    s.kind = physics::ShapeKind::Box;
    s.centre = p.centre;
    s.rotation = p.rotation;
    s.halfExtents = glm::abs(settings.size) * 0.5f * p.scale;
    return s;
}

std::optional<physics::WorldShape> CapsuleCollider::ComputeWorldShape() const {
    const Placement p = Place(settings.center);
    const int axis = std::clamp(settings.direction, 0, 2);
    float across = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) {
            across = std::max(across, p.scale[i]);
        }
    }
    physics::WorldShape s;
    s.kind = physics::ShapeKind::Capsule;
    s.centre = p.centre;
    s.rotation = p.rotation;
    s.axis = axis;
    s.radius = std::abs(settings.radius) * across;
    s.halfHeight = std::max(0.0f, std::abs(settings.height) * p.scale[axis] * 0.5f - s.radius);
    return s;
}

}  // namespace wb
