#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace wb {

struct SdlSettings {
    std::string title = "Worldbreaker";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
    bool resizable = true;
    /// An OpenGL ES 3.0 context instead of desktop GL 3.3 core (what phones have; the renderer's shaders
    /// are written for both).
    bool gles = false;
    /// Forces the reachability answer; empty asks the machine's network interfaces.
    std::optional<bool> internetReachable;
};

/// A desktop window with an OpenGL 3.3 core context. The mouse is the primary pointer (y flipped so the
/// origin is bottom-left); touch screens deliver touches with their finger ids and never a synthetic mouse.
/// Scripted events (Schedule) run after the real ones, so automation can click in a real window.
class SdlPlatform : public Platform {
  public:
    /// Opens the window and makes its GL context current. Throws when SDL or GL cannot start.
    explicit SdlPlatform(SdlSettings settings = {});
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool PollEvents(InputState& input) override;
    double Now() override;
    void EndFrame(int targetFrameRate) override;
    bool IsHeadless() const override { return false; }
    /// Android and iOS builds report their touch platform; everything else is a desktop.
    PlatformId Id() const override;
    Vec2 ScreenSize() const override;
    float Dpi() const override { return dpi_; }
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override { return fullscreen_; }
    bool InternetReachable() const override;
    bool HasFocus() const override { return focused_; }

    /// Asks for a new window size in screen points; ScreenSize follows once the window system agrees.
    void SetWindowSize(int width, int height);

    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string VideoDriver() const;

    /// Runs `event` on the input at the start of frame `frame` (1 is the first frame), after real events.
    void Schedule(int64_t frame, std::function<void(InputState&)> event);

  private:
    void HandleEvent(const void* sdlEvent, InputState& input);

    struct Handles;
    std::unique_ptr<Handles> sdl_;
    SdlSettings settings_;
    bool focused_ = true;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    float dpi_ = 96.0f;
    bool fullscreen_ = false;
    int64_t frames_ = 0;
    double lastFrameEnd_ = 0.0;
    std::multimap<int64_t, std::function<void(InputState&)>> scheduled_;
};

}  // namespace wb
