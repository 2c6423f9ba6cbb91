#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

class Pool;

/// Marks an instance as belonging to its pool for its whole life.
class PoolMember : public Cloneable<PoolMember, Behaviour> {
  public:
    PoolMember() = default;
    /// A copy of an instance is no member of its pool: only the pool makes members.
    PoolMember(const PoolMember& other) : Cloneable(other) {}

    Pool* myPool = nullptr;
    /// Set while the instance sits on its pool's free stack, so that a forced return cannot push it twice.
    bool inFreeStack = false;
};

}  // namespace wb
