#pragma once

#include <memory>
#include <vector>

#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace wb {

struct TimeState;

/// Advances every tween once per frame on game time and kills the tweens of destroyed nodes.
class TweenManager : public NodeLifecycleListener {
  public:
    explicit TweenManager(const TimeState& time) : time_(time) {}

    TweenHandle Add(std::shared_ptr<TweenState> state);
    void Advance(float deltaTime);
    int Kill(const Node& node, bool complete);
    int Count(const Node& node) const;
    size_t Count() const;

    void OnBehaviourSleep(Behaviour&) override {}
    void OnNodeDestroyed(Node& node) override { Kill(node, false); }

  private:
    void Compact();
    const TimeState& time_;
    std::vector<std::shared_ptr<TweenState>> tweens_;
    int passDepth_ = 0;
    bool dirty_ = false;
};

}  // namespace wb
