#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace wb::sound {

/// The music's rate. Pads and bells hold nothing above 3.5 kHz, so a third of the device's rate loses
/// nothing audible and makes the loops three times quicker to render; the mixer resamples them.
inline constexpr int kMusicRate = 16000;

/// One bar of a loop: a chord held by the pad, its bass note, and the tones the arpeggio walks.
struct Chord {
    std::array<int, 4> pad;  // MIDI note numbers
    int bass = 0;
};

/// How a music loop is played: chords in turn under a slow arpeggio, with echoes on the bells.
struct LoopSettings {
    std::vector<Chord> chords;
    double secondsPerChord = 8.0;
    /// Pad chords overlap by this much, fading one into the next.
    double crossfadeSeconds = 3.0;
    double arpeggioStepSeconds = 0.5;
    /// Steps into the chord's tones an octave up (4 is the lowest tone two octaves up); −1 rests.
    std::vector<int> arpeggioPattern;
    /// 0: the bass holds each chord; otherwise it plucks the root at this interval.
    double bassPulseSeconds = 0.0;
    float padLevel = 0.2f;
    float bassLevel = 0.35f;
    float bellLevel = 0.3f;
    double echoSeconds = 0.75;
    float echoFeedback = 0.35f;
    float peakDbfs = -6.0f;
    uint32_t seed = 1;
};

/// A seamless loop, interleaved stereo at kMusicRate, as long as its chords: everything that rings past
/// the end (pad releases, bell tails, echoes) is heard again from the start.
std::vector<float> RenderLoop(const LoopSettings& settings);

/// The calm loop of the home screen: 32 s in D major, pads and a slow bell arpeggio.
std::vector<float> HomeMusic();
/// The gameplay loop: 32 s in E minor, a quicker arpeggio over a plucked bass.
std::vector<float> GameplayMusic();
/// About 3 s: a bright rising flourish.
std::vector<float> WinJingle();
/// About 3.5 s: a soft falling phrase in minor.
std::vector<float> LoseJingle();

}  // namespace wb::sound
