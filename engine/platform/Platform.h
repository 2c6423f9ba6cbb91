#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace wb {

/// A rectangle in pixels, origin at the bottom-left.
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
};

/// What the game may branch on: a desktop (mouse, development-editor paths) or a touch device.
enum class PlatformId { Desktop, Android, IPhone };

/// The device under the engine: events, clocks, the screen and the frame's end.
class Platform {
  public:
    virtual ~Platform() = default;

    /// Feeds this frame's events into `input`. Returns false once the user asked to quit.
    virtual bool PollEvents(InputState& input) = 0;
    /// Monotonic seconds since the platform started. The engine derives the frame time from it.
    virtual double Now() = 0;
    /// Ends a frame (swap buffers) and paces to the target frame rate (-1: no pacing).
    virtual void EndFrame(int targetFrameRate) = 0;

    virtual bool IsHeadless() const = 0;
    virtual PlatformId Id() const { return PlatformId::Desktop; }
    virtual Vec2 ScreenSize() const = 0;
    /// The part of the screen free of notches and rounded corners.
    virtual PixelRect SafeArea() const { return {0.0f, 0.0f, ScreenSize().x, ScreenSize().y}; }
    virtual float Dpi() const { return 96.0f; }
    virtual void SetFullscreen(bool) {}
    virtual bool IsFullscreen() const { return false; }
    /// The game asks for full screen: a phone always is; a desktop window keeps what its user chose
    /// (windowed unless started full screen).
    virtual void RequestFullscreen() {
        if (Id() != PlatformId::Desktop) {
            SetFullscreen(true);
        }
    }
    /// Whether the device could reach the internet now. The desktop backends look for a network
    /// interface other than loopback that is up; a setting can force the answer.
    virtual bool InternetReachable() const { return true; }
    /// Whether the game's window has the keyboard focus (a phone's app: whether it is in front).
    virtual bool HasFocus() const { return true; }
};

}  // namespace wb
