#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

/// Makes a chain of body segments trail a head: every frame, after the behaviours moved the head, each
/// segment is pulled toward the one before it (the head for the first) so that it keeps the distance
/// it had when the rig was switched on, and turned to face it, keeping the twist it had then.
///
/// Switching the rig off (SetEnabled(false)) leaves the segments alone: they keep their local poses
/// and move rigidly with their parent. Switching it on measures the chain afresh from the current poses.
class ChainFollowRig final : public Cloneable<ChainFollowRig, Behaviour> {
  public:
    /// What a rig is authored with; a template copy takes these whole (and its nodes point into the copy).
    struct Settings {
        NodeRef head;
        std::vector<NodeRef> segments;
        /// 0: rigid (each segment keeps its distance exactly). Above 0: how quickly (per second) a segment
        /// closes the gap, for a looser, springier body.
        float followSharpness = 0.0f;
        /// 0: each segment keeps the distance it had when the rig was switched on. Above 0: every segment
        /// keeps this distance from the one before, its twist is taken against the head's frame, and the
        /// first move after switching on lays the chain out straight behind the head, so a body folded up
        /// under its head unfurls behind it.
        float spacing = 0.0f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    ChainFollowRig() = default;
    /// The copy measures its chain afresh when it is switched on.
    ChainFollowRig(const ChainFollowRig& other) : Cloneable(other), settings(other.settings) {}

    void OnEnable() override;
    void LateUpdate() override;
    /// Moves the segments once (LateUpdate does this every frame).
    void Solve(float dt);

  private:
    struct Link {
        float distance = 0.0f;
        Quat twist = kIdentity;  // segment rotation relative to "looking at the one before"
    };
    void Measure();
    std::vector<Link> links_;
    bool laidOut_ = false;
};

}  // namespace wb
