#pragma once

#include <memory>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/World.h"

namespace wb {

struct TimeState;
class RoutineScheduler;

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until };

struct RoutineState {
    Routine::Handle top;
    std::coroutine_handle<> leaf;  // the innermost routine to resume
    Behaviour* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0.0;
    int64_t suspendedFrame = 0;
    std::function<bool()> until;
    bool running = false;
    bool finished = false;
};

/// Runs the routines of every behaviour. Stopping a routine destroys its coroutine frame (its locals'
/// destructors run); a routine that stops itself is destroyed when it next suspends. An exception
/// thrown inside a routine ends it and propagates to whoever resumed it (the frame loop).
class RoutineScheduler : public NodeLifecycleListener {
  public:
    explicit RoutineScheduler(const TimeState& time) : time_(time) {}
    ~RoutineScheduler() override;

    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Behaviour& owner);

    /// Resumes routines waiting on the next frame, on elapsed game or real time, or on a predicate.
    void ResumeFrame();
    /// Resumes routines waiting for the end of the frame.
    void ResumeEndOfFrame();
    size_t Count() const;

    void OnBehaviourSleep(Behaviour& behaviour) override { StopAll(behaviour); }
    void OnNodeDestroyed(Node&) override {}

    /// The routine being resumed right now (its awaitables register their wait on it).
    static RoutineState* Current();
    static RoutineScheduler* CurrentScheduler();
    const TimeState& Time() const { return time_; }

  private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void ResumePass(bool endOfFrame);
    bool ReadyThisFrame(const RoutineState& state) const;
    void Finish(RoutineState& state);
    void Compact();

    const TimeState& time_;
    int passDepth_ = 0;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    bool dirty_ = false;
};

}  // namespace wb
