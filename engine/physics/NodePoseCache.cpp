/*
 * Walks from the node to its root, comparing each link with the stored chain, and composes the
 * matrix anew unless every link and the chain's length match.
 */
#include "engine/physics/NodePoseCache.h"

#include "engine/scene/Node.h"

namespace wb {

const Mat4& NodePoseCache::LocalToWorld(const Node& node, bool* changed) const {
    int depth = 0;
    bool same = depth_ > 0;
    bool tooDeep = false;
    for (const Node* n = &node; n != nullptr; n = n->Parent(), ++depth) {
        if (depth >= kMaxDepth) {
            tooDeep = true;
            break;
        }
        const Link& link = chain_[static_cast<size_t>(depth)];
        if (same && (link.node != n || link.position != n->localPosition ||
                     link.rotation != n->localRotation || link.scale != n->localScale)) {
            same = false;
        }
    }
    // The length test catches a lost parent: the links still present match, yet the stored matrix
    // includes one more.
    if (same && !tooDeep && depth == depth_) {
        if (changed != nullptr) {
            *changed = false;
        }
        return toWorld_;
    }
    toWorld_ = node.LocalToWorld();
    // Left at 0 for a chain deeper than kMaxDepth, which makes the next call compose again.
    depth_ = 0;
    if (!tooDeep) {
        for (const Node* n = &node; n != nullptr; n = n->Parent()) {
            chain_[static_cast<size_t>(depth_++)] = {n, n->localPosition, n->localRotation, n->localScale};
        }
    }
    if (changed != nullptr) {
        *changed = true;
    }
    return toWorld_;
}

}  // namespace wb
