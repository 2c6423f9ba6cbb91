/*
 * Loads the game's sounds through the resource registry and checks what a player would hear: clip
 * quality, loop seams, baking to disk, mixer routing and the sound switch. The fixture registers
 * the content before each test, and templates are then loaded by path to reach their audio
 * sources. A test that swaps in an empty registry has to register the content again before it can
 * load a sound. Output is judged from the samples, either straight from a clip or rendered
 * offline.
 */
#include "content/audio/GameAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"
#include "GameManagerHost.h"
#include "content/audio/ClipCache.h"
#include "content/audio/Dsp.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Resources.h"
#include "game/core/GameMgr.h"
#include "game/services/AudioConfig.h"
#include "game/services/AudioMgr.h"
#include "game/services/PrefsMgr.h"

namespace wb {
namespace {

class GameAudioTest : public test::EngineFixture {
  protected:
    // Members are initialised before this body runs, so the temporary data folder is already in
    // place when the content is registered.
    GameAudioTest() { RegisterGameAudio(engine().resources); }

    test::TempDataFolder folder;  // sounds are baked here, not in the user's data folder

    // Gives null both when the path yields no template and when the template's root has no
    // AudioSource, so callers need to check only one pointer.
    AudioSource* SourceOf(std::string_view path) {
        const TemplatePtr tmpl = engine().resources.LoadTemplate(path);
        return tmpl ? tmpl->Root().GetComponent<AudioSource>() : nullptr;
    }
    std::shared_ptr<AudioMixer> Mixer() { return engine().resources.Load<AudioMixer>("MainMixed"); }
};

TEST_F(GameAudioTest, EverySoundIsAPleasantClipOnItsGroup) {
    // Lengths in seconds, as the content's list gives them.
    const std::map<std::string_view, double> lengths = {
        {AudioConfig::Sound_Laser_Charge, 1.5},
        {AudioConfig::Sound_Laser_Beam, 2.2},
        {AudioConfig::Sound_buttonTick, 0.05},
        {kSoundRocketLaunch, 1.8},
        {kSoundExplosionBig, 3.0},
        {kSoundImpactSmall, 0.4},
        {kSoundElectricZap, 0.9},
        {kSoundMeteorWhoosh, 2.2},
        {kSoundShieldHum, 2.0},
        {kSoundCannonShot, 1.0},
        {kSoundDragonRoar, 2.4},
        {AudioConfig::Music_bghome, 32.0},
        {AudioConfig::Music_bggameplay, 32.0},
        {AudioConfig::Music_LevelWin, 3.0},
        {AudioConfig::Music_LevelLose, 3.5},
    };
    // Comparing the sizes catches a listed sound that is gone from the content. A new path missing
    // from the map would make `lengths.at` throw further down.
    ASSERT_EQ(GameSounds().size(), lengths.size());
    // 10^(-1/20) is about 0.891 of full scale.
    const float ceiling = std::pow(10.0f, -1.0f / 20.0f);  // -1 dBFS
    for (const GameSound& sound : GameSounds()) {
        SCOPED_TRACE(std::string(sound.path));
        AudioSource* source = SourceOf(sound.path);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(source->settings.clip, nullptr);
        EXPECT_EQ(source->settings.outputAudioMixerGroup, Mixer()->FindGroup(sound.group));
        EXPECT_EQ(source->settings.loop, sound.loop);
        EXPECT_EQ(source->settings.playOnAwake, sound.playOnAwake);
        EXPECT_NEAR(source->settings.clip->Length(), lengths.at(sound.path), 0.01);
        EXPECT_TRUE(
            std::filesystem::exists(sound::ClipCacheFolder() / (source->settings.clip->Name() + ".pcm")))
            << "baked for the next run";

        const std::span<const float> s = source->settings.clip->Samples();
        const int channels = source->settings.clip->Channels();
        double sum = 0.0;
        float peak = 0.0f;
        // Channels are interleaved and measured together here, so the peak is the loudest sample
        // of any channel and the mean covers the whole clip.
        for (float x : s) {
            ASSERT_TRUE(std::isfinite(x));
            sum += x;
            peak = std::max(peak, std::abs(x));
        }
        EXPECT_LE(peak, ceiling) << "clips in the mix";
        EXPECT_GT(peak, 0.1f) << "barely audible";
        EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 1e-3) << "DC offset";
        for (int c = 0; c < channels; ++c) {
            const float first = s[static_cast<size_t>(c)];
            // Picks the same channel out of the last frame. In a stereo clip channel 0 is at size
            // - 2 and channel 1 at size - 1.
            const float last = s[s.size() - static_cast<size_t>(channels - c)];
            if (sound.loop) {
                // Seamless: going round from the last frame to the first is a step like its neighbours,
                // not a jump.
                const auto ch = static_cast<size_t>(channels);
                const float before = std::abs(last - s[s.size() - 2 * ch + static_cast<size_t>(c)]);
                const float after = std::abs(s[ch + static_cast<size_t>(c)] - first);
                // The jump at the seam may be up to twice the larger neighbouring step. With steps
                // of 0.01 and 0.02 the limit is 0.0401; the small constant keeps nearly flat ends
                // from failing on tiny differences.
                EXPECT_LE(std::abs(first - last), 2.0f * std::max(before, after) + 1e-4f) << "channel " << c;
            } else {
                EXPECT_LT(std::abs(first), 1e-3f) << "starts with a click";
                EXPECT_LT(std::abs(last), 1e-3f) << "ends with a click";
            }
        }
    }
}

TEST_F(GameAudioTest, TheNextRunReadsTheBakedSoundBack) {
    ASSERT_NE(SourceOf(AudioConfig::Sound_buttonTick), nullptr);
    // Put something recognisable in place of the baked tick; the next run must play exactly that.
    const std::vector<float> marker(480, 0.125f);
    // Name, rate and channel count have to match what the content asks for, because a baked file
    // of another format is not accepted. The value 0.125 is exact in binary, so the later
    // comparison can be exact.
    ASSERT_TRUE(sound::WriteBakedClip(sound::ClipCacheFolder(), "button_tick", sound::kRate, 1, marker));
    // A fresh registry holds no loaded templates, so the clip has to be fetched again, this time
    // from the replaced file.
    engine().resources = ResourceRegistry();
    RegisterGameAudio(engine().resources);
    const AudioClip& clip = *SourceOf(AudioConfig::Sound_buttonTick)->settings.clip;
    EXPECT_EQ(std::vector<float>(clip.Samples().begin(), clip.Samples().end()), marker);
}

/// Zero crossings per second over a stretch of a mono clip: a rough measure of its pitch.
double CrossingRate(std::span<const float> s, double fromSeconds, double toSeconds, int rate) {
    const auto from = static_cast<size_t>(fromSeconds * rate);
    // The end is clamped to the clip, but the division below still uses the full stretch, so
    // callers should pass a range inside the clip.
    const auto to = std::min(s.size(), static_cast<size_t>(toSeconds * rate));
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        // Zero counts as positive, so a wave that touches zero from above and turns back adds
        // nothing. A pure tone crosses twice per cycle: 440 Hz gives about 880 per second.
        crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f) ? 1 : 0;
    }
    return crossings / (toSeconds - fromSeconds);
}

TEST_F(GameAudioTest, TheLaserChargeRisesInPitch) {
    const AudioClip& clip = *SourceOf(AudioConfig::Sound_Laser_Charge)->settings.clip;
    const double early = CrossingRate(clip.Samples(), 0.05, 0.3, clip.SampleRate());
    const double late = CrossingRate(clip.Samples(), 1.2, 1.45, clip.SampleRate());
    // The factor of two crossings per cycle cancels out in the ratio, so for a simple tone this
    // asks for a rise of more than two octaves between the two stretches.
    EXPECT_GT(late, 4.0 * early) << early << " then " << late << " crossings per second";
}

TEST_F(GameAudioTest, TheMusicGroupRunsThroughTheSoundGroup) {
    auto mixer = Mixer();
    ASSERT_NE(mixer, nullptr);
    auto sound = mixer->FindGroup("Sound");
    auto music = mixer->FindGroup("Music");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(sound->Parent(), mixer->FindGroup("Master").get());
    EXPECT_EQ(music->Parent(), sound.get());

    ASSERT_TRUE(mixer->SetFloat("SoundVolume", AudioConfig::VOLUME_OFF));
    // The music group's own level has not been touched; its gain is zero because the parent's
    // level counts towards it.
    EXPECT_EQ(music->Gain(), 0.0f);
    // The sound level goes back to 0, which is unity gain, so that the next silence can only come
    // from the music level.
    ASSERT_TRUE(mixer->SetFloat("SoundVolume", 0.0f));
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", AudioConfig::VOLUME_OFF));
    EXPECT_EQ(music->Gain(), 0.0f);
    EXPECT_EQ(sound->Gain(), 1.0f) << "the music level leaves the effects alone";
}

// The player's view: the home scene's music plays, and the sound switch of the settings silences it.
TEST_F(GameAudioTest, TheSoundSwitchSilencesTheHomeMusic) {
    AudioSystem& audio = AudioSystem::Get();
    audio.followFrames = false;  // the test renders the output itself
    AddHomeMusic(world());
    Node* music = world().Find("HomeMusic");
    ASSERT_NE(music, nullptr);
    AudioSource* source = music->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->settings.loop);

    GameMgr& gameMgr = test::ManagerHost(world().CreateNode("GameMgr"));
    gameMgr.audioMgr = std::make_unique<AudioMgr>(gameMgr);
    gameMgr.prefsMgr = std::make_unique<PrefsMgr>(gameMgr);
    Step();

    // Two channels per frame, so the buffer holds half as many floats as there are frames in a
    // second.
    std::vector<float> block(2 * AudioSystem::kSampleRate / 4);  // a quarter of a second
    // Each call renders the next quarter second into the same buffer and returns its peak, so
    // successive calls follow the music as it plays on.
    auto loudness = [&] {
        audio.RenderOffline(block);
        float peak = 0.0f;
        for (float x : block) {
            peak = std::max(peak, std::abs(x));
        }
        return peak;
    };
    // Music has to be audible first, otherwise the silence checked below would prove nothing.
    EXPECT_GT(loudness(), 0.01f);
    gameMgr.prefsMgr->SoundOn(false);
    Step();
    // Exact zero is expected, as switching off brings the gain to zero and not merely to a low
    // level.
    EXPECT_EQ(loudness(), 0.0f);
    EXPECT_TRUE(source->IsPlaying()) << "muted, not stopped";
    gameMgr.prefsMgr->SoundOn(true);
    Step();
    EXPECT_GT(loudness(), 0.01f);
}

TEST_F(GameAudioTest, HomeMusicWithoutTheContentRegisteredIsReportedNotACrash) {
    // The empty registry replaces the one filled by the fixture, so the music's path can no longer
    // be resolved.
    engine().resources = ResourceRegistry();
    LogCapture log;
    AddHomeMusic(world());
    // No half-built node may stay in the world after the failed load, and the log has to name the
    // path that was asked for.
    EXPECT_EQ(world().Find("HomeMusic"), nullptr);
    EXPECT_TRUE(log.Contains(AudioConfig::Music_bghome));
}

}  // namespace
}  // namespace wb
