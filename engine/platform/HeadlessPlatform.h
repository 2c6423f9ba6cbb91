#pragma once

#include <optional>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/platform/Platform.h"

namespace wb {

struct HeadlessSettings {
    /// Seconds each frame advances by (game and real time alike).
    double fixedStepSeconds = 1.0 / 60.0;
    Vec2 screenSize{1080.0f, 1920.0f};
    PixelRect safeArea{0.0f, 0.0f, 1080.0f, 1920.0f};
    float dpi = 420.0f;
    PlatformId id = PlatformId::Desktop;
    /// Forces the reachability answer; empty asks the machine's network interfaces.
    std::optional<bool> internetReachable;
    /// Whether the (imagined) window has the focus; tests take it away.
    bool focused = true;
};

/// No window: time advances by a fixed step per frame and input comes from a script, so runs are exact
/// and repeatable.
class HeadlessPlatform : public Platform {
  public:
    explicit HeadlessPlatform(HeadlessSettings settings = {}) : settings_(settings) {}

    bool PollEvents(InputState& input) override;
    double Now() override { return static_cast<double>(frames_) * settings_.fixedStepSeconds; }
    void EndFrame(int) override {}
    bool IsHeadless() const override { return true; }
    PlatformId Id() const override { return settings_.id; }
    Vec2 ScreenSize() const override { return settings_.screenSize; }
    PixelRect SafeArea() const override { return settings_.safeArea; }
    float Dpi() const override { return settings_.dpi; }
    void SetFullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }
    bool IsFullscreen() const override { return fullscreen_; }
    bool InternetReachable() const override;
    bool HasFocus() const override { return settings_.focused; }

    HeadlessSettings& Settings() { return settings_; }
    /// Runs `event` on the input at the start of frame number `frame` (the engine's frameCount after it
    /// advances, so frame 1 is the first frame).
    void Schedule(int64_t frame, std::function<void(InputState&)> event);
    /// Runs `event` at the start of the next frame.
    void Queue(std::function<void(InputState&)> event);
    void RequestQuit() { quit_ = true; }

  private:
    HeadlessSettings settings_;
    int64_t frames_ = 0;
    std::multimap<int64_t, std::function<void(InputState&)>> scheduled_;
    std::vector<std::function<void(InputState&)>> queued_;
    bool fullscreen_ = false;
    bool quit_ = false;
};

}  // namespace wb
