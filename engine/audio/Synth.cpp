/*
 * Builds mono sounds in steps: a generator returns a new buffer, the shaping functions change it
 * in place, and MakeClip takes it over as a clip. Durations become sample counts through the
 * sample rate, so the same rate has to be passed at each step.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wb::synth {

std::vector<float> ToneSweep(float startHz, float endHz, float seconds, Waveform waveform, int sampleRate) {
    const auto n = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate));
    std::vector<float> out(n);
    // Keeping both ends at 1 Hz or more avoids a division by zero and a zero base in the power
    // below.
    const double f0 = std::max(1.0f, startHz);
    const double f1 = std::max(1.0f, endHz);
    double phase = 0.0;  // in turns
    for (size_t i = 0; i < n; ++i) {
        // Runs from 0 to exactly 1 at the last sample; a single sample would divide by zero and
        // stays at the start.
        const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        // Equal times give equal ratios: a sweep from 100 to 400 Hz passes 200 Hz halfway.
        const double f = f0 * std::pow(f1 / f0, t);
        const double p = phase - std::floor(phase);
        double v = 0.0;
        switch (waveform) {
            case Waveform::Sine:
                v = std::sin(2.0 * std::numbers::pi * p);
                break;
            case Waveform::Square:
                v = p < 0.5 ? 1.0 : -1.0;
                break;
            case Waveform::Saw:
                v = 2.0 * p - 1.0;
                break;
            case Waveform::Triangle:
                v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
                break;
        }
        out[i] = static_cast<float>(v);
        // Adding up the phase, rather than computing it from time and frequency, keeps the wave
        // free of jumps while the pitch moves.
        phase += f / sampleRate;
    }
    return out;
}

std::vector<float> NoiseBurst(float seconds, uint32_t seed, float brightness, int sampleRate) {
    const auto n = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate));
    std::vector<float> out(n);
    // Xorshift never leaves state 0, so a zero seed is replaced by a fixed one.
    uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    const float a = std::clamp(brightness, 0.001f, 1.0f);
    float y = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        // xorshift32: cheap, and the same sound for the same seed on every machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        y += a * (white - y);
        out[i] = y;
    }
    // The low-pass lowers the level, so the peak is brought back to 1. At brightness 1 the noise
    // passes unfiltered and keeps its level.
    if (a < 1.0f) {
        Normalize(out, 1.0f);
    }
    return out;
}

void ApplyEnvelope(std::span<float> samples, const Envelope& e, int sampleRate) {
    const float rate = static_cast<float>(sampleRate);
    const float total = static_cast<float>(samples.size()) / rate;
    const float releaseStart = std::max(0.0f, total - e.releaseSeconds);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float level = e.sustainLevel;
        // With an attack or decay of zero its branch is never taken, which also avoids dividing by
        // zero.
        if (t < e.attackSeconds) {
            level = t / e.attackSeconds;
        } else if (t < e.attackSeconds + e.decaySeconds) {
            level = 1.0f + (e.sustainLevel - 1.0f) * (t - e.attackSeconds) / e.decaySeconds;
        }
        if (t >= releaseStart && e.releaseSeconds > 0.0f) {
            // The release scales the current level, so it can begin during attack or decay without
            // a jump.
            level *= std::max(0.0f, 1.0f - (t - releaseStart) / e.releaseSeconds);
        }
        samples[i] *= level;
    }
}

void ApplyDecay(std::span<float> samples, float decaySeconds, int sampleRate) {
    if (decaySeconds <= 0.0f) {
        return;
    }
    // 60 dB is a factor of 1000.
    const double k = std::log(1000.0) / (static_cast<double>(decaySeconds) * sampleRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        // With a decay of 0.5 s at 48000 Hz, sample 24000 is scaled by 1/1000.
        samples[i] *= static_cast<float>(std::exp(-k * static_cast<double>(i)));
    }
}

void MixInto(std::span<float> into, std::span<const float> add, float gain) {
    const size_t n = std::min(into.size(), add.size());
    for (size_t i = 0; i < n; ++i) {
        into[i] += add[i] * gain;
    }
}

void Normalize(std::span<float> samples, float peak) {
    float m = 0.0f;
    for (float s : samples) {
        m = std::max(m, std::abs(s));
    }
    // A silent buffer has no peak to scale from and stays as it is.
    if (m > 0.0f) {
        const float k = peak / m;
        for (float& s : samples) {
            s *= k;
        }
    }
}

std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> samples, int sampleRate) {
    return std::make_shared<AudioClip>(std::move(name), sampleRate, 1, std::move(samples));
}

}  // namespace wb::synth
