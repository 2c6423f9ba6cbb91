#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessPlatform.h"

namespace wb::test {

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

    Engine& engine() { return *engine_; }
    World& world() { return engine_->world; }
    HeadlessPlatform& platform() { return *platform_; }
    double step() const { return platform_->Settings().fixedStepSeconds; }

  private:
    HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wb::test
