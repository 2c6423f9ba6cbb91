#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/audio/ClipCache.h"
#include "content/audio/Music.h"
#include "content/audio/SoundEffects.h"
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
        source.settings.clip = clip;
        source.settings.loop = true;
        source.settings.volume = 0.5f;
        source.settings.outputAudioMixerGroup = i % 3 == 0 ? music : sfx;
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

// The home scene's 32-second music loop, made while the home scene is built (so it counts against the
// home scene's start-up).
void BM_HomeMusicSynthesis(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<float> loop = sound::HomeMusic();
        benchmark::DoNotOptimize(loop.data());
    }
}
BENCHMARK(BM_HomeMusicSynthesis)->Unit(benchmark::kMillisecond);

// The same loop on a later run: read back from the file baked on the first.
void BM_HomeMusicBakedRead(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "wb-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    sound::WriteBakedClip(folder, "music_home", sound::kMusicRate, 2, sound::HomeMusic());
    for (auto _ : state) {
        auto loop = sound::ReadBakedClip(folder, "music_home", sound::kMusicRate, 2);
        if (!loop) {
            state.SkipWithError("the baked loop did not read back");
            break;
        }
        benchmark::DoNotOptimize(loop->data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HomeMusicBakedRead)->Unit(benchmark::kMillisecond);

// Every sound effect once: each is made the first time it plays, so the slowest is a one-off hitch.
void BM_SoundEffectsSynthesis(benchmark::State& state) {
    using Make = std::vector<float> (*)();
    const Make effects[] = {sound::LaserCharge,  sound::LaserBeam,   sound::ButtonTick,  sound::RocketLaunch,
                            sound::ExplosionBig, sound::ImpactSmall, sound::ElectricZap, sound::MeteorWhoosh,
                            sound::ShieldHum,    sound::CannonShot,  sound::DragonRoar};
    for (auto _ : state) {
        for (Make make : effects) {
            std::vector<float> samples = make();
            benchmark::DoNotOptimize(samples.data());
        }
    }
}
BENCHMARK(BM_SoundEffectsSynthesis)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
