/*
 * Starts, resumes and stops coroutines on behalf of behaviours. Start runs a routine to its first
 * wait; after that, ResumePass picks the entries whose recorded wait is over and hands them to
 * Resume. Finish marks an entry as ended, and Compact later drops it from the list, so indexes
 * stay stable during a pass. While a routine runs, gCurrent and gCurrentScheduler tell its
 * awaitables where to record their wait.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace wb {
namespace {

RoutineState* gCurrent = nullptr;
RoutineScheduler* gCurrentScheduler = nullptr;
// Absorbs rounding in times: a wakeAt of 0.1 + 0.2 is slightly above 0.3 in doubles, yet counts as
// reached at 0.3.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

RoutineState* RoutineScheduler::Current() {
    return gCurrent;
}
RoutineScheduler* RoutineScheduler::CurrentScheduler() {
    return gCurrentScheduler;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : routines_) {
        if (state->top) {
            // Destroying the outermost frame also destroys the Routine objects living in it, and
            // through them the nested frames.
            state->top.destroy();
            state->top = {};
        }
        state->finished = true;
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    if (!routine.Valid()) {
        return {};
    }
    if (!owner.GetNode().ActiveInHierarchy()) {
        Log::Error("Routine couldn't be started because the node '" + owner.GetNode().name + "' is inactive");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->top = routine.Release();
    state->leaf = state->top;
    state->owner = &owner;
    state->scheduler = this;
    state->suspendedFrame = time_.frameCount;
    // Counted and listed before the first run, because that run may already end or stop the
    // routine, and Finish lowers the count.
    ++owner.routineCount_;
    routines_.push_back(state);
    RoutineHandle handle{std::weak_ptr<RoutineState>(state)};
    Resume(state);
    return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    // Saved because a routine can start another one while it runs; the outer routine must be
    // current again afterwards.
    RoutineState* previous = gCurrent;
    RoutineScheduler* previousScheduler = gCurrentScheduler;
    gCurrent = state.get();
    gCurrentScheduler = this;
    state->running = true;
    state->wait = WaitKind::None;
    struct Restore {
        RoutineState* previous;
        RoutineScheduler* previousScheduler;
        RoutineState* state;
        ~Restore() {
            state->running = false;
            gCurrent = previous;
            gCurrentScheduler = previousScheduler;
        }
    };
    {
        Restore restore{previous, previousScheduler, state.get()};
        // A nested routine that ends passes control straight to its continuation, so one resume
        // can run through several routines before the next wait.
        state->leaf.resume();
    }
    if (state->finished) {
        // Stopped while it ran: its frame could not be destroyed then.
        if (state->top) {
            state->top.destroy();
            state->top = {};
        }
        return;
    }
    if (state->top.done()) {
        // Taken out before Finish, which destroys the promise that holds it.
        std::exception_ptr error = state->top.promise().exception;
        Finish(*state);
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

// Ends a routine at most once, so the owner's count drops by one however often it is stopped. A
// running frame is left for Resume to destroy after it suspends.
void RoutineScheduler::Finish(RoutineState& state) {
    if (state.finished) {
        return;
    }
    state.finished = true;
    if (state.owner != nullptr) {
        --state.owner->routineCount_;
    }
    if (state.top && !state.running) {
        state.top.destroy();
        state.top = {};
    }
    dirty_ = true;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto state = handle.state_.lock()) {
        Finish(*state);
    }
    Compact();
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    if (owner.routineCount_ == 0) {
        return;
    }
    for (size_t i = 0; i < routines_.size(); ++i) {
        // The copy keeps the state alive while Finish destroys the frame, whose locals run their
        // destructors.
        auto state = routines_[i];
        if (state->owner == &owner && !state->finished) {
            Finish(*state);
        }
    }
    Compact();
}

bool RoutineScheduler::ReadyThisFrame(const RoutineState& state) const {
    // Frame 7 is too early for a wait begun in frame 7, even one of zero seconds; frame 8 is the
    // first to check it.
    if (state.suspendedFrame >= time_.frameCount) {
        return false;  // it suspended during this frame
    }
    switch (state.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameTime:
            return time_.time + kTimeEpsilon >= state.wakeAt;
        case WaitKind::RealTime:
            return time_.realtimeSinceStartup + kTimeEpsilon >= state.wakeAt;
        case WaitKind::Until:
            // An empty predicate counts as fulfilled, since calling an empty std::function would
            // throw.
            return !state.until || state.until();
        case WaitKind::EndOfFrame:
        case WaitKind::None:
            break;
    }
    return false;
}

void RoutineScheduler::ResumePass(bool endOfFrame) {
    // Routines started during the pass wait for the next one; the list is compacted only after it.
    struct Pass {
        RoutineScheduler& scheduler;
        explicit Pass(RoutineScheduler& s) : scheduler(s) { ++scheduler.passDepth_; }
        // Also runs when Resume rethrows a routine's exception, so the depth cannot stay raised
        // and block Compact.
        ~Pass() {
            --scheduler.passDepth_;
            scheduler.Compact();
        }
    } pass(*this);
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        // Indexed and copied because a resumed routine may start others, and growing the vector
        // would invalidate iterators and references.
        std::shared_ptr<RoutineState> state = routines_[i];
        if (state->finished || state->running) {
            continue;
        }
        // The end-of-frame pass ignores suspendedFrame: a routine that began this wait earlier in
        // the same frame resumes in it.
        const bool ready = endOfFrame ? state->wait == WaitKind::EndOfFrame : ReadyThisFrame(*state);
        if (ready) {
            Resume(state);
        }
    }
}

void RoutineScheduler::ResumeFrame() {
    ResumePass(false);
}

void RoutineScheduler::ResumeEndOfFrame() {
    ResumePass(true);
}

void RoutineScheduler::Compact() {
    // Erasing during a pass would shift later entries: with entry 1 gone, entry 2 would move to
    // index 1 and be skipped.
    if (!dirty_ || passDepth_ > 0) {
        return;
    }
    std::erase_if(routines_,
                  [](const std::shared_ptr<RoutineState>& s) { return s->finished && !s->running; });
    dirty_ = false;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->finished; }));
}

}  // namespace wb
