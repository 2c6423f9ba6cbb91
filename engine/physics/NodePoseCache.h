#pragma once

#include <array>

#include "engine/core/Math.h"

namespace wb {

class Node;

/// A node's world matrix, kept with the local transforms (and parents) it was composed from, so that
/// asking again while nothing along the chain changed costs a comparison instead of a matrix product per
/// parent. Any change to a local transform, a parent or the depth is seen at the next call (a tween or
/// code moving the node in between is never missed).
class NodePoseCache {
  public:
    /// The node's LocalToWorld; `changed` (if given) tells whether it had to be composed again.
    const Mat4& LocalToWorld(const Node& node, bool* changed = nullptr) const;

  private:
    struct Link {
        const Node* node = nullptr;
        Vec3 position{0.0f};
        Quat rotation = kIdentity;
        Vec3 scale{1.0f};
    };
    static constexpr int kMaxDepth = 8;  // deeper chains are composed every time
    mutable std::array<Link, kMaxDepth> chain_{};
    mutable int depth_ = 0;  // 0: nothing cached
    mutable Mat4 toWorld_{1.0f};
};

}  // namespace wb
