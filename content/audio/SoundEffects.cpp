#include "content/audio/SoundEffects.h"

#include <algorithm>
#include <cmath>

#include "content/audio/Dsp.h"

namespace wb::sound {
namespace {

using Kind = Biquad::Kind;

// Filters that sweep are retuned once per block of this many samples: smooth enough to hear no steps,
// and far cheaper than new coefficients every sample.
constexpr size_t kSweepBlock = 32;

double Seconds(size_t i) {
    return static_cast<double>(i) / kRate;
}

/// An exponential fall with time constant `tau` seconds.
float Decay(double t, double tau) {
    return static_cast<float>(FastExp(-t / tau));
}

/// Rises smoothly from 0 at t = 0 to 1 at t = `seconds`.
float Swell(double t, double seconds) {
    const double u = std::clamp(t / seconds, 0.0, 1.0);
    return static_cast<float>(u * u * (3.0 - 2.0 * u));
}

/// Soft saturation that keeps small signals linear and rounds off the loud ones: warmth, not clipping.
float Drive(float x, float amount) {
    // tanh y = 1 - 2 / (e^2y + 1)
    const auto tanh = [](double y) { return 1.0 - 2.0 / (FastExp(2.0 * y) + 1.0); };
    return static_cast<float>(tanh(amount * x) / tanh(amount));
}

/// Sparse crackles: each sample starts a pop with probability `perSecond / kRate`; a pop is a burst of
/// noise that dies within about `popSeconds`.
class Crackle {
  public:
    Crackle(uint32_t seed, double perSecond, double popSeconds)
        : noise_(seed), chance_(perSecond / kRate), fall_(std::exp(-1.0 / (popSeconds * kRate))) {}
    float Next() {
        if (noise_.Next() * 0.5f + 0.5f < chance_) {
            level_ = noise_.Range(0.4f, 1.0f);
        }
        level_ *= static_cast<float>(fall_);
        return noise_.Next() * level_;
    }

  private:
    Noise noise_;
    double chance_;
    double fall_;
    float level_ = 0.0f;
};

}  // namespace

std::vector<float> LaserCharge() {
    const double length = 1.5;
    std::vector<float> out(Frames(length));
    Sine core, second, third, chorus, shimmerA, shimmerB, tremolo;
    Noise noise(0x1A5E);
    Biquad air(Kind::BandPass, 600.0, 2.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const double u = t / length;
        // Rises over three octaves, slowly at first and faster near the end, as a charge builds.
        const double f = 180.0 * std::pow(2.0, 3.2 * std::pow(u, 1.3));
        if (i % kSweepBlock == 0) {
            air.Tune(3.0 * f, 2.0);
        }
        const float tone = core.Next(f) + 0.35f * second.Next(2.0 * f) + 0.12f * third.Next(3.0 * f);
        const float beat = 0.6f * chorus.Next(f * 1.006);  // the slow beating of a second, detuned whine
        // The shimmer: two high partials under a tremolo that quickens from 8 to 36 Hz.
        const float wobble = 0.5f + 0.5f * tremolo.Next(8.0 + 28.0 * u * u);
        const float shimmer = wobble * (shimmerA.Next(4.0 * f) + 0.6f * shimmerB.Next(6.01 * f));
        const float hiss = air.Process(noise.Next());
        const auto grow = static_cast<float>(u);
        const float level = 0.25f + 0.75f * static_cast<float>(std::pow(u, 1.5));
        out[i] = level * (tone + beat + 0.18f * grow * shimmer + 0.5f * grow * hiss);
    }
    Finish(out, -3.0f, 0.02, 0.06);
    return out;
}

std::vector<float> LaserBeam() {
    const double length = 2.2;
    std::vector<float> out(Frames(length));
    Saw sawA, sawB;
    Sine sub, fifth, wobble, flutter;
    Noise noise(0xBEA4);
    Biquad tone(Kind::LowPass, 1200.0, 0.9);
    Biquad hissBand(Kind::BandPass, 2600.0, 1.5);
    Crackle crackle(0xC4AC, 25.0, 0.002);
    Biquad crackleBand(Kind::BandPass, 4000.0, 1.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const float lfo = wobble.Next(6.0);
        if (i % kSweepBlock == 0) {
            tone.Tune(1000.0 + 450.0 * lfo, 0.9);
        }
        // Two saws 1.2 % apart beat against each other: the buzz of a beam, never a steady tone.
        const float buzz = 0.5f * sawA.Next(110.0) + 0.5f * sawB.Next(110.0 * 1.012);
        const float pulse = 0.85f + 0.15f * flutter.Next(30.0);
        const float body = tone.Process(buzz * pulse);
        const float low = 0.55f * sub.Next(55.0) + 0.2f * fifth.Next(220.7);
        const float hiss = 0.06f * hissBand.Process(noise.Next());
        const float sparks = 0.25f * crackleBand.Process(crackle.Next());
        const float envelope = Swell(t, 0.04) * static_cast<float>(std::min(1.0, (length - t) / 0.3));
        out[i] = envelope * (body + low + hiss + sparks);
    }
    Finish(out, -4.0f, 0.005, 0.02);
    return out;
}

std::vector<float> ButtonTick() {
    std::vector<float> out(Frames(0.05));
    Sine high, low;
    Noise noise(0x71C);
    OnePole soften(5000.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        out[i] = 0.7f * high.Next(2200.0) * Decay(t, 0.006) + 0.4f * low.Next(1100.0) * Decay(t, 0.01) +
                 0.3f * soften.Process(noise.Next()) * Decay(t, 0.002);
    }
    Finish(out, -9.0f, 0.0005, 0.01);
    return out;
}

std::vector<float> RocketLaunch() {
    const double length = 1.8;
    std::vector<float> out(Frames(length));
    Noise noise(0x40C7);
    Biquad roar(Kind::BandPass, 350.0, 1.2);
    Biquad rumble(Kind::LowPass, 180.0, 0.7);
    Biquad popTone(Kind::LowPass, 900.0, 0.7);
    Crackle sputter(0x5917, 30.0, 0.004);
    Biquad sputterTone(Kind::LowPass, 2500.0, 0.7);  // pops, not clicks
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        if (i % kSweepBlock == 0) {
            // The motor's note rises as it pulls away, then settles a little lower.
            const double rise = Glide(350.0, 2800.0, t / 0.8);
            roar.Tune(t < 0.8 ? rise : Glide(2800.0, 1900.0, (t - 0.8) / 1.0), 1.2);
        }
        const float white = noise.Next();
        const float ignition = 1.2f * popTone.Process(white) * Decay(t, 0.04);
        const float body = roar.Process(white) * 2.2f + 0.9f * rumble.Process(white);
        const float envelope = Swell(t, 0.06) * (t < 0.25 ? 1.0f : Decay(t - 0.25, 0.55));
        out[i] = envelope * (body + 0.5f * sputterTone.Process(sputter.Next())) + ignition;
    }
    Finish(out, -3.0f, 0.002, 0.15);
    return out;
}

std::vector<float> ExplosionBig() {
    const double length = 3.0;
    std::vector<float> out(Frames(length));
    Sine thump;
    const GlideCurve thumpPitch(85.0, 32.0);
    Noise noise(0xB00A);
    Biquad body(Kind::LowPass, 4000.0, 0.8);
    Biquad crackBand(Kind::HighPass, 1500.0, 0.7);
    OnePole brown(40.0);
    Biquad rumble(Kind::LowPass, 90.0, 0.8);
    Crackle debris(0xDEB1, 18.0, 0.006);
    Biquad debrisTone(Kind::LowPass, 2500.0, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        if (i % kSweepBlock == 0) {
            body.Tune(Glide(4000.0, 150.0, t / 1.5), 0.8);
        }
        const float white = noise.Next();
        // A sine falling from 85 to 32 Hz: the pressure wave that is felt more than heard.
        const float low = thump.Next(thumpPitch.At(t / 0.6)) * Decay(t, 0.45);
        const float roar = body.Process(white) * Decay(t, 0.6);
        const float crack = crackBand.Process(white) * Decay(t, 0.012);
        const float roll = rumble.Process(brown.Process(white) * 6.0f) * Swell(t, 0.12) * Decay(t, 1.1);
        const float bits = debrisTone.Process(debris.Next()) * Swell(t, 0.3) * Decay(t, 0.8);
        out[i] = Drive(1.2f * low + 1.1f * roar + 0.5f * crack + 1.4f * roll + 0.35f * bits, 1.5f);
    }
    Finish(out, -1.5f, 0.001, 0.3);
    return out;
}

std::vector<float> ImpactSmall() {
    std::vector<float> out(Frames(0.4));
    Sine thump;
    const GlideCurve thumpPitch(160.0, 55.0);
    Noise noise(0x1397);
    Biquad knock(Kind::LowPass, 1200.0, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        out[i] = thump.Next(thumpPitch.At(t / 0.12)) * Decay(t, 0.08) +
                 0.6f * knock.Process(noise.Next()) * Decay(t, 0.03);
    }
    Finish(out, -4.0f, 0.001, 0.08);
    return out;
}

std::vector<float> ElectricZap() {
    const double length = 0.9;
    std::vector<float> out(Frames(length));
    Saw buzz;
    Noise noise(0x2A9);
    Biquad buzzBand(Kind::BandPass, 1800.0, 0.8);
    Crackle sparks(0x59A4, 140.0, 0.0015);
    Biquad sparkTone(Kind::HighPass, 2500.0, 0.7);
    Biquad sparkTop(Kind::LowPass, 8000.0, 0.7);  // a crackle, without the hiss of the very top
    double pitch = 110.0;
    float flicker = 1.0f;
    size_t nextJump = 0;
    size_t nextFlicker = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        // The arc hops between pitches and flickers in strength, as a real discharge does.
        if (i >= nextJump) {
            pitch = noise.Range(70.0f, 160.0f);
            nextJump = i + Frames(noise.Range(0.02f, 0.05f));
        }
        if (i >= nextFlicker) {
            flicker = noise.Range(0.3f, 1.0f);
            nextFlicker = i + Frames(noise.Range(0.01f, 0.03f));
        }
        const float arc = buzzBand.Process(buzz.Next(pitch)) * flicker * 2.0f;
        const float crackle = sparkTop.Process(sparkTone.Process(sparks.Next())) * 1.8f;
        const float envelope = Swell(t, 0.005) * static_cast<float>(std::min(1.0, (length - t) / 0.3));
        // Saturated, so that one loud spark does not set the level of the whole zap.
        out[i] = envelope * Drive(0.6f * (arc + crackle), 2.5f);
    }
    Finish(out, -4.0f, 0.002, 0.02);
    return out;
}

std::vector<float> MeteorWhoosh() {
    const double length = 2.2;
    std::vector<float> out(Frames(length));
    Noise noise(0x3E7E);
    Biquad rush(Kind::BandPass, 2200.0, 1.5);
    Biquad rumble(Kind::LowPass, 120.0, 0.7);
    Crackle burning(0xF14E, 40.0, 0.003);
    Biquad burnTone(Kind::LowPass, 3000.0, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const double u = t / length;
        if (i % kSweepBlock == 0) {
            rush.Tune(Glide(2200.0, 260.0, u), 1.5);  // the Doppler fall of something passing by
        }
        // Loudest at 40 % of the way, as the rock passes closest.
        const auto near = static_cast<float>(u < 0.4 ? (u / 0.4) * (u / 0.4) : FastExp(-(u - 0.4) * 3.5));
        const float white = noise.Next();
        out[i] = near * (3.0f * rush.Process(white) + 1.4f * rumble.Process(white) +
                         0.3f * burnTone.Process(burning.Next()));
    }
    Finish(out, -3.0f, 0.01, 0.2);
    return out;
}

std::vector<float> ShieldHum() {
    // Every frequency is a multiple of 0.5 Hz, so 2 s hold whole cycles of each and the clip loops
    // seamlessly; all start at phase zero, so the first sample is silent.
    const double length = 2.0;
    std::vector<float> out(Frames(length));
    Sine low, beat, octave, fifth, shimmer, pulse;
    for (size_t i = 0; i < out.size(); ++i) {
        const float tremolo = 0.5f + 0.5f * pulse.Next(5.0);
        out[i] = low.Next(80.0) + 0.8f * beat.Next(80.5) + 0.45f * octave.Next(160.0) +
                 0.2f * fifth.Next(240.5) + 0.12f * tremolo * shimmer.Next(1200.0);
    }
    NormalizeTo(out, -6.0f);
    return out;
}

std::vector<float> CannonShot() {
    const double length = 1.0;
    std::vector<float> out(Frames(length));
    Sine boom;
    const GlideCurve boomPitch(120.0, 45.0);
    Noise noise(0xCA77);
    Biquad crackBand(Kind::HighPass, 2000.0, 0.7);
    Biquad body(Kind::LowPass, 900.0, 0.8);
    Biquad tail(Kind::LowPass, 300.0, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        if (i % kSweepBlock == 0) {
            body.Tune(Glide(900.0, 200.0, t / 0.4), 0.8);
        }
        const float white = noise.Next();
        const float crack = crackBand.Process(white) * Decay(t, 0.008);
        const float low = boom.Next(boomPitch.At(t / 0.2)) * Decay(t, 0.18);
        const float blast = body.Process(white) * Decay(t, 0.25);
        const float echo = tail.Process(white) * Decay(t, 0.5);
        out[i] = Drive(1.2f * crack + 1.3f * low + 1.2f * blast + 0.6f * echo, 2.0f);
    }
    Finish(out, -2.0f, 0.0005, 0.15);
    return out;
}

std::vector<float> DragonRoar() {
    const double length = 2.4;
    std::vector<float> out(Frames(length));
    Saw voice;
    Sine vibrato, growl;
    const GlideCurve climb(85.0, 140.0);
    const GlideCurve sink(140.0, 72.0);
    Noise noise(0xD4A6);
    OnePole jitterSmooth(8.0);
    // An open "aah": the three formants of a large throat.
    Biquad formant1(Kind::BandPass, 650.0, 4.0);
    Biquad formant2(Kind::BandPass, 1080.0, 5.0);
    Biquad formant3(Kind::BandPass, 2450.0, 6.0);
    Biquad chest(Kind::LowPass, 400.0, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        // The pitch climbs to a peak at 0.6 s and sinks below where it began.
        const double contour = t < 0.6 ? climb.At(t / 0.6) : sink.At((t - 0.6) / 1.8);
        const double wander = 1.0 + 0.03 * vibrato.Next(5.5) + 0.04 * jitterSmooth.Process(noise.Next());
        const float rough = 1.0f + 0.5f * growl.Next(32.0 + 6.0 * noise.Next());
        const float source = voice.Next(contour * wander) * rough + 0.35f * noise.Next();
        const float throat = formant1.Process(source) + 0.6f * formant2.Process(source) +
                             0.3f * formant3.Process(source) + 0.3f * chest.Process(source);
        const float envelope = Swell(t, 0.25) * static_cast<float>(std::min(1.0, (length - t) / 0.7));
        out[i] = Drive(2.5f * throat * envelope, 2.0f);
    }
    Finish(out, -2.0f, 0.005, 0.05);
    return out;
}

}  // namespace wb::sound
