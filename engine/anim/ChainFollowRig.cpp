#include "engine/anim/ChainFollowRig.h"

#include <cmath>

#include "engine/time/Time.h"

namespace wb {
namespace {

/// The frame that looks from `from` toward `to`, with the leader's up as the roll reference.
Quat Facing(Vec3 from, Vec3 to, Vec3 up) {
    const Vec3 dir = to - from;
    // Points closer than 1e-6 give no usable direction to look along.
    if (glm::dot(dir, dir) < 1e-12f) {
        return kIdentity;
    }
    return LookRotation(dir, up);
}

}  // namespace

void ChainFollowRig::OnEnable() {
    Measure();
}

void ChainFollowRig::Measure() {
    links_.assign(settings.segments.size(), Link{});
    laidOut_ = settings.spacing <= 0.0f;
    Node* previous = settings.head.Get();
    for (size_t i = 0; i < settings.segments.size(); ++i) {
        Node* segment = settings.segments[i].Get();
        if (segment == nullptr || previous == nullptr) {
            previous = segment;
            continue;
        }
        const Vec3 p = segment->Position();
        const Vec3 q = previous->Position();
        if (settings.spacing > 0.0f) {
            // The poses say nothing of the chain's shape (the body may be folded up): as if it trailed
            // straight behind the head.
            links_[i].distance = settings.spacing;
            const Node* head = settings.head.Get();
            links_[i].twist =
                glm::inverse(head != nullptr ? head->Rotation() : kIdentity) * segment->Rotation();
        } else {
            links_[i].distance = glm::length(q - p);
            links_[i].twist = glm::inverse(Facing(p, q, previous->Up())) * segment->Rotation();
        }
        previous = segment;
    }
}

void ChainFollowRig::LateUpdate() {
    Solve(Time().deltaTime);
}

void ChainFollowRig::Solve(float dt) {
    if (links_.size() != settings.segments.size()) {
        Measure();
    }
    Node* previous = settings.head.Get();
    // A folded chain (authored spacing) first goes straight out behind the head; it trails from there.
    const bool layOut = !laidOut_ && previous != nullptr;
    const Vec3 behind = layOut ? -previous->Forward() : Vec3(0.0f);
    laidOut_ = laidOut_ || layOut;
    for (size_t i = 0; i < settings.segments.size(); ++i) {
        Node* segment = settings.segments[i].Get();
        if (segment == nullptr || previous == nullptr) {
            previous = segment;
            continue;
        }
        const Vec3 leader = previous->Position();
        Vec3 p = layOut ? leader + behind * links_[i].distance : segment->Position();
        Vec3 dir = p - leader;
        const float len = glm::length(dir);
        if (len > 1e-6f) {
            const Vec3 onChain = leader + dir / len * links_[i].distance;
            if (settings.followSharpness > 0.0f) {
                p = glm::mix(p, onChain, 1.0f - std::exp(-settings.followSharpness * dt));
            } else {
                p = onChain;
            }
        }
        const Quat rotation = Facing(p, leader, previous->Up()) * links_[i].twist;
        segment->SetPositionAndRotation(p, rotation);
        previous = segment;
    }
}

}  // namespace wb
