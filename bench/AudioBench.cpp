#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessPlatform.h"

namespace wb {
namespace {

// 32 looping sources (half at the device rate, half resampled from 22.05 kHz) through two mixer groups:
// one second of stereo output, in device-sized blocks of 512 frames.
void BM_AudioMix32Sources(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine(std::make_unique<HeadlessPlatform>());
    auto mixer = AudioMixer::Create();
    auto sfx = mixer->AddGroup("SFX");
    auto music = mixer->AddGroup("Music");
    mixer->ExposeVolume("SoundVolume", "SFX");
    mixer->SetFloat("SoundVolume", -6.0f);
    AudioSystem& audio = AudioSystem::Get();
    audio.followFrames = false;
    for (int i = 0; i < 32; ++i) {
        const int rate = i % 2 == 0 ? AudioSystem::kSampleRate : 22050;
        auto clip = synth::MakeClip(
            "tone", synth::ToneSweep(200.0f + 10.0f * i, 800.0f, 0.7f, synth::Waveform::Saw, rate), rate);
        auto& source = engine.world.CreateNode("sound").AddComponent<AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.volume = 0.5f;
        source.outputAudioMixerGroup = i % 3 == 0 ? music : sfx;
        source.Play();
    }
    std::vector<float> block(512 * 2);
    for (auto _ : state) {
        for (int done = 0; done < AudioSystem::kSampleRate; done += 512) {
            audio.RenderOffline(block);
        }
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_AudioMix32Sources)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
