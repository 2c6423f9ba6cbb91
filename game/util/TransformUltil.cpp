/*
 * Finds a node by exact name, going down by recursion or up along the parents, and gives null when
 * the start is null or nothing matches.
 */
#include "game/util/TransformUltil.h"

#include "engine/scene/Node.h"

namespace wb {

Node* TransformUltil::FindTransformRecursive(Node* parent, std::string_view objectname) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < parent->ChildCount(); ++i) {
        if (parent->Child(i)->name == objectname) {
            return parent->Child(i);
        }
    }
    // Descends only after every direct child has failed to match, so a direct child wins over a
    // deeper node of the same name.
    for (int i = 0; i < parent->ChildCount(); ++i) {
        if (Node* found = FindTransformRecursive(parent->Child(i), objectname)) {
            return found;
        }
    }
    return nullptr;
}

Node* TransformUltil::FindParentRecursive(Node* trChild, std::string_view objectname) {
    if (trChild == nullptr) {
        return nullptr;
    }
    for (Node* n = trChild->Parent(); n != nullptr; n = n->Parent()) {
        if (n->name == objectname) {
            return n;
        }
    }
    return nullptr;
}

}  // namespace wb
