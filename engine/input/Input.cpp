/*
 * Turns platform events into per-frame input state. BeginFrame has to run before a frame's events
 * are fed in, since it clears the last frame's edges, scroll and finished touches; held buttons,
 * held keys and the pointer position carry over. A press and release within one frame leave both
 * edges set and held false, so a quick tap is still seen.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace wb {

void InputState::BeginFrame() {
    down_.fill(false);
    up_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    scroll_ = Vec2(0.0f);
    // Must come before the loop below, which would overwrite the Ended and Canceled phases and
    // keep those touches.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
}

void InputState::PointerDown(int button, Vec2 position) {
    if (!Valid(button)) {
        return;
    }
    mousePosition_ = position;
    down_[button] = true;
    held_[button] = true;
}

void InputState::PointerUp(int button, Vec2 position) {
    if (!Valid(button)) {
        return;
    }
    mousePosition_ = position;
    // A release without a press gives no edge.
    if (held_[button]) {
        up_[button] = true;
    }
    held_[button] = false;
}

void InputState::PointerMove(Vec2 position) {
    mousePosition_ = position;
}

void InputState::TouchEvent(int fingerId, TouchPhase phase, Vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    if (phase == TouchPhase::Began || it == touches_.end()) {
        if (it == touches_.end()) {
            touches_.push_back(Touch{fingerId, position, Vec2(0.0f), TouchPhase::Began});
            return;
        }
    }
    // Adds up over the frame: moves from 10 to 12 to 15 leave a delta of 5.
    it->deltaPosition += position - it->position;
    it->position = position;
    if (it->phase == TouchPhase::Began && phase == TouchPhase::Moved) {
        return;  // a touch that began this frame reads Began until the next frame
    }
    it->phase = phase;
}

void InputState::KeyEvent(Key key, bool pressed) {
    const size_t k = Index(key);
    if (pressed) {
        // Repeated presses of a key already held give no new down edge.
        if (!keyHeld_[k]) {
            keyDown_[k] = true;
        }
        keyHeld_[k] = true;
    } else {
        if (keyHeld_[k]) {
            keyUp_[k] = true;
        }
        keyHeld_[k] = false;
    }
}

}  // namespace wb
