/*
 * Supplies filter tuning, a sawtooth step and the in-place passes that turn a raw buffer into a
 * finished sound. Biquad and Saw carry their state from call to call, so each stream of samples
 * needs an object of its own. The buffer passes keep nothing between calls, and Finish chains them
 * for mono sounds in an order that matters.
 */
#include "content/audio/Dsp.h"

#include <algorithm>

namespace wb::sound {

void Biquad::Tune(double hz, double q) {
    // The clamp keeps w below pi, so sin(w) and alpha stay positive; at 48000 Hz the cap is 23520
    // Hz.
    const double w = kTwoPi * std::clamp(hz, 1.0, 0.49 * rate_) / rate_;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
    const double a0 = 1.0 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind_) {
        case Kind::LowPass:
            b0 = (1.0 - cosw) / 2.0;
            b1 = 1.0 - cosw;
            b2 = b0;
            break;
        case Kind::HighPass:
            b0 = (1.0 + cosw) / 2.0;
            b1 = -(1.0 + cosw);
            b2 = b0;
            break;
        case Kind::BandPass:  // constant 0 dB peak gain
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    // Process has no a0 term, so every coefficient is divided by it here.
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0 * cosw / a0;
    a2_ = (1.0 - alpha) / a0;
}

namespace {

// The polyBLEP residual: a two-sample polynomial that rounds off the ramp's jump.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

float Saw::Next(double hz, int rate) {
    const double dt = std::clamp(hz / rate, 1e-6, 0.5);
    // At phase 0 the ramp gives -1 and the residual is -1, so the output is 0, the middle of the
    // jump.
    const double v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

void RemoveDc(std::span<float> samples, int rate) {
    // At 48000 Hz r is about 0.9987: a constant input decays by that factor each sample.
    const double r = 1.0 - kTwoPi * 10.0 / rate;
    double x1 = 0.0;
    double y1 = 0.0;
    for (float& s : samples) {
        const double y = s - x1 + r * y1;
        // The input must be saved before s is overwritten with the output.
        x1 = s;
        y1 = y;
        s = static_cast<float>(y);
    }
}

float Peak(std::span<const float> samples) {
    float m = 0.0f;
    for (float s : samples) {
        m = std::max(m, std::abs(s));
    }
    return m;
}

void NormalizeTo(std::span<float> samples, float peakDbfs) {
    const float m = Peak(samples);
    // A silent or empty buffer has no peak to divide by and stays as it is.
    if (m <= 0.0f) {
        return;
    }
    const float k = DbToLinear(peakDbfs) / m;
    for (float& s : samples) {
        s *= k;
    }
}

void Fade(std::span<float> samples, double inSeconds, double outSeconds, int channels, int rate) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Each fade is capped at the whole buffer; where the two overlap, their gains multiply.
    const size_t in = std::min(Frames(inSeconds, rate), frames);
    const size_t out = std::min(Frames(outSeconds, rate), frames);
    auto scale = [&](size_t frame, double gain) {
        for (int c = 0; c < channels; ++c) {
            samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)] *=
                static_cast<float>(gain);
        }
    };
    // The first and last frames come out exactly silent.
    for (size_t i = 0; i < in; ++i) {
        scale(i, 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(in)));
    }
    for (size_t i = 0; i < out; ++i) {
        const double k = static_cast<double>(i) / static_cast<double>(out);
        scale(frames - 1 - i, 0.5 - 0.5 * std::cos(std::numbers::pi * k));
    }
}

// DC goes first because removing it shifts the peak, and the fades go last so that the ends stay
// at zero; they can only lower the peak.
void Finish(std::span<float> samples, float peakDbfs, double fadeInSeconds, double fadeOutSeconds, int rate) {
    RemoveDc(samples, rate);
    NormalizeTo(samples, peakDbfs);
    Fade(samples, fadeInSeconds, fadeOutSeconds, 1, rate);
}

}  // namespace wb::sound
