#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessPlatform.h"

namespace wb::test {

/// Headless settings with one physics step (0.02 s) per frame, so that physics expectations are exact and a
/// body at rest meets the same question every step.
inline HeadlessSettings OneStepPerFrame() {
    HeadlessSettings s;
    s.fixedStepSeconds = 0.02;
    return s;
}

/// A headless engine with a fixed step of 1/60 s (unless the settings say otherwise) that tests step
/// frame by frame.
class EngineFixture : public ::testing::Test {
  protected:
    explicit EngineFixture(HeadlessSettings settings = {});
    ~EngineFixture() override;

    /// Runs `frames` whole frames.
    void Step(int frames = 1);
    /// Runs frames until at least `seconds` of real (unscaled) time passed.
    void StepSeconds(double seconds);
    /// Steps frames until `done` holds, for work that finishes outside the engine (a loopback server):
    /// the headless clock is virtual, so wall time is the bound. False when `limit` ran out first.
    template <class Done>
    bool StepUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    Engine& engine() { return *engine_; }
    World& world() { return engine_->world; }
    HeadlessPlatform& platform() { return *platform_; }
    double step() const { return platform_->Settings().fixedStepSeconds; }

  private:
    HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wb::test
