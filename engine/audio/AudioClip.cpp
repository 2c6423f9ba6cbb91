/*
 * Checks and stores interleaved samples, trimmed to whole frames, and converts 16-bit input to
 * float before handing it to the same constructor.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Assert.h"

namespace wb {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    Expect(channels == 1 || channels == 2, "AudioClip: mono or stereo only");
    Expect(sampleRate > 0, "AudioClip: the sample rate must be positive");
    // Integer division rounds down: 7 stereo samples make 3 frames, and the resize keeps 6
    // samples.
    frames_ = static_cast<int64_t>(samples_.size()) / channels_;
    samples_.resize(static_cast<size_t>(frames_ * channels_));  // drop a torn last frame
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int sampleRate, int channels,
                                                std::span<const int16_t> samples) {
    std::vector<float> f(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Maps -32768 to exactly -1 and 32767 to just under 1.
        f[i] = static_cast<float>(samples[i]) / 32768.0f;
    }
    return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(f));
}

}  // namespace wb
