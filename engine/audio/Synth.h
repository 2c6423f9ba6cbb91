#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace wb::synth {

inline constexpr int kRate = 48000;

enum class Waveform { Sine, Square, Saw, Triangle };

/// A tone gliding from `startHz` to `endHz` (exponentially, so it sounds even), phase-continuous,
/// full scale. Mono.
std::vector<float> ToneSweep(float startHz, float endHz, float seconds, Waveform waveform = Waveform::Sine,
                             int sampleRate = kRate);
/// White noise through a one-pole low-pass; `brightness` 1 keeps it white, toward 0 it rumbles. Mono,
/// deterministic for a seed.
std::vector<float> NoiseBurst(float seconds, uint32_t seed, float brightness = 1.0f, int sampleRate = kRate);

/// Attack, decay, sustain level and release; the sustain lasts until the release ends the sound.
struct Envelope {
    float attackSeconds = 0.005f;
    float decaySeconds = 0.05f;
    float sustainLevel = 0.7f;
    float releaseSeconds = 0.1f;
};
/// Shapes `samples` (mono) by the envelope over their whole length.
void ApplyEnvelope(std::span<float> samples, const Envelope& envelope, int sampleRate = kRate);
/// Exponential fade to silence: the level falls by 60 dB over `decaySeconds`.
void ApplyDecay(std::span<float> samples, float decaySeconds, int sampleRate = kRate);
/// Adds `add` times `gain` into `into` (up to the shorter length).
void MixInto(std::span<float> into, std::span<const float> add, float gain = 1.0f);
/// Scales so the loudest sample is `peak`.
void Normalize(std::span<float> samples, float peak = 0.9f);
/// A mono clip of the samples.
std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> samples, int sampleRate = kRate);

}  // namespace wb::synth
