#include "content/audio/Music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "content/audio/Dsp.h"

namespace wb::sound {
namespace {

double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/// Interleaved stereo frames at kMusicRate. A looping buffer wraps every write past its end to its
/// start, so that tails ring on across the loop point; a plain one drops them.
class StereoBuffer {
  public:
    StereoBuffer(double seconds, bool wrap) : frames_(Frames(seconds, kMusicRate)), wrap_(wrap) {
        samples_.assign(2 * frames_, 0.0f);
    }
    size_t FrameCount() const { return frames_; }
    /// Frame index of a time, wrapped into the loop (or past the end when not looping).
    size_t FrameAt(double seconds) const {
        const auto frame = static_cast<long long>(std::llround(seconds * kMusicRate));
        if (!wrap_) {
            return static_cast<size_t>(std::max(0LL, frame));
        }
        const auto n = static_cast<long long>(frames_);
        return static_cast<size_t>(((frame % n) + n) % n);
    }
    /// Adds a mono signal from `frame` on with the two channel gains.
    void Add(size_t frame, std::span<const float> mono, float left, float right) {
        ForEachRun(frame, mono.size(), [&](size_t to, size_t from, size_t count) {
            float* out = samples_.data() + 2 * to;
            const float* in = mono.data() + from;
            for (size_t i = 0; i < count; ++i) {
                out[2 * i] += in[i] * left;
                out[2 * i + 1] += in[i] * right;
            }
        });
    }
    void AddChannel(size_t frame, int channel, std::span<const float> mono) {
        ForEachRun(frame, mono.size(), [&](size_t to, size_t from, size_t count) {
            float* out = samples_.data() + 2 * to + static_cast<size_t>(channel);
            const float* in = mono.data() + from;
            for (size_t i = 0; i < count; ++i) {
                out[2 * i] += in[i];
            }
        });
    }
    /// Echoes that bounce between the channels, each `feedback` times the one before, also wrapped.
    void PingPong(double delaySeconds, float feedback, int echoes) {
        const std::vector<float> dry = samples_;
        const size_t delay = Frames(delaySeconds, kMusicRate);
        float gain = 1.0f;
        for (int k = 1; k <= echoes; ++k) {
            gain *= feedback;
            const size_t swap = k % 2 == 1 ? 1 : 0;
            const size_t shift = delay * static_cast<size_t>(k);
            ForEachRun(wrap_ ? shift % frames_ : shift, frames_, [&](size_t to, size_t from, size_t count) {
                float* out = samples_.data() + 2 * to;
                const float* in = dry.data() + 2 * from;
                for (size_t i = 0; i < count; ++i) {
                    out[2 * i] += gain * in[2 * i + swap];
                    out[2 * i + 1] += gain * in[2 * i + 1 - swap];
                }
            });
        }
    }
    void MixInto(std::vector<float>& out) const {
        for (size_t i = 0; i < samples_.size(); ++i) {
            out[i] += samples_[i];
        }
    }
    std::vector<float>& Samples() { return samples_; }

  private:
    /// Calls `run(to, from, count)` for the stretches of a write of `count` frames starting at frame
    /// `start`: one stretch, or two when a loop wraps it round to its start; past the end of a plain
    /// buffer the write is cut short.
    template <class Run>
    void ForEachRun(size_t start, size_t count, Run run) const {
        size_t from = 0;
        while (count > 0 && start < frames_) {
            const size_t stretch = std::min(count, frames_ - start);
            run(start, from, stretch);
            from += stretch;
            count -= stretch;
            if (!wrap_) {
                return;
            }
            start = 0;
        }
    }

    size_t frames_;
    bool wrap_;
    std::vector<float> samples_;
};

/// A bank of sine partials rendered a block at a time. Within a block, sample j of a partial at phase φ
/// is sin φ·cos jω + cos φ·sin jω, with cos jω and sin jω tabled once per partial: every sample of a
/// block is independent of the others, so the inner loop runs as vector code, and the phase moves on
/// once per block, in double precision.
class PartialBank {
  public:
    static constexpr int kLanes = 16;
    static constexpr size_t kBlock = 64;

    /// Lane `lane` sounds at `hz` from phase zero (a silent first sample) at `level`.
    void Set(int lane, double hz, float level) {
        Lane& l = lanes_[static_cast<size_t>(lane)];
        const double w = kTwoPi * hz / kMusicRate;
        for (size_t j = 0; j <= kBlock; ++j) {
            l.cosTable[j] = static_cast<float>(std::cos(w * static_cast<double>(j)));
            l.sinTable[j] = static_cast<float>(std::sin(w * static_cast<double>(j)));
        }
        l.omega = w;
        l.cosPhase = 1.0;
        l.sinPhase = 0.0;
        l.level = l.target = level;
        count_ = std::max(count_, lane + 1);
    }
    /// The level the lane reaches by the end of the next block, gliding there from its current one.
    void SetLevel(int lane, float level) { lanes_[static_cast<size_t>(lane)].target = level; }
    /// Writes the sum of every lane into `out` (at most kBlock samples).
    void Render(std::span<float> out) {
        std::fill(out.begin(), out.end(), 0.0f);
        const size_t n = out.size();
        for (int k = 0; k < count_; ++k) {
            Lane& l = lanes_[static_cast<size_t>(k)];
            const float slope = (l.target - l.level) / static_cast<float>(n);
            const auto s = static_cast<float>(l.sinPhase);
            const auto c = static_cast<float>(l.cosPhase);
            const auto count = static_cast<int>(n);
            for (int j = 0; j < count; ++j) {
                out[j] += (l.level + slope * static_cast<float>(j)) * (s * l.cosTable[j] + c * l.sinTable[j]);
            }
            l.level = l.target;
            const double stepCos =
                n == kBlock ? l.cosTable[kBlock] : std::cos(l.omega * static_cast<double>(n));
            const double stepSin =
                n == kBlock ? l.sinTable[kBlock] : std::sin(l.omega * static_cast<double>(n));
            const double cosPhase = l.cosPhase * stepCos - l.sinPhase * stepSin;
            const double sinPhase = l.sinPhase * stepCos + l.cosPhase * stepSin;
            // Back onto the unit circle (the tabled step is only float-exact); the error is tiny, so the
            // first term of 1/sqrt around 1 suffices.
            const double norm = 1.5 - 0.5 * (cosPhase * cosPhase + sinPhase * sinPhase);
            l.cosPhase = cosPhase * norm;
            l.sinPhase = sinPhase * norm;
        }
    }

  private:
    struct Lane {
        std::array<float, kBlock + 1> cosTable{};
        std::array<float, kBlock + 1> sinTable{};
        double omega = 0.0;
        double cosPhase = 1.0;
        double sinPhase = 0.0;
        float level = 0.0f;
        float target = 0.0f;
    };
    std::array<Lane, kLanes> lanes_{};
    int count_ = 0;
};

constexpr size_t kBlock = PartialBank::kBlock;

/// Raised-cosine rise over `fade`, hold, raised-cosine fall over the last `fade` of `length`.
float PadEnvelope(double t, double length, double fade) {
    const double edge = std::min({t, length - t, fade});
    if (edge <= 0.0) {
        return 0.0f;
    }
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade));
}

// The warm pad timbre: each note's first three harmonics, the upper two breathing slowly.
constexpr std::array<float, 3> kPadHarmonics = {1.0f, 0.28f, 0.1f};

/// One chord of the pad: per channel, the four notes detuned a few cents apart left and right (the
/// slow beating between the channels gives the pad its width), and the bass note in both.
void AddPadChord(StereoBuffer& bus, const Chord& chord, double start, double length, double fade,
                 float padLevel, float bassLevel, bool holdBass) {
    const size_t frames = Frames(length, kMusicRate);
    const size_t first = bus.FrameAt(start);
    std::vector<float> channel(frames);
    for (int side = 0; side < 2; ++side) {
        const double cents = side == 0 ? -6.0 : 6.0;
        PartialBank bank;
        int lane = 0;
        for (int note : chord.pad) {
            const double hz = MidiHz(note + cents / 100.0);
            for (size_t h = 0; h < kPadHarmonics.size(); ++h) {
                bank.Set(lane++, hz * static_cast<double>(h + 1), padLevel * kPadHarmonics[h]);
            }
        }
        if (holdBass) {
            bank.Set(lane++, MidiHz(chord.bass), bassLevel);
            bank.Set(lane++, 2.0 * MidiHz(chord.bass), 0.2f * bassLevel);
        }
        float e1 = 0.0f;
        for (size_t b = 0; b < frames; b += kBlock) {
            const double t0 = static_cast<double>(b) / kMusicRate;
            const double t1 = static_cast<double>(std::min(b + kBlock, frames)) / kMusicRate;
            const float e0 = e1;
            e1 = PadEnvelope(t1, length, fade);
            // The upper harmonics of each note swell and ebb on their own slow cycle.
            for (int n = 0; n < 4; ++n) {
                const double breath = 0.65 + 0.35 * std::sin(kTwoPi * (start + t0) / (6.0 + n) + n + side);
                for (int h = 1; h < 3; ++h) {
                    bank.SetLevel(3 * n + h, padLevel * kPadHarmonics[h] * static_cast<float>(breath));
                }
            }
            const size_t end = std::min(b + kBlock, frames);
            const std::span<float> block(channel.data() + b, end - b);
            bank.Render(block);
            const float step = (e1 - e0) / static_cast<float>(block.size());
            const auto count = static_cast<int>(block.size());
            for (int j = 0; j < count; ++j) {
                block[j] *= e0 + step * static_cast<float>(j);
            }
        }
        bus.AddChannel(first, side, channel);
    }
}

/// A decaying tone of sine partials (frequency ratio, level, decay time constant in seconds), made
/// once per pitch and reused by every note of it.
struct Partial {
    double ratio;
    float level;
    double decaySeconds;
};
std::vector<float> StruckTone(double hz, double seconds, std::span<const Partial> partials) {
    std::vector<float> out(Frames(seconds, kMusicRate));
    PartialBank bank;
    std::array<float, PartialBank::kLanes> level{};
    std::array<float, PartialBank::kLanes> fall{};
    for (size_t k = 0; k < partials.size(); ++k) {
        level[k] = partials[k].level;
        bank.Set(static_cast<int>(k), hz * partials[k].ratio, level[k]);
        fall[k] = static_cast<float>(
            std::exp(-static_cast<double>(kBlock) / (partials[k].decaySeconds * kMusicRate)));
    }
    for (size_t b = 0; b < out.size(); b += kBlock) {
        // Each partial dies away exponentially, gliding block to block.
        for (size_t k = 0; k < partials.size(); ++k) {
            level[k] *= fall[k];
            bank.SetLevel(static_cast<int>(k), level[k]);
        }
        bank.Render(std::span<float>(out.data() + b, std::min(b + kBlock, out.size()) - b));
    }
    Fade(out, 0.004, 0.3, 1, kMusicRate);
    return out;
}

// A soft bell: the fundamental rings longest, the octave and twelfth fade first.
constexpr std::array<Partial, 3> kBell = {{{1.0, 1.0f, 0.55}, {2.0, 0.3f, 0.25}, {3.0, 0.1f, 0.12}}};
constexpr std::array<Partial, 2> kPluckedBass = {{{1.0, 1.0f, 0.35}, {2.0, 0.25f, 0.15}}};

/// Notes made once per pitch: a loop strikes the same few pitches many times.
class ToneCache {
  public:
    ToneCache(std::span<const Partial> partials, double seconds) : partials_(partials), seconds_(seconds) {}
    const std::vector<float>& Get(int note) {
        auto it = tones_.find(note);
        if (it == tones_.end()) {
            it = tones_.emplace(note, StruckTone(MidiHz(note), seconds_, partials_)).first;
        }
        return it->second;
    }

  private:
    std::span<const Partial> partials_;
    double seconds_;
    std::map<int, std::vector<float>> tones_;
};

/// Constant-power pan, −1 left to 1 right.
std::pair<float, float> Pan(float position) {
    const double angle = (static_cast<double>(position) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

}  // namespace

std::vector<float> RenderLoop(const LoopSettings& s) {
    const double length = s.secondsPerChord * static_cast<double>(s.chords.size());
    StereoBuffer pads(length, true);
    StereoBuffer bells(length, true);
    ToneCache bellTones(kBell, 2.4);
    ToneCache bassTones(kPluckedBass, 1.2);
    Noise humanize(s.seed);
    const bool holdBass = s.bassPulseSeconds <= 0.0;
    for (size_t c = 0; c < s.chords.size(); ++c) {
        const Chord& chord = s.chords[c];
        const double start = static_cast<double>(c) * s.secondsPerChord;
        // Each chord rises during the end of the one before and fades under the next.
        AddPadChord(pads, chord, start - s.crossfadeSeconds / 2.0, s.secondsPerChord + s.crossfadeSeconds,
                    s.crossfadeSeconds, s.padLevel, s.bassLevel, holdBass);
        if (!holdBass) {
            for (double t = 0.0; t < s.secondsPerChord - 1e-9; t += s.bassPulseSeconds) {
                const float accent = std::fmod(t, 2.0 * s.bassPulseSeconds) < 1e-9 ? 1.0f : 0.7f;
                pads.Add(pads.FrameAt(start + t), bassTones.Get(chord.bass), accent * s.bassLevel,
                         accent * s.bassLevel);
            }
        }
        std::array<int, 5> tones{};
        std::array<int, 4> sorted = chord.pad;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < 4; ++k) {
            tones[k] = sorted[k] + 12;
        }
        tones[4] = sorted[0] + 24;
        const auto steps = static_cast<size_t>(std::llround(s.secondsPerChord / s.arpeggioStepSeconds));
        for (size_t step = 0; step < steps && !s.arpeggioPattern.empty(); ++step) {
            const int index = s.arpeggioPattern[step % s.arpeggioPattern.size()];
            if (index < 0) {
                continue;
            }
            const int note = tones[static_cast<size_t>(index) % tones.size()];
            const float velocity = humanize.Range(0.55f, 0.9f);
            // Low notes lean left and high ones right, as across a keyboard.
            const auto [left, right] = Pan(0.5f * (static_cast<float>(index) / 2.0f - 1.0f));
            bells.Add(bells.FrameAt(start + static_cast<double>(step) * s.arpeggioStepSeconds),
                      bellTones.Get(note), velocity * s.bellLevel * left, velocity * s.bellLevel * right);
        }
    }
    bells.PingPong(s.echoSeconds, s.echoFeedback, 6);
    std::vector<float> out = std::move(pads.Samples());
    bells.MixInto(out);
    NormalizeTo(out, s.peakDbfs);
    return out;
}

std::vector<float> HomeMusic() {
    LoopSettings s;
    // Dmaj9, Bm9, Gmaj9, A(add9): no leading tone pulls anywhere, so the loop can turn forever.
    s.chords = {
        {{57, 61, 64, 66}, 38}, {{57, 61, 62, 66}, 47}, {{59, 62, 66, 69}, 43}, {{57, 59, 64, 69}, 45}};
    s.secondsPerChord = 8.0;
    s.arpeggioStepSeconds = 0.5;
    s.arpeggioPattern = {0, 2, 3, 4, -1, 3, 1, -1};
    s.echoSeconds = 0.75;
    s.seed = 0x401E;
    return RenderLoop(s);
}

std::vector<float> GameplayMusic() {
    LoopSettings s;
    // Em9, Cmaj9, G6/9, Dsus2.
    s.chords = {
        {{55, 59, 62, 66}, 40}, {{55, 59, 62, 64}, 48}, {{57, 59, 62, 64}, 43}, {{57, 62, 64, 69}, 38}};
    s.secondsPerChord = 8.0;
    s.crossfadeSeconds = 2.0;
    s.arpeggioStepSeconds = 0.25;
    s.arpeggioPattern = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 4, -1, 3, 1, 2, -1};
    s.bassPulseSeconds = 0.5;
    s.bassLevel = 0.45f;
    s.bellLevel = 0.22f;
    s.echoSeconds = 0.375;
    s.echoFeedback = 0.3f;
    s.seed = 0x6A3E;
    return RenderLoop(s);
}

namespace {

/// A short phrase: bells at the given times over one pad chord that swells in and fades out.
std::vector<float> Phrase(double length, const Chord& chord, std::span<const std::pair<double, int>> notes,
                          float bellLevel, double echoSeconds) {
    StereoBuffer pads(length, false);
    StereoBuffer bells(length, false);
    AddPadChord(pads, chord, 0.0, length, length * 0.45, 0.18f, 0.3f, true);
    ToneCache tones(kBell, 2.4);
    float pan = -0.4f;
    for (const auto& [time, note] : notes) {
        const auto [left, right] = Pan(pan);
        bells.Add(bells.FrameAt(time), tones.Get(note), bellLevel * left, bellLevel * right);
        pan = -pan;
    }
    bells.PingPong(echoSeconds, 0.3f, 4);
    std::vector<float> out = std::move(pads.Samples());
    bells.MixInto(out);
    Fade(out, 0.002, 0.4, 2, kMusicRate);
    NormalizeTo(out, -4.0f);
    return out;
}

}  // namespace

std::vector<float> WinJingle() {
    // D major climbing two octaves, then the top D rung again.
    constexpr std::array<std::pair<double, int>, 7> kNotes = {
        {{0.0, 62}, {0.12, 66}, {0.24, 69}, {0.36, 74}, {0.48, 78}, {0.6, 81}, {0.9, 86}}};
    return Phrase(3.0, Chord{{62, 66, 69, 74}, 50}, kNotes, 0.45f, 0.25);
}

std::vector<float> LoseJingle() {
    // D minor falling slowly, through the C sharp below, to the low A.
    constexpr std::array<std::pair<double, int>, 5> kNotes = {
        {{0.0, 69}, {0.35, 65}, {0.7, 62}, {1.05, 61}, {1.6, 57}}};
    return Phrase(3.5, Chord{{50, 57, 62, 65}, 38}, kNotes, 0.35f, 0.45);
}

}  // namespace wb::sound
