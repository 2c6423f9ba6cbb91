#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

namespace wb::sound {

/// The device's rate: effects are made at it so that they play sample for sample.
inline constexpr int kRate = 48000;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Samples in `seconds` at `rate`.
inline size_t Frames(double seconds, int rate = kRate) {
    return static_cast<size_t>(std::max(0.0, seconds) * rate + 0.5);
}
inline float DbToLinear(float decibels) {
    return std::pow(10.0f, decibels / 20.0f);
}

/// White noise in [-1, 1) from xorshift32: the same sound for a seed on every machine.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

  private:
    uint32_t state_;
};

/// A second-order section after Robert Bristow-Johnson's audio EQ cookbook (direct form I).
class Biquad {
  public:
    enum class Kind { LowPass, HighPass, BandPass };
    Biquad(Kind kind, double hz, double q, int rate = kRate) : kind_(kind), rate_(rate) { Tune(hz, q); }
    /// Moves the corner (or centre) frequency, keeping the filter's state: sweeps retune every block.
    void Tune(double hz, double q);
    float Process(float x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return static_cast<float>(y);
    }

  private:
    Kind kind_;
    int rate_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// One-pole low-pass: a gentle slope for smoothing noise into rumble.
class OnePole {
  public:
    OnePole(double hz, int rate = kRate) { Tune(hz, rate); }
    void Tune(double hz, int rate = kRate) { a_ = 1.0 - std::exp(-kTwoPi * hz / rate); }
    float Process(float x) {
        y_ += a_ * (x - y_);
        return static_cast<float>(y_);
    }

  private:
    double a_ = 1.0;
    double y_ = 0.0;
};

/// A band-limited sawtooth (polyBLEP): bright and buzzing without the aliasing whistle of a naive ramp.
class Saw {
  public:
    float Next(double hz, int rate = kRate);

  private:
    double phase_ = 0.0;
};

/// sin(2π·turns) for turns in [0, 1), by an odd Taylor polynomial on the quarter wave: within 1e-7 of
/// std::sin (far below anything audible) at a fraction of its cost.
inline double SinTurns(double turns) {
    double x = turns < 0.5 ? turns : turns - 1.0;  // [-0.5, 0.5)
    if (x > 0.25) {
        x = 0.5 - x;
    } else if (x < -0.25) {
        x = -0.5 - x;
    }
    const double y = kTwoPi * x;  // [-π/2, π/2]
    const double y2 = y * y;
    return y * (1.0 +
                y2 * (-1.0 / 6 +
                      y2 * (1.0 / 120 + y2 * (-1.0 / 5040 + y2 * (1.0 / 362880 + y2 * (-1.0 / 39916800))))));
}

/// A sine whose frequency may change every sample (phase-continuous).
class Sine {
  public:
    explicit Sine(double startPhaseTurns = 0.0) : phase_(startPhaseTurns) {}
    float Next(double hz, int rate = kRate) {
        const double v = SinTurns(phase_);
        phase_ += hz / rate;
        phase_ -= std::floor(phase_);
        return static_cast<float>(v);
    }

  private:
    double phase_;
};

/// exp(x) within a few parts in 10^7 of std::exp, at a fraction of its cost: envelopes, sweeps and
/// saturation take one every sample. x = n·ln 2 + r with |r| ≤ ln 2 / 2; e^r by its Taylor series to r^7,
/// and 2^n written straight into the exponent bits.
inline double FastExp(double x) {
    x = std::clamp(x, -700.0, 700.0);
    const double n = std::nearbyint(x * std::numbers::log2e);
    const double r = x - n * std::numbers::ln2;
    const double er =
        1.0 +
        r * (1.0 + r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720 + r / 5040))))));
    const auto bits = static_cast<uint64_t>(static_cast<int64_t>(n) + 1023) << 52;
    double scale = 0.0;
    std::memcpy(&scale, &bits, sizeof(scale));
    return er * scale;
}

/// Glide from `from` to `to` along u in [0, 1], evenly in pitch (exponentially).
inline double Glide(double from, double to, double u) {
    return from * std::pow(to / from, std::clamp(u, 0.0, 1.0));
}
/// The same glide for a caller that asks every sample: the ratio's logarithm is taken once.
class GlideCurve {
  public:
    GlideCurve(double from, double to) : from_(from), logRatio_(std::log(to / from)) {}
    double At(double u) const { return from_ * FastExp(logRatio_ * std::clamp(u, 0.0, 1.0)); }

  private:
    double from_;
    double logRatio_;
};

/// Removes the DC offset with a 10 Hz high-pass (a one-pole DC blocker).
void RemoveDc(std::span<float> samples, int rate = kRate);
/// Scales so that the loudest sample sits at `peakDbfs`.
void NormalizeTo(std::span<float> samples, float peakDbfs);
/// Raised-cosine fades at both ends (every frame of every channel of interleaved samples).
void Fade(std::span<float> samples, double inSeconds, double outSeconds, int channels = 1, int rate = kRate);
/// The last step of every one-shot sound: no DC, peak at `peakDbfs`, short fades so it starts and ends
/// in silence without a click.
void Finish(std::span<float> samples, float peakDbfs, double fadeInSeconds = 0.002,
            double fadeOutSeconds = 0.03, int rate = kRate);

/// The loudest absolute sample.
float Peak(std::span<const float> samples);

}  // namespace wb::sound
