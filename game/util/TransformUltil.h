#pragma once

#include <string_view>

namespace wb {

class Node;

/// Name searches through a node hierarchy; names compare exactly. Neither search matches its start node.
class TransformUltil {
  public:
    /// The first descendant named `objectname`: direct children first, then each child's subtree in child
    /// order (so a node under an earlier child wins over a shallower one under a later child).
    static Node* FindTransformRecursive(Node* parent, std::string_view objectname);
    /// The nearest ancestor named `objectname`.
    static Node* FindParentRecursive(Node* trChild, std::string_view objectname);
};

}  // namespace wb
