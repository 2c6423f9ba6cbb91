#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace wb {

/// Plays a clip through a mixer group. Play while playing restarts from the first sample; deactivating
/// the node stops it. Changes to volume and loop reach a playing sound within a frame.
class AudioSource final : public Cloneable<AudioSource, Component> {
  public:
    /// What a source is authored with; a template copy takes these whole.
    struct Settings {
        std::shared_ptr<AudioClip> clip;
        bool loop = false;
        float volume = 1.0f;
        bool playOnAwake = false;
        /// Empty: straight to the output, unscaled by any group.
        std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    AudioSource() = default;
    /// The copy is silent until played.
    AudioSource(const AudioSource& other) : Cloneable(other), settings(other.settings) {}

    void Play();
    void Stop();
    /// From Play until the clip ran out (a looping one until Stop).
    bool IsPlaying() const { return playing_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    uint32_t voice_ = 0;
    uint64_t serial_ = 0;
    bool playing_ = false;
    float sentVolume_ = 1.0f;
    bool sentLoop_ = false;
};

}  // namespace wb
