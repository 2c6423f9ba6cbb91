#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "engine/routine/Routine.h"

namespace wb {

/// A step of the autoplay: a coroutine that waits for the next frame (`co_await NextTick{}`) and runs
/// nested steps (`co_await OtherStep()`). It is the engine's routine type, but resumed by an AutoplayRunner
/// between two frames of the engine rather than by a behaviour's scheduler (the autoplay stands outside
/// the scene: it starts before the loading scene and outlives every scene change), so a step reads the
/// state the last frame left and queues the input of the next. A step awaits only NextTick and other
/// steps, never the scheduler's waits.
using AutoplayTask = Routine;

/// Runs one chain of steps: Step resumes the innermost step that waits for the next frame.
class AutoplayRunner {
  public:
    AutoplayRunner() = default;
    AutoplayRunner(const AutoplayRunner&) = delete;
    AutoplayRunner& operator=(const AutoplayRunner&) = delete;
    ~AutoplayRunner() {
        if (top_) {
            top_.destroy();  // and with it every nested step it awaits
        }
    }

    void Start(AutoplayTask task) {
        top_ = task.Release();
        leaf_ = top_;
    }
    /// Runs the chain up to its next wait. An exception thrown by a step ends the chain and comes out here.
    void Step() {
        if (Done() || !leaf_) {
            return;
        }
        AutoplayRunner* const outer = std::exchange(current_, this);
        std::exchange(leaf_, {}).resume();
        current_ = outer;
        if (top_.done() && top_.promise().exception) {
            std::rethrow_exception(top_.promise().exception);
        }
    }
    bool Done() const { return !top_ || top_.done(); }

  private:
    friend struct NextTick;
    Routine::Handle top_;
    std::coroutine_handle<> leaf_;
    static inline AutoplayRunner* current_ = nullptr;
};

/// Waits until the runner's next Step (the next frame).
struct NextTick {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { AutoplayRunner::current_->leaf_ = h; }
    void await_resume() const noexcept {}
};

}  // namespace wb
