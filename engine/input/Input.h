#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace wb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};  // pixels, origin at the bottom-left of the screen
    Vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    LeftControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count,
};

inline constexpr int kMouseButtons = 3;

/// The input of the current frame. Pointer positions are in pixels with the origin at the bottom-left
/// of the screen, y up. Edges (down, up) hold for the one frame in which they happened.
class InputState {
  public:
    bool GetMouseButtonDown(int button) const { return Valid(button) && down_[button]; }
    bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
    bool GetMouseButtonUp(int button) const { return Valid(button) && up_[button]; }
    Vec2 MousePosition() const { return mousePosition_; }
    Vec2 MouseScrollDelta() const { return scroll_; }
    bool MousePresent() const { return mousePresent_; }

    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    std::span<const Touch> Touches() const { return touches_; }

    bool GetKeyDown(Key key) const { return keyDown_[Index(key)]; }
    bool GetKey(Key key) const { return keyHeld_[Index(key)]; }
    bool GetKeyUp(Key key) const { return keyUp_[Index(key)]; }

    // --- fed by the platform (or a test script) ---
    /// Starts a frame: clears last frame's edges, ends finished touches, marks the rest stationary.
    void BeginFrame();
    void PointerDown(int button, Vec2 position);
    void PointerUp(int button, Vec2 position);
    void PointerMove(Vec2 position);
    void Scroll(Vec2 delta) { scroll_ += delta; }
    void TouchEvent(int fingerId, TouchPhase phase, Vec2 position);
    void KeyEvent(Key key, bool pressed);

  private:
    static bool Valid(int button) { return button >= 0 && button < kMouseButtons; }
    static size_t Index(Key key) { return static_cast<size_t>(key); }

    std::array<bool, kMouseButtons> down_{};
    std::array<bool, kMouseButtons> held_{};
    std::array<bool, kMouseButtons> up_{};
    Vec2 mousePosition_{0.0f};
    Vec2 scroll_{0.0f};
    bool mousePresent_ = true;
    std::vector<Touch> touches_;
    std::array<bool, static_cast<size_t>(Key::Count)> keyDown_{};
    std::array<bool, static_cast<size_t>(Key::Count)> keyHeld_{};
    std::array<bool, static_cast<size_t>(Key::Count)> keyUp_{};
};

/// The input of the running engine.
InputState& Input();

}  // namespace wb
