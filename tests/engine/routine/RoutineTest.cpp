/*
 * Checks when coroutines started on a behaviour run, wait, resume and end while the fixture steps
 * the engine. The usual path is to start a routine on the shared host, advance some frames or
 * seconds, then read the log, a captured flag or the returned handle. GoogleTest builds a new
 * fixture object for each test, so the host and the log start fresh. Expected frame numbers rest
 * on 60 frames to a game second.
 */
#include <gmock/gmock.h>

#include <stdexcept>

#include "EngineFixture.h"

namespace wb::test {
namespace {

using ::testing::ElementsAre;

// Adds no hooks of its own; it gives the tests a concrete component that can own routines.
struct Host : Cloneable<Host, Behaviour> {};

class Routines : public EngineFixture {
  protected:
    Host& host = world().CreateNode("Host").AddComponent<Host>();
    std::vector<std::string> log;

    Routine Steps() {
        log.push_back("start");
        co_await NextFrame{};
        log.push_back("frame " + std::to_string(Time().frameCount));
        co_await WaitSeconds{0.5};
        log.push_back("waited " + std::to_string(Time().frameCount));
    }
};

TEST_F(Routines, RunToFirstWaitThenResumeAfterUpdate) {
    RoutineHandle handle = host.StartRoutine(Steps());
    EXPECT_THAT(log, ElementsAre("start"));
    EXPECT_TRUE(handle.IsRunning());
    Step(1);
    EXPECT_THAT(log, ElementsAre("start", "frame 1"));
    // Frame 30 is 29/60 s, about 0.483 s, after the wait began, so the routine must still be
    // suspended.
    Step(29);
    EXPECT_EQ(log.size(), 2u);
    Step(1);  // 0.5 s after frame 1 is frame 31
    EXPECT_THAT(log, ElementsAre("start", "frame 1", "waited 31"));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(Routines, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeGoesOn) {
    bool gameDone = false;
    bool realDone = false;
    bool timerDone = false;
    // The lambda needs a name that outlives the routine: captures live in the closure object, not
    // in the coroutine frame, so a temporary closure would leave them dangling after the first
    // suspension.
    auto game = [&]() -> Routine {
        co_await WaitSeconds{1.0};
        gameDone = true;
    };
    auto real = [&]() -> Routine {
        co_await WaitRealtime{1.0};
        realDone = true;
    };
    host.StartRoutine(game());
    host.StartRoutine(real());
    engine().timers.Post(Time().realtimeSinceStartup + 1.0, [&] { timerDone = true; });
    // Set after both routines have begun their waits, so the scale must act on waits already under
    // way.
    Time().timeScale = 0.0f;
    StepSeconds(2.0);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);
    EXPECT_TRUE(timerDone);
    EXPECT_EQ(Time().time, 0.0);
    Time().timeScale = 1.0f;
    StepSeconds(1.0);
    EXPECT_TRUE(gameDone);
}

TEST_F(Routines, DeactivatedNodeStopsItsRoutinesForGood) {
    int resumed = 0;
    auto loop = [&]() -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++resumed;
        }
    };
    RoutineHandle handle = host.StartRoutine(loop());
    Step(2);
    EXPECT_EQ(resumed, 2);
    // Deactivation ends the routine rather than pausing it, which is why reactivating below leaves
    // the count at 2.
    host.GetNode().SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    host.GetNode().SetActive(true);
    Step(3);
    EXPECT_EQ(resumed, 2);
}

TEST_F(Routines, RoutineOnAnotherNodeOutlivesTheAsker) {
    Host& asker = world().CreateNode("Asker").AddComponent<Host>();
    bool fired = false;
    auto delayed = [&]() -> Routine {
        co_await WaitSeconds{0.1};
        fired = true;
    };
    host.StartRoutine(delayed());  // the asker starts it on the host, as managers do
    asker.GetNode().SetActive(false);
    Destroy(asker.GetNode());
    StepSeconds(0.2);
    EXPECT_TRUE(fired);
}

TEST_F(Routines, StopEndsOneRoutineAndRunsItsDestructors) {
    // The use count shows whether the coroutine frame still exists: the frame holds the second
    // reference through its token parameter, and destroying it drops the count from 2 to 1.
    auto alive = std::make_shared<int>(0);
    auto hold = [&](std::shared_ptr<int> token) -> Routine {
        co_await WaitSeconds{10.0};
        *token = 1;
    };
    RoutineHandle handle = host.StartRoutine(hold(alive));
    EXPECT_EQ(alive.use_count(), 2);
    handle.Stop();
    EXPECT_EQ(alive.use_count(), 1);
    EXPECT_FALSE(handle.IsRunning());
    handle.Stop();  // stopping twice is harmless
}

TEST_F(Routines, RoutineThatStopsItselfIsSafe) {
    int after = 0;
    auto selfStop = [&]() -> Routine {
        co_await NextFrame{};
        // The routine is executing when it is stopped, so its frame has to survive until the next
        // co_await, from which it is never resumed.
        host.StopAllRoutines();
        co_await NextFrame{};
        ++after;
    };
    host.StartRoutine(selfStop());
    Step(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(engine().routines.Count(), 0u);
}

TEST_F(Routines, NestedRoutinesAndEndOfFrame) {
    auto inner = [&]() -> Routine {
        log.push_back("inner");
        co_await NextFrame{};
        log.push_back("inner resumed");
    };
    auto outer = [&]() -> Routine {
        // The inner routine resumes and finishes in frame 1, and the outer one goes on in that
        // same frame, in time for its end.
        co_await inner();
        log.push_back("outer after inner");
        co_await EndOfFrame{};
        log.push_back("end of frame " + std::to_string(Time().frameCount));
    };
    host.StartRoutine(outer());
    Step(1);
    EXPECT_THAT(log, ElementsAre("inner", "inner resumed", "outer after inner", "end of frame 1"));
}

TEST_F(Routines, ExceptionReachesTheFrameLoop) {
    auto failing = [&]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    host.StartRoutine(failing());
    EXPECT_THROW(Step(), std::runtime_error);
    EXPECT_EQ(engine().routines.Count(), 0u);
    Step();  // the engine carries on
}

TEST_F(Routines, WaitUntilResumesOnceItsPredicateHolds) {
    auto flag = std::make_shared<bool>(false);
    bool done = false;
    auto waiting = [&, flag]() -> Routine {
        auto ready = [flag] { return *flag; };  // named: see WaitUntil
        co_await WaitUntil(ready);
        done = true;
    };
    host.StartRoutine(waiting());
    Step(3);
    EXPECT_FALSE(done);
    *flag = true;
    Step();
    EXPECT_TRUE(done);
}

TEST_F(Routines, StartingOnAnInactiveNodeIsRefused) {
    host.GetNode().SetActive(false);
    auto noop = []() -> Routine { co_return; };
    LogCapture capture;
    // A routine that returns at once would not be running after a successful start either, so the
    // logged message is what proves the refusal.
    EXPECT_FALSE(host.StartRoutine(noop()).IsRunning());
    EXPECT_TRUE(capture.Contains("is inactive"));
}

}  // namespace
}  // namespace wb::test
