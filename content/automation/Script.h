#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace wb {

class World;

/// A malformed automation script, with the line of the event at fault.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One event of an automation script: at `frame`, one action on the primary pointer, the touches, the
/// keys, the wheel, or a tap on a widget found by name.
struct ScriptEvent {
    enum class Kind { Press, Move, Release, Touches, Key, KeyDown, KeyUp, Wheel, Tap };
    struct Finger {
        int id = 0;
        Vec2 position{0.0f};
    };

    int64_t frame = 0;
    Kind kind = Kind::Press;
    Vec2 position{0.0f};
    std::vector<Finger> fingers;
    Key key = Key::Unknown;
    float wheel = 0.0f;
    /// "bt_play", or "PopupSettting/bt_close" to narrow by an ancestor's name.
    std::string tapPath;
    /// Line of the event in its file (1-based), for messages.
    int line = 0;
};

/// Reads a script: a JSON array of objects, each with "frame" and exactly one action. Throws ScriptError
/// naming the line of the first bad event (or where the JSON breaks).
std::vector<ScriptEvent> ParseScript(std::string_view text, std::string_view fileName = "script");
std::vector<ScriptEvent> LoadScript(const std::filesystem::path& file);

/// A key by the name a script or the command line gives it ("Escape", "Space", "A", "F11").
std::optional<Key> KeyByName(std::string_view name);

/// Where scripted input goes: run `event` on the input at the start of frame `frame`.
using InputScheduler = std::function<void(int64_t frame, std::function<void(InputState&)> event)>;

/// Schedules every event. Taps find their widget when their frame comes (in `world`), press at its
/// centre that frame and release the next; a tap whose widget is not there is logged as an error.
void ScheduleScript(const std::vector<ScriptEvent>& events, const InputScheduler& schedule, World& world);

/// The active widget of that name (or "ancestor/name") drawn in front: the highest canvas, then the
/// latest in drawing order. Null when there is none.
class Node;
Node* FindTapTarget(World& world, std::string_view path);

}  // namespace wb
