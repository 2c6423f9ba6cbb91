#pragma once

#include <memory>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace wb {

struct TimeState;

/// Advances every tween once per frame on game time and kills the tweens of destroyed nodes. The engine
/// makes one (TweenManager::Get()); the tween constructors (tween::Move, ...) hand their tweens to it.
class TweenManager : public NodeLifecycleListener, public Singleton<TweenManager> {
  public:
    explicit TweenManager(const TimeState& time) : time_(time) {}

    /// Takes a new tween; it starts counting from the next frame.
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
