#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

/// Plays named states (clips) on its node and the nodes below it, and calls behaviour operations at the
/// states' event times.
///
/// Every event of a state fires once per pass, in time order, also when one long frame spans several
/// events or several loops; an event at time 0 fires on the first advance after Play. An operation
/// called by an event may play another state or deactivate the node: the rest of that frame's events
/// of the old pass are then dropped. Operations are registered by name per behaviour type
/// (RegisterEvent) and called on every behaviour of the animator's node that has one by that name.
class Animator final : public Cloneable<Animator, Behaviour> {
  public:
    enum class UpdateMode {
        Normal,        // game time: stands still while the game is paused
        UnscaledTime,  // real time: for menus that animate while paused
    };

    /// What an animator is authored with; a template copy takes these whole.
    struct Settings {
        std::vector<std::shared_ptr<const AnimationClip>> states;
        /// Played from its start whenever the node becomes active (empty: nothing plays by itself).
        std::string defaultState;
        UpdateMode updateMode = UpdateMode::Normal;
        float speed = 1.0f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    Animator() = default;
    /// The copy plays nothing until it is enabled or played.
    Animator(const Animator& other) : Cloneable(other), settings(other.settings) {}

    Animator& AddState(std::shared_ptr<const AnimationClip> clip);
    const AnimationClip* FindState(std::string_view name) const;

    /// Starts `state` at `normalizedTime` (0: from its start) on `layer` (only layer 0 exists) and poses
    /// the nodes at once. Ignored while the animator is inactive; an unknown state logs a warning.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    /// Advances the current state by `seconds` of animation time, firing its events and posing nodes.
    void Advance(float seconds);

    const AnimationClip* CurrentState() const { return current_.get(); }
    bool IsPlaying(std::string_view state) const;
    /// Seconds into the current pass.
    float StateTime() const { return time_; }
    /// Completed passes plus the fraction of the current one.
    float NormalizedTime() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Lets animation events named `name` call `operation` on behaviours of type T (registering the same
    /// name for the same type again replaces the operation).
    template <class T>
    static void RegisterEvent(std::string name, void (T::*operation)()) {
        AddEventHandler(std::move(name), typeid(T), [operation](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) {
                (t->*operation)();
                return true;
            }
            return false;
        });
    }

  private:
    using EventHandler = std::function<bool(Component&)>;
    static void AddEventHandler(std::string name, const std::type_info& type, EventHandler handler);
    void Fire(const AnimationEvent& event);
    void Sample();
    void Bind();
    /// Fires the events in [from, to] (or (from, to]) of the current pass; false when an event changed
    /// the animator's state (another Play, the node deactivated).
    bool FireRange(float from, float to, bool includeFrom);

    std::shared_ptr<const AnimationClip> current_;
    std::vector<NodeRef> targets_;  // per track of the current state
    float time_ = 0.0f;
    int passes_ = 0;
    bool fresh_ = false;     // no advance since Play: events at the start time are still due
    bool finished_ = false;  // a once state that reached its end
    uint64_t playSerial_ = 0;
};

}  // namespace wb
