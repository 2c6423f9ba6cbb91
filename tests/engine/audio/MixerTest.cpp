/*
 * Checks the audio mixer sample by sample, together with the sources, clips and synth functions
 * that feed it. The fixture makes a mixer with SFX and Music groups, each with an exposed volume,
 * and turns off the link between engine frames and sound. A test then puts a clip on a source,
 * plays it and renders a chosen number of frames, so each output sample can be compared with the
 * clip's data. The last mixer test turns the link back on, and the synth test needs no engine at
 * all.
 */
#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"

namespace wb::test {
namespace {

constexpr int kRate = AudioSystem::kSampleRate;

/// A headless engine whose null device advances only when a test renders.
class Mixer : public EngineFixture {
  protected:
    void SetUp() override {
        mixer = AudioMixer::Create("MainMixed");
        mixer->AddGroup("SFX");
        mixer->AddGroup("Music");
        mixer->ExposeVolume("SoundVolume", "SFX");
        mixer->ExposeVolume("MusicVolume", "Music");
        audio = &AudioSystem::Get();
        // With this on, engine steps would also use up sound, and the sample positions the tests
        // count on would shift.
        audio->followFrames = false;
    }
    AudioSource& Source(std::shared_ptr<AudioClip> clip, std::string_view group = "SFX") {
        Node& node = world().CreateNode("sound");
        auto& source = node.AddComponent<AudioSource>();
        source.settings.clip = std::move(clip);
        source.settings.outputAudioMixerGroup = mixer->FindGroup(group);
        return source;
    }
    /// Renders `frames` stereo frames and returns the left channel.
    std::vector<float> Render(int frames) {
        // The output is interleaved, left then right, so it needs two floats for each frame.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        audio->RenderOffline(out);
        std::vector<float> left(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            left[static_cast<size_t>(i)] = out[static_cast<size_t>(2 * i)];
            // Holds for mono clips only; the stereo test calls the audio system directly for that
            // reason.
            EXPECT_EQ(out[static_cast<size_t>(2 * i)], out[static_cast<size_t>(2 * i + 1)])
                << "mono on both sides";
        }
        return left;
    }
    // A sawtooth that climbs from -scale in steps of 0.01 × scale and starts over every 200
    // samples: sample 0 is -1, 50 is -0.5, 100 is 0 and 199 is 0.99. Neighbouring samples differ,
    // so an output that is off by one sample shows.
    static std::shared_ptr<AudioClip> Ramp(int frames, float scale = 1.0f) {
        std::vector<float> s(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            s[static_cast<size_t>(i)] = scale * (static_cast<float>(i % 200) / 100.0f - 1.0f);
        }
        return synth::MakeClip("ramp", std::move(s), kRate);
    }

    std::shared_ptr<AudioMixer> mixer;
    AudioSystem* audio = nullptr;
};

TEST_F(Mixer, TheHeadlessEngineUsesTheNullDevice) {
    EXPECT_TRUE(audio->UsingNullDevice());
}

TEST_F(Mixer, ZeroDecibelsPassesSamplesUnchangedAndMinus90Silences) {
    auto clip = Ramp(1000);
    AudioSource& source = Source(clip);
    ASSERT_TRUE(mixer->SetFloat("SoundVolume", 0.0f));
    source.Play();
    const auto out = Render(1000);
    for (int i = 0; i < 1000; ++i) {
        // Compared exactly: 0 dB has to be a gain of exactly 1, with no rounding.
        ASSERT_EQ(out[static_cast<size_t>(i)], clip->Samples()[static_cast<size_t>(i)]) << "sample " << i;
    }
    // By the decibel formula -90 would leave a gain of about 0.00003, yet exact zeros are expected
    // below, so this level has to count as silence. The value still reads back as -90.
    ASSERT_TRUE(mixer->SetFloat("SoundVolume", -90.0f));
    float db = 0.0f;
    EXPECT_TRUE(mixer->GetFloat("SoundVolume", db));
    EXPECT_EQ(db, -90.0f);
    // The first play used up all 1000 samples, so the silence must be tested on a new one.
    source.Play();
    for (float s : Render(1000)) {
        ASSERT_EQ(s, 0.0f);
    }
    EXPECT_FALSE(mixer->SetFloat("NoSuchParameter", 0.0f));
}

TEST_F(Mixer, GroupsScaleByTheirDecibelsAndSourcesSum) {
    auto a = Ramp(500);
    auto b = Ramp(500, 0.25f);
    Source(a, "SFX").Play();
    Source(b, "Music").Play();
    mixer->SetFloat("MusicVolume", -6.0f);
    // About 0.501. At sample 0 the sum is -1 - 0.25 × 0.501 = -1.125, so the test also needs the
    // mix to pass beyond -1 without being clipped.
    const float gain = std::pow(10.0f, -6.0f / 20.0f);
    const auto out = Render(500);
    for (size_t i = 0; i < 500; ++i) {
        ASSERT_FLOAT_EQ(out[i], a->Samples()[i] + b->Samples()[i] * gain) << "sample " << i;
    }
}

TEST_F(Mixer, PlayRestartsFromTheFirstSampleAndTheSoundEnds) {
    auto clip = Ramp(1000);
    AudioSource& source = Source(clip);
    source.settings.volume = 0.5f;
    source.Play();
    // Leaves the clip in the middle, with 700 samples still to come, before it is played again.
    Render(300);
    EXPECT_TRUE(source.IsPlaying());
    source.Play();
    const auto out = Render(1200);
    EXPECT_EQ(out[0], clip->Samples()[0] * 0.5f) << "restarted from its first sample";
    // If the first play went on beside the second, its sample 599 would be added here: about 0.49
    // in place of -0.005.
    EXPECT_EQ(out[299], clip->Samples()[299] * 0.5f);
    EXPECT_EQ(out[1000], 0.0f) << "one sound, not two overlapping";
    EXPECT_FALSE(source.IsPlaying()) << "a clip that ran out stops playing";
}

TEST_F(Mixer, LoopsStopsAndDeactivation) {
    // All 100 samples of this clip are below zero, so the zeros expected later can only mean
    // silence.
    AudioSource& source = Source(Ramp(100));
    source.settings.loop = true;
    source.Play();
    const auto out = Render(350);
    // Frame 250 is in the third pass, at sample 250 - 200 = 50.
    EXPECT_EQ(out[250], out[50]) << "the loop starts over";
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    for (float s : Render(100)) {
        ASSERT_EQ(s, 0.0f);
    }
    source.Play();
    source.GetNode().SetActive(false);
    EXPECT_FALSE(source.IsPlaying()) << "deactivating the node stops its sound";
    for (float s : Render(100)) {
        ASSERT_EQ(s, 0.0f);
    }
    source.Play();
    EXPECT_FALSE(source.IsPlaying()) << "an inactive source does not play";
}

TEST_F(Mixer, ClipsOfOtherRatesAndFormatsPlayAtTheirOwnLength) {
    // Samples are divided by 32768, so 16384 becomes 0.5 and -32768 becomes exactly -1.
    const std::vector<int16_t> pcm = {0, 16384, -32768, 8192};
    auto clip = AudioClip::FromInt16("int16", 24000, 1, pcm);
    EXPECT_FLOAT_EQ(clip->Length(), 4.0f / 24000.0f);
    EXPECT_EQ(clip->Samples()[1], 0.5f);
    EXPECT_EQ(clip->Samples()[2], -1.0f);
    AudioSource& source = Source(clip);
    source.Play();
    // The clip has half the output rate, so frame k reads position k / 2: frame 1 lies between
    // samples 0 and 1 and gives (0 + 0.5) / 2 = 0.25.
    const auto out = Render(10);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.25f) << "halfway between the first two samples";
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_EQ(out[8], 0.0f) << "four samples at half the rate last eight frames";

    // A looping stereo clip at an odd rate: the loop point blends the last sample into the first.
    std::vector<float> lr;
    for (int i = 0; i < 101; ++i) {
        // Left counts from 0 to 100 and right is its negative, so swapped or mixed channels break
        // the last check in the loop below.
        lr.push_back(static_cast<float>(i));
        lr.push_back(-static_cast<float>(i));
    }
    source.settings.clip = AudioClip::FromFloat("stereo", 22050, 2, lr);
    source.settings.loop = true;
    source.Play();
    // 5000 output frames read about 2297 clip frames, some 22 passes of the 101, so the loop point
    // is crossed at many different fractions.
    std::vector<float> stereo(2 * 5000);
    audio->RenderOffline(stereo);
    for (size_t i = 0; i < stereo.size(); i += 2) {
        // Any blend of two clip samples lies between 0 and 100, also at the wrap from 100 to 0,
        // while a read beyond the clip could fall outside.
        ASSERT_GE(stereo[i], 0.0f);
        ASSERT_LE(stereo[i], 100.0f);
        ASSERT_EQ(stereo[i + 1], -stereo[i]);
    }
}

TEST_F(Mixer, SoundsFollowTheFramesWhenAskedTo) {
    audio->followFrames = true;
    // A tenth of a second long: it still plays after 0.05 s and is over after 0.15 s.
    AudioSource& source = Source(synth::MakeClip("tick", std::vector<float>(kRate / 10, 0.1f)));
    source.Play();
    StepSeconds(0.05);
    EXPECT_TRUE(source.IsPlaying());
    StepSeconds(0.1);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(Synth, SweepsNoiseAndEnvelopes) {
    // A 1-second sine sweep from 100 to 400 Hz crosses zero about 2 × (mean frequency) times.
    const auto sweep = synth::ToneSweep(100.0f, 400.0f, 1.0f);
    ASSERT_EQ(sweep.size(), static_cast<size_t>(kRate));
    int crossings = 0;
    for (size_t i = 1; i < sweep.size(); ++i) {
        crossings += (sweep[i - 1] < 0.0f) != (sweep[i] < 0.0f) ? 1 : 0;
    }
    // The mean over time of a frequency that rises exponentially is (400 - 100) / ln(400 / 100),
    // about 216 Hz, which gives about 433 crossings. A linear sweep would average 250 Hz and fail.
    const double meanHz = 300.0 / std::log(4.0);  // exponential sweep
    EXPECT_NEAR(crossings, 2.0 * meanHz, 4.0);
    EXPECT_EQ(synth::NoiseBurst(0.1f, 7), synth::NoiseBurst(0.1f, 7)) << "the same seed, the same sound";
    EXPECT_NE(synth::NoiseBurst(0.1f, 7), synth::NoiseBurst(0.1f, 8));
    // Half a second of ones, so the result is the envelope itself.
    auto shaped = std::vector<float>(kRate / 2, 1.0f);
    // The checks below follow the curve: 0 at the start, 1 after the 0.01 s rise, 0.5 at 0.2 s,
    // which is after the 0.1 s fall and before the last 0.2 s, then back to 0.
    synth::ApplyEnvelope(shaped, {0.01f, 0.1f, 0.5f, 0.2f});
    EXPECT_EQ(shaped.front(), 0.0f);
    EXPECT_NEAR(shaped[static_cast<size_t>(0.01f * kRate)], 1.0f, 0.01f);
    EXPECT_NEAR(shaped[static_cast<size_t>(0.2f * kRate)], 0.5f, 0.01f);
    EXPECT_NEAR(shaped.back(), 0.0f, 0.01f);
}

}  // namespace
}  // namespace wb::test
