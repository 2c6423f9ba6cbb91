/*
 * Runs the engine in an SDL window with an OpenGL context and turns SDL events into calls on
 * InputState. Each frame, PollEvents drains SDL's queue through HandleEvent and then runs the
 * scripted events, while EndFrame swaps the buffers and waits for the next deadline. The cached
 * drawable size ties the parts together: the constructor, resize events and the size setters
 * refresh it, and ScreenSize and the pointer conversions read it. Now and the frame pacing share
 * one clock, started at the end of the constructor.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/NetworkReachability.h"

namespace wb {
namespace {

// Relies on Key listing its letters, digits and function keys in unbroken runs, as SDL's keycodes
// do, so an offset carries over: SDLK_c is SDLK_a + 2 and becomes Key::A + 2. Right Shift and
// right Control are not mapped; they come out as Unknown, which HandleEvent drops.
Key MapKey(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    }
    switch (code) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        default:
            return Key::Unknown;
    }
}

// SDL numbers the middle button before the right one, so a plain subtraction would swap them.
// Buttons beyond these three give -1.
int MapButton(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// Keeps SDL's types out of the header. The two counter fields turn performance counter ticks into
// the seconds that Now returns.
struct SdlPlatform::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    uint64_t counterStart = 0;
    double counterFrequency = 1.0;
};

SdlPlatform::SdlPlatform(SdlSettings settings)
    : sdl_(std::make_unique<Handles>()), settings_(std::move(settings)) {
    // A finger must never also move the mouse (and the mouse must not fake touches): the game reads both.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("SDL could not start: ") + SDL_GetError());
    }
    // The attributes must be set before the window is created, because SDL picks the window's
    // pixel format from them. The version comes out as 3.0 for ES and 3.3 for desktop core.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        settings_.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, settings_.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (settings_.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The window opens full screen without going through SetFullscreen, so the flag is set by
        // hand.
        fullscreen_ = true;
    }
    sdl_->window = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings_.width, settings_.height, flags);
    if (sdl_->window == nullptr) {
        // The destructor does not run when a constructor throws, so SDL is shut down here. The
        // error text is copied first, since later SDL calls may change it.
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("SDL could not open a window: " + error);
    }
    sdl_->context = SDL_GL_CreateContext(sdl_->window);
    if (sdl_->context == nullptr) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(sdl_->window);
        SDL_Quit();
        throw std::runtime_error(std::string(settings_.gles ? "no OpenGL ES 3.0" : "no OpenGL 3.3 core") +
                                 " context: " + error);
    }
    SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
    // Interval -1 asks for adaptive vsync, where a late frame is swapped at once instead of
    // waiting for the next refresh. A driver without it returns an error.
    if (settings_.vsync && SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);  // adaptive vsync is optional; plain vsync is not
    } else if (!settings_.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    // On a high-density display the drawable has more pixels than the window has points, so the
    // size is asked for and not taken from settings_: 1280x720 points at a scale of 2 is 2560x1440
    // pixels.
    SDL_GL_GetDrawableSize(sdl_->window, &drawableWidth_, &drawableHeight_);
    float ddpi = 0.0f;
    // When the display reports no usable density, dpi_ keeps its default of 96.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(sdl_->window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.0f) {
        dpi_ = ddpi;
    }
    // Both counter fields must be set before the first call to Now, which the pacing start below
    // makes.
    sdl_->counterStart = SDL_GetPerformanceCounter();
    sdl_->counterFrequency = static_cast<double>(SDL_GetPerformanceFrequency());
    lastFrameEnd_ = Now();
}

// The context goes before the window it was made for, and SDL itself goes last because both depend
// on it.
SdlPlatform::~SdlPlatform() {
    if (sdl_->context != nullptr) {
        SDL_GL_DeleteContext(sdl_->context);
    }
    if (sdl_->window != nullptr) {
        SDL_DestroyWindow(sdl_->window);
    }
    SDL_Quit();
}

// Subtracts as integers before converting to double, so a large raw counter costs no precision.
// With 10,000,000 ticks per second, 5,000,000 ticks since the start give 0.5.
double SdlPlatform::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - sdl_->counterStart) / sdl_->counterFrequency;
}

Vec2 SdlPlatform::ScreenSize() const {
    return Vec2(static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_));
}

// The flag and the drawable size change only when SDL accepts, so IsFullscreen keeps reporting the
// last mode that took effect.
void SdlPlatform::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(sdl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = fullscreen;
        SDL_GL_GetDrawableSize(sdl_->window, &drawableWidth_, &drawableHeight_);
    } else {
        Log::Warning(std::string("Could not change full screen: ") + SDL_GetError());
    }
}

void SdlPlatform::SetWindowSize(int width, int height) {
    SDL_SetWindowSize(sdl_->window, width, height);
    // This may still be the old size where the window system answers later; the resize event then
    // corrects it in HandleEvent.
    SDL_GL_GetDrawableSize(sdl_->window, &drawableWidth_, &drawableHeight_);
}

PlatformId SdlPlatform::Id() const {
    const std::string_view platform = SDL_GetPlatform();
    if (platform == "Android") {
        return PlatformId::Android;
    }
    if (platform == "iOS") {
        return PlatformId::IPhone;
    }
    return PlatformId::Desktop;
}

// SDL returns null when no video driver is running, and a std::string must not be built from null.
std::string SdlPlatform::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr ? driver : "";
}

// Events for the same frame run in the order they were added, as a multimap puts equal keys at the
// end of their range. A frame number is looked up once, so an event for a frame already past does
// not run.
void SdlPlatform::Schedule(int64_t frame, std::function<void(InputState&)> event) {
    scheduled_.emplace(frame, std::move(event));
}

bool SdlPlatform::PollEvents(InputState& input) {
    // Counted before anything else, so the first call is frame 1, matching the numbers given to
    // Schedule.
    ++frames_;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            // Remembered instead of returned at once, so the rest of the queue and this frame's
            // scripted events still reach the input.
            running = false;
        }
        HandleEvent(&event, input);
    }
    auto [begin, end] = scheduled_.equal_range(frames_);
    for (auto it = begin; it != end; ++it) {
        it->second(input);
    }
    // Erased only after the loop. Inserting into a multimap leaves its iterators valid, so an
    // event may itself call Schedule.
    scheduled_.erase(begin, end);
    return running;
}

void SdlPlatform::HandleEvent(const void* sdlEvent, InputState& input) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // Starting at 1, together with std::max below, keeps the scale from dividing by zero.
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(sdl_->window, &windowWidth, &windowHeight);
    // Window coordinates (top-left origin, points) → drawable pixels with the origin at the bottom-left.
    const auto toPixels = [&](int x, int y) {
        // For an 800x600 window with a 1600x1200 drawable both scales are 2, so the point (100,
        // 50) becomes (200, 1200 - 100) = (200, 1100).
        const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(windowWidth, 1));
        const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(windowHeight, 1));
        return Vec2(static_cast<float>(x) * sx,
                    static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy);
    };
    const auto fingerToPixels = [&](float x, float y) {
        // SDL gives finger positions as fractions of the window measured from the top-left, so the
        // window size is not needed: (0.25, 0.25) on a 1600x1200 drawable becomes (400, 900).
        return Vec2(x * static_cast<float>(drawableWidth_), (1.0f - y) * static_cast<float>(drawableHeight_));
    };
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                SDL_GL_GetDrawableSize(sdl_->window, &drawableWidth_, &drawableHeight_);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focused_ = false;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A mouse event that SDL made from a finger is dropped even if the hint did not stop
            // it, because the same finger also arrives as a touch. Motion and wheel events are
            // filtered alike.
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            const int button = MapButton(e.button.button);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                input.PointerDown(button, toPixels(e.button.x, e.button.y));
            } else {
                input.PointerUp(button, toPixels(e.button.x, e.button.y));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                input.PointerMove(toPixels(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                input.Scroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)));
            }
            break;
        case SDL_FINGERDOWN:
            input.TouchEvent(static_cast<int>(e.tfinger.fingerId), TouchPhase::Began,
                             fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            input.TouchEvent(static_cast<int>(e.tfinger.fingerId), TouchPhase::Moved,
                             fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            input.TouchEvent(static_cast<int>(e.tfinger.fingerId), TouchPhase::Ended,
                             fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is left out, so a held key gives one press and one release.
            if (e.key.repeat == 0) {
                const Key key = MapKey(e.key.keysym.sym);
                if (key != Key::Unknown) {
                    input.KeyEvent(key, e.type == SDL_KEYDOWN);
                }
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::EndFrame(int targetFrameRate) {
    SDL_GL_SwapWindow(sdl_->window);
    if (targetFrameRate > 0) {
        // Sleep most of the remaining time, then spin the last millisecond for an even cadence.
        const double period = 1.0 / static_cast<double>(targetFrameRate);
        // Measured from the previous deadline and not from the last wake-up, so small oversleeps
        // do not add up over many frames.
        const double due = lastFrameEnd_ + period;
        double now = Now();
        while (now < due) {
            const double left = due - now;
            // A delay can last longer than asked, so 1 ms is held back: with 10.5 ms left it
            // sleeps 9 (9.5 cut to whole milliseconds) and the loop looks again. At 2 ms or less
            // it only spins.
            if (left > 0.002) {
                SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
            }
            now = Now();
        }
        // A long frame does not bank time: the next frame is paced from now, not from a missed deadline.
        lastFrameEnd_ = (now - due > period) ? now : due;
    } else {
        // Kept current without pacing too, so that a target rate set later starts from a recent
        // time.
        lastFrameEnd_ = Now();
    }
}

}  // namespace wb

namespace wb {

bool SdlPlatform::InternetReachable() const {
    return settings_.internetReachable.value_or(AnyNetworkInterfaceUp());
}

}  // namespace wb
