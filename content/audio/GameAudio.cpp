/*
 * Turns one table of recipes into the mixer, the sound templates and the list of sounds that
 * callers can query. RegisterGameAudio builds the mixer groups, then registers one callback per
 * recipe; the callback gives the template an AudioSource and fetches its samples, so synthesis
 * waits until the callback runs. GameSounds exposes the same rows without their synthesis details.
 * AddHomeMusic loads a registered template, so registration has to come before it.
 */
#include "content/audio/GameAudio.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/audio/ClipCache.h"
#include "content/audio/Dsp.h"
#include "content/audio/Music.h"
#include "content/audio/SoundEffects.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "game/services/AudioConfig.h"

namespace wb {
namespace {

// The rows of kRecipes are brace-initialised in this field order, so a reordered or added field
// means changing every row.
struct Recipe {
    GameSound sound;
    // Changing what a maker renders calls for raising kSynthesisVersion, or samples baked earlier
    // are read back in place of the new ones.
    std::vector<float> (*make)();
    // The rate and channel count describe what `make` returns; they label both the clip and the
    // baked file, so they must match the maker.
    int sampleRate;
    int channels;
    float volume;
};

// The loops play at 0.6: a bed some 8 dB under the effects, heard but never in their way.
// clang-format off
const std::array<Recipe, 15> kRecipes = {{
    {{AudioConfig::Sound_Laser_Charge, "Sound", false, false}, sound::LaserCharge, sound::kRate, 1, 1.0f},
    {{AudioConfig::Sound_Laser_Beam, "Sound", false, false}, sound::LaserBeam, sound::kRate, 1, 1.0f},
    {{AudioConfig::Sound_buttonTick, "Sound", false, false}, sound::ButtonTick, sound::kRate, 1, 1.0f},
    {{kSoundRocketLaunch, "Sound", false, false}, sound::RocketLaunch, sound::kRate, 1, 1.0f},
    {{kSoundExplosionBig, "Sound", false, false}, sound::ExplosionBig, sound::kRate, 1, 1.0f},
    {{kSoundImpactSmall, "Sound", false, false}, sound::ImpactSmall, sound::kRate, 1, 1.0f},
    {{kSoundElectricZap, "Sound", false, false}, sound::ElectricZap, sound::kRate, 1, 1.0f},
    {{kSoundMeteorWhoosh, "Sound", false, false}, sound::MeteorWhoosh, sound::kRate, 1, 1.0f},
    {{kSoundShieldHum, "Sound", true, false}, sound::ShieldHum, sound::kRate, 1, 1.0f},
    {{kSoundCannonShot, "Sound", false, false}, sound::CannonShot, sound::kRate, 1, 1.0f},
    {{kSoundDragonRoar, "Sound", false, false}, sound::DragonRoar, sound::kRate, 1, 1.0f},
    {{AudioConfig::Music_bghome, "Music", true, true}, sound::HomeMusic, sound::kMusicRate, 2, 0.6f},
    {{AudioConfig::Music_bggameplay, "Music", true, true}, sound::GameplayMusic, sound::kMusicRate, 2, 0.6f},
    {{AudioConfig::Music_LevelWin, "Music", false, true}, sound::WinJingle, sound::kMusicRate, 2, 0.8f},
    {{AudioConfig::Music_LevelLose, "Music", false, true}, sound::LoseJingle, sound::kMusicRate, 2, 0.8f},
}};
// clang-format on

const std::array<GameSound, kRecipes.size()> kSounds = [] {
    std::array<GameSound, kRecipes.size()> sounds{};
    // Copying from kRecipes keeps the reported list and the registered templates the same, in the
    // same order.
    for (size_t i = 0; i < kRecipes.size(); ++i) {
        sounds[i] = kRecipes[i].sound;
    }
    return sounds;
}();

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const GameSound> GameSounds() {
    return kSounds;
}

void RegisterGameAudio(ResourceRegistry& registry) {
    auto mixer = AudioMixer::Create("MainMixed");
    // "Sound" is added first because "Music" names it as its parent.
    mixer->AddGroup("Sound");
    // Under the sound group, so that switching the sound off silences the music too.
    mixer->AddGroup("Music", "Sound");
    mixer->ExposeVolume("SoundVolume", "Sound");
    mixer->ExposeVolume("MusicVolume", "Music");
    registry.Register("MainMixed", mixer);
    for (const Recipe& recipe : kRecipes) {
        // The group is looked up once, after the groups exist, and the callback keeps the result.
        auto group = mixer->FindGroup(recipe.sound.group);
        // Recipe and group are captured by copy because the callback outlives this loop.
        registry.RegisterTemplate(std::string(recipe.sound.path), [recipe, group](Template& tmpl) {
            auto& source = tmpl.Root().AddComponent<AudioSource>();
            // Made once, then read back from the data folder on later runs.
            source.settings.clip = std::make_shared<AudioClip>(
                tmpl.Name(), recipe.sampleRate, recipe.channels,
                sound::BakedOrMade(tmpl.Name(), recipe.sampleRate, recipe.channels, recipe.make));
            // This only makes the source repeat; a seamless join depends on the samples, which
            // RenderLoop provides by wrapping tails to the start.
            source.settings.loop = recipe.sound.loop;
            source.settings.playOnAwake = recipe.sound.playOnAwake;
            source.settings.volume = recipe.volume;
            source.settings.outputAudioMixerGroup = group;
        });
    }
}

void AddHomeMusic(World& world) {
    const TemplatePtr music = Resources::LoadTemplate(AudioConfig::Music_bghome);
    // Without the template the scene simply goes without music, and the log says why.
    if (!music) {
        Log::Warning("AddHomeMusic: no template at \"" + std::string(AudioConfig::Music_bghome) +
                     "\"; call RegisterGameAudio first");
        return;
    }
    // Nothing has to start the music here: its recipe sets both loop and playOnAwake. Each call
    // adds another instance.
    world.Instantiate(*music).name = "HomeMusic";
}

}  // namespace wb
