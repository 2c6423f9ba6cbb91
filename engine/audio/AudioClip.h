#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wb {

/// Sampled sound: interleaved float PCM (mono or stereo) at its own sample rate. Immutable once made,
/// so the mixing thread can read it while the game holds it.
class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    /// 16-bit PCM, scaled so that 32768 is full scale.
    static std::shared_ptr<AudioClip> FromInt16(std::string name, int sampleRate, int channels,
                                                std::span<const int16_t> samples);
    static std::shared_ptr<AudioClip> FromFloat(std::string name, int sampleRate, int channels,
                                                std::vector<float> samples) {
        return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
    }

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    int64_t Frames() const { return frames_; }
    /// Seconds.
    float Length() const {
        return sampleRate_ > 0 ? static_cast<float>(frames_) / static_cast<float>(sampleRate_) : 0.0f;
    }
    std::span<const float> Samples() const { return samples_; }

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    int64_t frames_;
    std::vector<float> samples_;
};

}  // namespace wb
