#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace wb {

class Behaviour;
struct RoutineState;

/// A timed routine: a C++20 coroutine that returns Routine and awaits WaitSeconds (game time),
/// WaitRealtime, NextFrame, EndOfFrame, WaitUntil or another Routine. Creating one runs nothing; it starts
/// when handed to Behaviour::StartRoutine, which runs it up to its first wait.
class [[nodiscard]] Routine {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step; the awaiting routine resumes when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().exception) {
            std::rethrow_exception(handle_.promise().exception);
        }
    }

  private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

/// Waits this many seconds of game time (stands still while the time scale is 0). Always at least one frame.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Waits this many seconds of real time, whatever the time scale.
struct WaitRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame's routine phase, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes after this frame has been rendered.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the first routine phase (from the next frame on) in which the predicate holds.
struct WaitUntil {
    // g++ 12 destroys a lambda temporary written inside a co_await expression twice (GCC bug 99576): a
    // predicate that captures anything with a destructor (a string, a shared_ptr) must be a named
    // variable, `auto ready = [p] {...}; co_await WaitUntil(ready);`.
    explicit WaitUntil(std::function<bool()> condition) : predicate(std::move(condition)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// A handle to a started routine; reads as not running once the routine ended or was stopped.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    /// Stops the routine (a no-op once it has ended).
    void Stop();

  private:
    friend class RoutineScheduler;
    std::weak_ptr<RoutineState> state_;
};

}  // namespace wb
