#pragma once

#include <cstdint>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace wb {

struct Collision;
class Collider;

/// Base of every game component. Adds Start (once, before its first Update), Update, LateUpdate,
/// physics events and timed routines to the component lifecycle.
///
/// A behaviour enabled in the middle of a frame gets Start at the beginning of the next frame's update
/// phase, then its first Update. Routines started here run on this behaviour's node: deactivating the
/// node or destroying it stops them; disabling just the behaviour does not.
class Behaviour : public Component {
  public:
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}

    /// Runs `routine` until its first wait, then schedules it on this behaviour.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    bool Started() const { return started_; }
    /// Creation order in the world (Update runs in this order).
    uint64_t Sequence() const { return sequence_; }

  protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}

  private:
    friend class World;
    friend class RoutineScheduler;
    bool started_ = false;
    uint64_t sequence_ = 0;
    size_t listIndex_ = 0;
    int routineCount_ = 0;  // running routines owned here, so that sleeping costs nothing without any
};

}  // namespace wb
