/*
 * Plays one clip at a time: Play picks the state, Bind resolves each track's path to a node, and
 * Sample writes the track values at the current time to those nodes. Update feeds scaled frame
 * time to Advance, which moves the time, fires the events it passed through FireRange and Fire,
 * and poses the nodes last. Because an event's operation may call back into the animator,
 * FireRange reports whether the state is still the same, and Advance stops at once when it is not.
 * Event operations live in one table shared by all animators.
 */
#include "engine/anim/Animator.h"

#include <map>
#include <typeindex>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace wb {
namespace {

struct RegisteredHandler {
    std::type_index type;
    std::function<bool(Component&)> call;
};

// Built on first use, so operations can be registered while other static objects are still being
// initialised.
std::map<std::string, std::vector<RegisteredHandler>, std::less<>>& EventHandlers() {
    static std::map<std::string, std::vector<RegisteredHandler>, std::less<>> handlers;
    return handlers;
}

// Goes down one name at a time: "Body/Arm" looks for a child "Body", then for "Arm" below it. The
// first child with a matching name wins, an empty path gives the root, and a missing name gives
// nullptr.
Node* FindPath(Node& root, std::string_view path) {
    Node* node = &root;
    while (!path.empty() && node != nullptr) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        Node* next = nullptr;
        for (int i = 0; i < node->ChildCount(); ++i) {
            if (node->Child(i)->name == name) {
                next = node->Child(i);
                break;
            }
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node;
}

// A pass whose length is this short would make a long frame loop for ever.
constexpr float kMinLoopLength = 1e-4f;
// Bounds the work of one long advance: with a 0.01 s loop about 10 s of animation fit, and time
// beyond that is dropped.
constexpr int kMaxPassesPerAdvance = 1000;

}  // namespace

void Animator::AddEventHandler(std::string name, const std::type_info& type, EventHandler handler) {
    auto& list = EventHandlers()[std::move(name)];
    for (auto& entry : list) {
        if (entry.type == std::type_index(type)) {
            entry.call = std::move(handler);
            return;
        }
    }
    list.push_back({std::type_index(type), std::move(handler)});
}

Animator& Animator::AddState(std::shared_ptr<const AnimationClip> clip) {
    settings.states.push_back(std::move(clip));
    return *this;
}

const AnimationClip* Animator::FindState(std::string_view name) const {
    for (const auto& s : settings.states) {
        if (s && s->name == name) {
            return s.get();
        }
    }
    return nullptr;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Expect(layer == 0 || layer == -1, "Animator::Play: only layer 0 exists");
    if (!IsActiveAndEnabled()) {
        return;
    }
    std::shared_ptr<const AnimationClip> clip;
    for (const auto& s : settings.states) {
        if (s && s->name == state) {
            clip = s;
            break;
        }
    }
    if (!clip) {
        Log::Warning("Animator on \"" + GetNode().name + "\" has no state \"" + std::string(state) + "\"");
        return;
    }
    current_ = std::move(clip);
    // Lets FireRange notice a Play made by an event even when it restarts the same clip, where
    // comparing clips would show no change.
    ++playSerial_;
    passes_ = 0;
    time_ = glm::clamp(normalizedTime, 0.0f, 1.0f) * current_->length;
    fresh_ = true;
    finished_ = false;
    // Bind must come before Sample, which would otherwise pair the new tracks with the previous
    // state's nodes.
    Bind();
    Sample();
}

bool Animator::IsPlaying(std::string_view state) const {
    return current_ && current_->name == state && !finished_;
}

// Two full passes and 0.5 s into a 2 s clip give 2.25. A state that ended without looping stays at
// 1.
float Animator::NormalizedTime() const {
    if (!current_ || current_->length <= 0.0f) {
        return 0.0f;
    }
    return static_cast<float>(passes_) + time_ / current_->length;
}

void Animator::OnEnable() {
    if (!settings.defaultState.empty()) {
        Play(settings.defaultState);
    }
}

void Animator::OnDisable() {
    // With a default state the current one is dropped, since enabling starts the default afresh.
    // Without one, the state and its time are kept, and later advances carry on from there.
    if (!settings.defaultState.empty()) {
        current_.reset();
    }
}

void Animator::Update() {
    const float dt = settings.updateMode == UpdateMode::Normal ? Time().deltaTime : Time().unscaledDeltaTime;
    // A speed of 0 holds the pose but still writes it each time. A negative speed does nothing, as
    // Advance ignores negative seconds.
    Advance(dt * settings.speed);
}

void Animator::Bind() {
    targets_.clear();
    if (!current_) {
        return;
    }
    for (const AnimationTrack& track : current_->tracks) {
        Node* node = FindPath(GetNode(), track.path);
        if (node != nullptr && track.property == AnimProperty::Alpha &&
            node->GetComponent<CanvasGroup>() == nullptr) {
            node->AddComponent<CanvasGroup>();
        }
        // Added even when the path led nowhere, so that targets_[i] keeps belonging to track i;
        // Sample skips the empty ones.
        targets_.emplace_back(node);
    }
}

void Animator::Sample() {
    if (!current_) {
        return;
    }
    const auto& tracks = current_->tracks;
    for (size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
        Node* node = targets_[i].Get();
        if (node == nullptr) {
            continue;
        }
        const Vec3 v = tracks[i].Evaluate(time_);
        switch (tracks[i].property) {
            case AnimProperty::LocalPosition:
                node->localPosition = v;
                break;
            case AnimProperty::LocalEulerAngles:
                node->localRotation = Euler(v);
                break;
            case AnimProperty::LocalScale:
                node->localScale = v;
                break;
            case AnimProperty::AnchoredPosition:
                if (auto* rect = node->GetComponent<UIRect>()) {
                    rect->settings.anchoredPosition3D = v;
                }
                break;
            case AnimProperty::Alpha:
                if (auto* group = node->GetComponent<CanvasGroup>()) {
                    group->settings.alpha = v.x;
                }
                break;
            case AnimProperty::Active:
                // SetActive is called only on a real change, not again for every frame the key is
                // held.
                if (node->ActiveSelf() != (v.x > 0.5f)) {
                    node->SetActive(v.x > 0.5f);
                }
                break;
        }
    }
}

void Animator::Fire(const AnimationEvent& event) {
    auto& handlers = EventHandlers();
    auto it = handlers.find(event.functionName);
    bool taken = false;
    if (it != handlers.end()) {
        // Behaviours added or removed by an operation change only later events.
        Node& node = GetNode();
        std::vector<Component*> components;
        for (int i = 0; i < node.ComponentCount(); ++i) {
            components.push_back(node.ComponentAt(i));
        }
        // A copy, because an operation may register another one for this event and so change the
        // list being walked.
        const auto list = it->second;
        for (Component* c : components) {
            for (const auto& handler : list) {
                // The call stands before the || so that it runs even after another handler has
                // taken the event. Handlers match by dynamic_cast, so one registered for a base
                // type also takes behaviours derived from it.
                taken = handler.call(*c) || taken;
            }
        }
    }
    if (!taken) {
        Log::Warning("Animator on \"" + GetNode().name + "\": no behaviour takes the event \"" +
                     event.functionName + "\"; register it with Animator::RegisterEvent");
    }
}

bool Animator::FireRange(float from, float to, bool includeFrom) {
    const uint64_t serial = playSerial_;
    const auto clip = current_;  // an operation may play another state
    for (const AnimationEvent& e : clip->events) {
        // Events are sorted by time, so none after this one can be due.
        if (e.time > to) {
            break;
        }
        // A step from 0.2 to 0.5 leaves out an event at 0.2, which the step before already fired,
        // and includes one at 0.5.
        if (e.time < from || (e.time == from && !includeFrom)) {
            continue;
        }
        Fire(e);
        if (serial != playSerial_ || !IsActiveAndEnabled() || current_ != clip) {
            return false;
        }
    }
    return true;
}

void Animator::Advance(float seconds) {
    if (!current_ || finished_ || seconds < 0.0f) {
        return;
    }
    const float length = current_->length;
    bool includeFrom = fresh_;
    // Cleared before any event runs: an operation that calls Play sets it again, and that must
    // survive for the next advance.
    fresh_ = false;
    // Loops too short to repeat are played once, like clips that don't loop.
    if (!current_->loop || length < kMinLoopLength) {
        const float to = glm::min(time_ + seconds, glm::max(length, 0.0f));
        const float from = time_;
        // Set before the events fire, so operations see the new time and a Play from one of them
        // is not overwritten afterwards.
        time_ = to;
        if (!FireRange(from, to, includeFrom)) {
            return;
        }
        if (time_ >= length) {
            finished_ = true;
        }
        Sample();
        return;
    }
    // With a length of 1, a time of 0.8 and 1.5 s to go, the first pass fires (0.8, 1] and leaves
    // 1.3, the second fires [0, 1] and leaves 0.3, and the third stops at 0.3 with passes_ raised
    // by 2.
    float remaining = seconds;
    for (int pass = 0; pass < kMaxPassesPerAdvance; ++pass) {
        const float from = time_;
        const float end = from + remaining;
        if (end < length) {
            time_ = end;
            if (!FireRange(from, end, includeFrom)) {
                return;
            }
            break;
        }
        // This pass ends inside the frame: its remaining events, then a new pass from 0.
        time_ = length;
        if (!FireRange(from, length, includeFrom)) {
            return;
        }
        remaining = end - length;
        time_ = 0.0f;
        ++passes_;
        includeFrom = true;
        // The step ended exactly on the loop point. Events at 0 belong to the new pass and fire
        // now, because the next advance starts from 0 without including it.
        if (remaining <= 0.0f) {
            if (!FireRange(0.0f, 0.0f, true)) {
                return;
            }
            break;
        }
    }
    Sample();
}

}  // namespace wb
