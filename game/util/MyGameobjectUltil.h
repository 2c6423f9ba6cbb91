#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

/// Authoring aids run once by hand on a node: name children by their distance, lay out a body chain.
class MyGameobjectUltil : public Cloneable<MyGameobjectUltil, Behaviour> {
  public:
    NodeRef trParent;
    std::string baseString;
    NodeRef trBody;

    /// Orders the children of trParent by the length of their local position, nearest first, and names
    /// them baseString_0, baseString_1, ...
    void SortChildByLocalPos();
    /// Lays the children of trBody out as a vertical chain, each placed below the one before it.
    void AlignBodyPart();
};

}  // namespace wb
