#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace wb {

class AudioMixer;

/// A bus of the mixer. Sources routed to it are scaled by its volume and those of its parents.
class AudioMixerGroup {
  public:
    const std::string& Name() const { return name_; }
    AudioMixerGroup* Parent() const { return parent_; }
    float VolumeDb() const { return volumeDb_; }
    /// Linear gain of this group and its parents (read by the mixing thread).
    float Gain() const { return gain_.load(std::memory_order_relaxed); }

  private:
    friend class AudioMixer;
    std::string name_;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0.0f;
    std::atomic<float> gain_{1.0f};
};

/// The mixer: a tree of groups under "Master" and volume parameters in decibels exposed by name
/// ("SoundVolume", "MusicVolume"). 0 dB is unity; −80 dB and below is silence. Main thread only; the
/// mixing thread only reads the groups' gains.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
  public:
    static constexpr float kSilentDb = -80.0f;

    static std::shared_ptr<AudioMixer> Create(std::string name = "MainMixed");
    const std::string& Name() const { return name_; }

    /// A new group under `parent` (default "Master"); the handle keeps the mixer alive.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::string_view parent = "Master");
    /// The group of that name, or empty.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name);
    /// Exposes the volume of `group` as `parameter`.
    void ExposeVolume(std::string parameter, std::string_view group);

    /// Writes an exposed parameter (decibels); false when no parameter has that name.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;

    static float DbToGain(float decibels);

    explicit AudioMixer(std::string name);

  private:
    void UpdateGains();
    AudioMixerGroup* Find(std::string_view name);

    std::string name_;
    std::deque<AudioMixerGroup> groups_;  // stable addresses; groups_[0] is "Master"
    std::map<std::string, AudioMixerGroup*, std::less<>> parameters_;
};

}  // namespace wb
