/*
 * Turns a JSON text of timed input events into callbacks that feed an input state on chosen
 * frames. Reading comes first: LoadScript hands a file's text to ParseScript, which checks it and
 * throws ScriptError at the first fault, so a caller gets either the whole list of events or none.
 * ScheduleScript then registers one or two callbacks for an event and returns; the input changes
 * happen later, when the scheduler runs them. Taps are the exception to fixed positions: they keep
 * a path, which FindTapTarget resolves against the world in the frame of the tap.
 */
#include "content/automation/Script.h"

#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace wb {

namespace {

/// The line of every element of the top-level array, found by a scan that skips strings, so that an
/// event's message can point into the file.
std::vector<int> ElementLines(std::string_view text) {
    std::vector<int> lines;
    int line = 1;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Set while the next non-blank character at depth 1 would start an element: after the opening
    // bracket and after each top-level comma. For "[", newline, "{...},", newline, "{...}",
    // newline, "]" the result is 2, 3.
    bool expectElement = false;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        // This test has to come before the depth changes below: an element that opens with a brace
        // is seen while depth is still 1. Excluding the closing bracket keeps an empty array from
        // yielding a line.
        if (depth == 1 && expectElement && !blank && c != ']') {
            lines.push_back(line);
            expectElement = false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            if (depth == 1) {
                expectElement = true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectElement = true;
        }
    }
    return lines;
}

// Lines count from 1, and an offset past the end of the text is cut to its length.
int LineOfOffset(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

// Takes exactly two numbers, whole or fractional; `where` is the "file:line" prefix of the
// message.
Vec2 Point(const nlohmann::json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        throw ScriptError(where + ": a point is [x, y] in pixels");
    }
    return {value[0].get<float>(), value[1].get<float>()};
}

// The field names an event may hold. "frame" is no action but stands here so that it passes the
// unknown-field check; the parser skips it before counting actions.
constexpr std::array<const char*, 10> kActions{"press",   "move",  "release", "touches", "key",
                                               "keyDown", "keyUp", "wheel",   "tap",     "frame"};

}  // namespace

// Matching is exact and case-sensitive: "A" is a key, "a" is not. "Enter" and "Return" give the
// same key, and "Shift" and "Control" mean the left ones.
std::optional<Key> KeyByName(std::string_view name) {
    // The size must equal the number of entries. A larger one would leave pairs with an empty name
    // at the end, and an empty string would then match a key.
    static const std::array<std::pair<std::string_view, Key>, 23> named{{
        {"Space", Key::Space},  {"Escape", Key::Escape},   {"Return", Key::Return},
        {"Enter", Key::Return}, {"Tab", Key::Tab},         {"Backspace", Key::Backspace},
        {"Left", Key::Left},    {"Right", Key::Right},     {"Up", Key::Up},
        {"Down", Key::Down},    {"Shift", Key::LeftShift}, {"Control", Key::LeftControl},
        {"F1", Key::F1},        {"F2", Key::F2},           {"F3", Key::F3},
        {"F4", Key::F4},        {"F5", Key::F5},           {"F6", Key::F6},
        {"F7", Key::F7},        {"F8", Key::F8},           {"F9", Key::F9},
        {"F10", Key::F10},      {"F11", Key::F11},
    }};
    for (const auto& [keyName, key] : named) {
        if (keyName == name) {
            return key;
        }
    }
    if (name == "F12") {
        return Key::F12;
    }
    // Relies on the letters being consecutive in Key, as the digits below must be too: "C" becomes
    // Key::A + 2.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    }
    return std::nullopt;
}

// Events come back in the order of the file; they are neither sorted by frame nor required to be
// in frame order.
std::vector<ScriptEvent> ParseScript(std::string_view text, std::string_view fileName) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw ScriptError(std::string(fileName) + ":" + std::to_string(LineOfOffset(text, error.byte)) +
                          ": not valid JSON (" + error.what() + ")");
    }
    if (!document.is_array()) {
        throw ScriptError(std::string(fileName) + ":1: a script is a JSON array of events");
    }
    // Scanned only once the text is known to be a valid array, so brackets balance and entry i
    // belongs to element i of the document.
    const std::vector<int> lines = ElementLines(text);
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < document.size(); ++i) {
        const nlohmann::json& item = document[i];
        ScriptEvent event;
        event.line = i < lines.size() ? lines[i] : 0;
        const std::string where = std::string(fileName) + ":" + std::to_string(event.line);
        if (!item.is_object()) {
            throw ScriptError(where + ": an event is an object with \"frame\" and one action");
        }
        // The presence test must come first, since indexing a const object with a missing key is
        // not allowed. A number written as 1.0 counts as a float and is refused.
        if (!item.contains("frame") || !item["frame"].is_number_integer() ||
            item["frame"].get<int64_t>() < 1) {
            throw ScriptError(where + ": \"frame\" must be a whole number from 1 on");
        }
        event.frame = item["frame"].get<int64_t>();
        int actions = 0;
        for (const auto& [key, value] : item.items()) {
            if (std::find(kActions.begin(), kActions.end(), key) == kActions.end()) {
                throw ScriptError(where + ": unknown field \"" + key + "\"");
            }
            if (key == "frame") {
                continue;
            }
            // Several actions in one object would overwrite each other's kind, so they are only
            // counted here and refused after the loop. {"frame": 5} ends with 0 and {"frame": 5,
            // "release": true, "wheel": 1} with 2; both throw.
            ++actions;
            if (key == "press" || key == "move") {
                event.kind = key == "press" ? ScriptEvent::Kind::Press : ScriptEvent::Kind::Move;
                event.position = Point(value, where);
            } else if (key == "release") {
                // Compares JSON values, so 1 and "true" are refused as well as false.
                if (value != true) {
                    throw ScriptError(where + ": \"release\" takes true");
                }
                event.kind = ScriptEvent::Kind::Release;
            } else if (key == "touches") {
                event.kind = ScriptEvent::Kind::Touches;
                if (!value.is_array()) {
                    throw ScriptError(where + ": \"touches\" is a list of [id, x, y]");
                }
                // An empty list is valid: it leaves no finger listed, which lifts all touches when
                // the event runs.
                for (const auto& finger : value) {
                    if (!finger.is_array() || finger.size() != 3 || !finger[0].is_number_integer() ||
                        !finger[1].is_number() || !finger[2].is_number()) {
                        throw ScriptError(where + ": a touch is [id, x, y]");
                    }
                    event.fingers.push_back(
                        {finger[0].get<int>(), {finger[1].get<float>(), finger[2].get<float>()}});
                }
            } else if (key == "key" || key == "keyDown" || key == "keyUp") {
                event.kind = key == "key"
                                 ? ScriptEvent::Kind::Key
                                 : (key == "keyDown" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp);
                // A value that is not a string takes the same path as an unknown name, and dump()
                // shows it in the message as it was written in JSON terms.
                const auto named = value.is_string() ? KeyByName(value.get<std::string>()) : std::nullopt;
                if (!named) {
                    throw ScriptError(where + ": unknown key " + value.dump());
                }
                event.key = *named;
            } else if (key == "wheel") {
                if (!value.is_number()) {
                    throw ScriptError(where + ": \"wheel\" takes a number of notches");
                }
                event.kind = ScriptEvent::Kind::Wheel;
                event.wheel = value.get<float>();
            } else if (key == "tap") {
                if (!value.is_string() || value.get<std::string>().empty()) {
                    throw ScriptError(where + ": \"tap\" takes a node name");
                }
                event.kind = ScriptEvent::Kind::Tap;
                event.tapPath = value.get<std::string>();
            }
        }
        if (actions != 1) {
            throw ScriptError(where + ": an event has exactly one action besides \"frame\"");
        }
        events.push_back(std::move(event));
    }
    return events;
}

std::vector<ScriptEvent> LoadScript(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are in the file, with no line-ending translation before
    // parsing.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError("cannot read the script " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), file.string());
}

namespace {

// The best match so far; a null node means none has been found. The two numbers decide which of
// several matches lies in front.
struct TapCandidate {
    Node* node = nullptr;
    int sortOrder = 0;
    int drawIndex = 0;
};

/// True when an ancestor carries the name, also in the form "name (3)" that pooled copies of a template get.
bool HasAncestorNamed(const Node& node, std::string_view name) {
    // Starts at the parent, so a node does not count as its own ancestor.
    for (const Node* p = node.Parent(); p != nullptr; p = p->Parent()) {
        const std::string_view own = p->name;
        // For "Row", "Row (3)" passes and "Rows" does not. The length test asks for at least one
        // character after " (", and what follows is not checked further.
        if (own == name ||
            (own.size() > name.size() + 2 && own.starts_with(name) && own.substr(name.size(), 2) == " (")) {
            return true;
        }
    }
    return false;
}

// Walks depth first, parents before children. `drawIndex` is shared by reference across the whole
// walk, so it keeps rising from root to root, while `sortOrder` is passed by value, so a canvas
// changes it for its own subtree and not for its siblings.
void Collect(Node& node, std::string_view ancestor, std::string_view name, int sortOrder, int& drawIndex,
             TapCandidate& best) {
    // Returning here drops the whole subtree, so children of an inactive node cannot be tapped
    // even if they are active themselves.
    if (!node.ActiveSelf()) {
        return;
    }
    if (const Canvas* canvas = node.GetComponent<Canvas>()) {
        sortOrder = canvas->settings.sortOrder;
    }
    ++drawIndex;
    if (node.name == name && node.GetComponent<UIRect>() != nullptr &&
        (ancestor.empty() || HasAncestorNamed(node, ancestor))) {
        // Sort order outranks the walk: a match with order 10 and index 5 beats one with order 0
        // and index 40. At equal order the later node wins, as it is drawn over the earlier one.
        const bool inFront = best.node == nullptr || sortOrder > best.sortOrder ||
                             (sortOrder == best.sortOrder && drawIndex > best.drawIndex);
        if (inFront) {
            best = {&node, sortOrder, drawIndex};
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        Collect(*node.Child(i), ancestor, name, sortOrder, drawIndex, best);
    }
}

}  // namespace

// Splits at the last slash: "Shop/Buy" looks for "Buy" somewhere below "Shop", not necessarily as
// a direct child. Without a slash the ancestor is empty and a match anywhere will do. Returns null
// when no active node with a UIRect fits.
Node* FindTapTarget(World& world, std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view ancestor =
        slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    TapCandidate best;
    int drawIndex = 0;
    for (int i = 0; i < world.RootCount(); ++i) {
        Collect(*world.Root(i), ancestor, name, 0, drawIndex, best);
    }
    return best.node;
}

// The callbacks copy what they need from the events, so the list may go away after this call. Taps
// hold the world by reference, so it must outlive their callbacks.
void ScheduleScript(const std::vector<ScriptEvent>& events, const InputScheduler& schedule, World& world) {
    for (const ScriptEvent& event : events) {
        switch (event.kind) {
            case ScriptEvent::Kind::Press:
                schedule(event.frame, [p = event.position](InputState& in) { in.PointerDown(0, p); });
                break;
            case ScriptEvent::Kind::Move:
                schedule(event.frame, [p = event.position](InputState& in) { in.PointerMove(p); });
                break;
            case ScriptEvent::Kind::Release:
                // A release carries no position of its own, so the pointer's position is read when
                // the callback runs.
                schedule(event.frame, [](InputState& in) { in.PointerUp(0, in.MousePosition()); });
                break;
            case ScriptEvent::Kind::Touches:
                schedule(event.frame, [fingers = event.fingers](InputState& in) {
                    // The fingers listed are down from now on: new ones begin, known ones move, the rest
                    // lift.
                    std::vector<Touch> before(in.Touches().begin(), in.Touches().end());
                    // Walks a copy, because the events sent here may change the live list. With
                    // fingers 1 and 2 down and 2 and 3 listed, 1 ends at its last position, 2
                    // moves and 3 begins.
                    for (const Touch& t : before) {
                        const bool kept =
                            std::any_of(fingers.begin(), fingers.end(),
                                        [&](const ScriptEvent::Finger& f) { return f.id == t.fingerId; });
                        if (!kept) {
                            in.TouchEvent(t.fingerId, TouchPhase::Ended, t.position);
                        }
                    }
                    // Known fingers are judged by the same copy, as it stood before the lifts
                    // above.
                    for (const ScriptEvent::Finger& f : fingers) {
                        const bool known = std::any_of(before.begin(), before.end(),
                                                       [&](const Touch& t) { return t.fingerId == f.id; });
                        in.TouchEvent(f.id, known ? TouchPhase::Moved : TouchPhase::Began, f.position);
                    }
                });
                break;
            case ScriptEvent::Kind::Key:
                schedule(event.frame, [k = event.key](InputState& in) { in.KeyEvent(k, true); });
                // The key goes up one frame after it went down, so it is held across a frame
                // boundary; keyDown and keyUp exist for longer holds.
                schedule(event.frame + 1, [k = event.key](InputState& in) { in.KeyEvent(k, false); });
                break;
            case ScriptEvent::Kind::KeyDown:
                schedule(event.frame, [k = event.key](InputState& in) { in.KeyEvent(k, true); });
                break;
            case ScriptEvent::Kind::KeyUp:
                schedule(event.frame, [k = event.key](InputState& in) { in.KeyEvent(k, false); });
                break;
            case ScriptEvent::Kind::Wheel:
                schedule(event.frame, [w = event.wheel](InputState& in) { in.Scroll(Vec2(0.0f, w)); });
                break;
            case ScriptEvent::Kind::Tap: {
                // The widget is looked up when the tap comes, since screens appear as the game goes.
                auto target = std::make_shared<Vec2>(0.0f);
                // The press and the release a frame later are separate callbacks, so they share
                // the point through `target`; the shared pointer keeps it alive until both are
                // done.
                schedule(event.frame,
                         [&world, target, path = event.tapPath, line = event.line](InputState& in) {
                             Node* node = FindTapTarget(world, path);
                             if (node == nullptr) {
                                 // A missing widget is logged with its script line instead of
                                 // thrown, so the rest of the script still runs.
                                 Log::Error("script line " + std::to_string(line) + ": no active widget \"" +
                                            path + "\" to tap");
                                 *target = Vec2(-1.0f);
                                 return;
                             }
                             // The component needs no null check: the search accepts only nodes
                             // that have a UIRect.
                             const UiRectF rect = node->GetComponent<UIRect>()->ScreenRect();
                             *target = Vec2((rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f);
                             in.PointerDown(0, *target);
                         });
                // Releases at the point that was pressed, even if the widget has moved since. An x
                // of -1 marks a tap that found no widget, and then no release is sent without its
                // press.
                schedule(event.frame + 1, [target](InputState& in) {
                    if (target->x >= 0.0f) {
                        in.PointerUp(0, *target);
                    }
                });
                break;
            }
        }
    }
}

}  // namespace wb
