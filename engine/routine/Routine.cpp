/*
 * Turns a co_await inside a routine into a record the scheduler can act on. The await_suspend
 * functions write the coroutine handle, the wait kind and the frame to the current RoutineState,
 * which is set while RoutineScheduler::Resume runs. Control then returns to the scheduler, which
 * resumes the stored handle once the wait is over.
 */
#include "engine/routine/Routine.h"

#include "engine/core/Assert.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"

namespace wb {
namespace {

RoutineState& Suspending(std::coroutine_handle<> h, WaitKind kind) {
    RoutineState* state = RoutineScheduler::Current();
    Expect(state != nullptr, "a routine wait was awaited outside a routine started with StartRoutine");
    // In a nested routine h is the inner coroutine, so the next resume continues there and not in
    // the outermost one.
    state->leaf = h;
    state->wait = kind;
    state->suspendedFrame = RoutineScheduler::CurrentScheduler()->Time().frameCount;
    return *state;
}

}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineState& s = Suspending(h, WaitKind::GameTime);
    // At time 2.0, a wait of 0.5 wakes at 2.5.
    s.wakeAt = RoutineScheduler::CurrentScheduler()->Time().time + seconds;
}

void WaitRealtime::await_suspend(std::coroutine_handle<> h) const {
    RoutineState& s = Suspending(h, WaitKind::RealTime);
    s.wakeAt = RoutineScheduler::CurrentScheduler()->Time().realtimeSinceStartup + seconds;
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    Suspending(h, WaitKind::NextFrame);
}

void EndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    Suspending(h, WaitKind::EndOfFrame);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    RoutineState& s = Suspending(h, WaitKind::Until);
    s.until = predicate;
}

bool RoutineHandle::IsRunning() const {
    auto state = state_.lock();
    return state && !state->finished;
}

void RoutineHandle::Stop() {
    if (auto state = state_.lock(); state && !state->finished && state->scheduler != nullptr) {
        state->scheduler->Stop(*this);
    }
}

}  // namespace wb
