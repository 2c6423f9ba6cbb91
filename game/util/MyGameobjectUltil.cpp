/*
 * Two independent layout helpers that rewrite the direct children of a chosen node; an unset node
 * leaves everything as it is.
 */
#include "game/util/MyGameobjectUltil.h"

#include <algorithm>
#include <vector>

namespace wb {

void MyGameobjectUltil::SortChildByLocalPos() {
    Node* parent = trParent.Get();
    if (parent == nullptr) {
        return;
    }
    // The children are collected first because SetSiblingIndex changes the order that Child(i)
    // reads.
    std::vector<Node*> children;
    for (int i = 0; i < parent->ChildCount(); ++i) {
        children.push_back(parent->Child(i));
    }
    // Stable, so children at equal distance keep their present order.
    std::ranges::stable_sort(children, {}, [](const Node* n) { return glm::length(n->localPosition); });
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->name = baseString + "_" + std::to_string(i);
        children[i]->SetSiblingIndex(static_cast<int>(i));
    }
}

void MyGameobjectUltil::AlignBodyPart() {
    Node* body = trBody.Get();
    if (body == nullptr || body->ChildCount() == 0) {
        return;
    }
    // Step down and depth of each part by its place in the chain: the neck, the shoulders, the long
    // trunk, then the tail.
    const auto step = [](int k) -> std::pair<float, float> {
        if (k <= 2) {
            return {0.3f, 0.15f};
        }
        if (k <= 7) {
            return {0.33f, 0.024f};
        }
        if (k <= 24) {
            return {0.3f, 0.08f};
        }
        return {0.22f, 0.0f};
    };
    // The first part anchors the chain and keeps its own rotation.
    body->Child(0)->localPosition = Vec3(0.0f, -0.1f, 0.15f);
    for (int k = 1; k < body->ChildCount(); ++k) {
        const auto [d, z] = step(k);
        Node& part = *body->Child(k);
        // Height adds up from part to part while depth is set outright: y runs -0.1, -0.4, -0.7,
        // then -1.03 at k = 3, where the step becomes 0.33.
        part.localPosition = Vec3(0.0f, body->Child(k - 1)->localPosition.y - d, z);
        part.SetLocalEulerAngles(Vec3(-90.0f, 0.0f, 0.0f));
    }
}

}  // namespace wb
