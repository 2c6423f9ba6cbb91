/*
 * Checks sound playback and the sound switch against a real mixer and short synthetic clips. The
 * first PlaySound for a path loads its template and keeps the emitter in dictAudiosource. With
 * true as the second argument that emitter itself is restarted; with false it stays as it is and a
 * pooled copy plays, so sounds can overlap. The switch writes a level to the mixer's
 * "SoundVolume", either directly, through the preferences, or from the stored value through
 * ApplyStoredSoundSwitch.
 */
#include "game/services/AudioMgr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"
#include "GameManagerHost.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Resources.h"
#include "game/core/GameMgr.h"
#include "game/services/AudioConfig.h"
#include "game/services/PrefsMgr.h"
#include "game/util/PoolMember.h"

namespace wb {
namespace {

constexpr const char* kOneSecond = "Sounds/one_second";

class AudioMgrTest : public test::EngineFixture {
  protected:
    AudioMgrTest() {
        mixer->AddGroup("Sound");
        mixer->AddGroup("Music", "Sound");
        mixer->ExposeVolume("SoundVolume", "Sound");
        mixer->ExposeVolume("MusicVolume", "Music");
        // An authored level that is neither of the switch's two values, so a write shows.
        mixer->SetFloat("SoundVolume", -3.0f);
        // The audio manager looks its mixer up under this name, so the mixer must be registered
        // before Audio() is first called.
        engine().resources.Register("MainMixed", mixer);
        RegisterSound(kOneSecond, 1.0f);
        Step();
    }

    // Registers a template whose root carries an AudioSource with a constant-level clip, routed to
    // the "Sound" group. The clip's length sets the times the tests wait for: 1.0 s makes
    // synth::kRate samples.
    void RegisterSound(std::string path, float seconds) {
        auto clip =
            synth::MakeClip(path, std::vector<float>(static_cast<size_t>(seconds * synth::kRate), 0.1f));
        auto group = mixer->FindGroup("Sound");
        // The path is moved only here, after the clip has taken its name from it.
        engine().resources.RegisterTemplate(std::move(path), [clip, group](Template& t) {
            auto& source = t.Root().AddComponent<AudioSource>();
            source.settings.clip = clip;
            source.settings.outputAudioMixerGroup = group;
        });
    }

    // Creates the manager on first use rather than in the constructor, so a test can still change
    // the registered resources before the manager looks for them.
    AudioMgr& Audio() {
        if (!gameMgr.audioMgr) {
            gameMgr.audioMgr = std::make_unique<AudioMgr>(gameMgr);
        }
        return *gameMgr.audioMgr;
    }
    float SoundVolume() const {
        float db = 0.0f;
        // The check matters because a failed read leaves db at 0, which would pass for the
        // switched-on level.
        EXPECT_TRUE(mixer->GetFloat("SoundVolume", db));
        return db;
    }
    /// The root nodes of that exact name.
    int CountNodes(std::string_view name) {
        int count = 0;
        for (int i = 0; i < world().RootCount(); ++i) {
            count += world().Root(i)->name == name && !world().Root(i)->IsDestroyed() ? 1 : 0;
        }
        return count;
    }
    // A copy is back when it is both inactive and marked as free. Null counts as not back, but a
    // node passed here must carry a PoolMember.
    static bool BackInPool(const Node* copy) {
        return copy != nullptr && !copy->ActiveSelf() && copy->GetComponent<PoolMember>()->inFreeStack;
    }

    // Declared first, so among these members the temporary data folder is the last to be
    // destroyed.
    test::TempDataFolder folder;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::Create();
    Node& node = world().CreateNode("GameMgr");
    GameMgr& gameMgr = test::ManagerHost(node);
};

TEST_F(AudioMgrTest, TheSwitchWritesZeroOrVolumeOffToTheEffectsLevel) {
    Audio().SoundOn(false);
    EXPECT_EQ(SoundVolume(), AudioConfig::VOLUME_OFF);
    EXPECT_EQ(SoundVolume(), -90.0f);
    Audio().SoundOn(true);
    EXPECT_EQ(SoundVolume(), 0.0f);

    // The preference's write reaches the mixer once the audio manager exists.
    gameMgr.prefsMgr = std::make_unique<PrefsMgr>(gameMgr);
    // One call has two effects, checked below: the level in the mixer changes and 0 is stored
    // under "SoundOn".
    gameMgr.prefsMgr->SoundOn(false);
    EXPECT_EQ(SoundVolume(), -90.0f);
    EXPECT_EQ(PreferenceStore::Shared().GetInt("SoundOn"), 0);
    gameMgr.prefsMgr->SoundOn(true);
    EXPECT_EQ(SoundVolume(), 0.0f);
}

TEST_F(AudioMgrTest, TheStoredSwitchAppliesAtStartNotAtConstruction) {
    struct Case {
        std::optional<int> stored;
        float expectedDb;
    };
    // Nothing stored counts as on. Of the stored values tried, 1 means on, while 0 and also 2 mean
    // off.
    for (const Case& c : {Case{std::nullopt, 0.0f}, Case{1, 0.0f}, Case{0, -90.0f}, Case{2, -90.0f}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "nothing stored");
        // The previous case left 0 or -90 here, which would hide a write made during construction.
        mixer->SetFloat("SoundVolume", -3.0f);
        const test::TempDataFolder installation;  // a store of this case's own
        if (c.stored) {
            PreferenceStore::Shared().SetInt("SoundOn", *c.stored);
        }
        // The preferences of the previous case must go first, or the first ApplyStoredSoundSwitch
        // below would find a switch to apply.
        gameMgr.prefsMgr.reset();
        gameMgr.audioMgr = std::make_unique<AudioMgr>(gameMgr);
        EXPECT_EQ(SoundVolume(), -3.0f) << "the mixer starts at its authored level";
        gameMgr.audioMgr->ApplyStoredSoundSwitch();  // no preferences yet: nothing to apply
        EXPECT_EQ(SoundVolume(), -3.0f);
        gameMgr.prefsMgr = std::make_unique<PrefsMgr>(gameMgr);
        gameMgr.audioMgr->ApplyStoredSoundSwitch();
        EXPECT_EQ(SoundVolume(), c.expectedDb);
    }
}

TEST_F(AudioMgrTest, ADuplicateRestartsTheOneEmitter) {
    Audio().PlaySound(kOneSecond, true);
    ASSERT_EQ(Audio().dictAudiosource.size(), 1u);
    AudioSource* emitter = Audio().dictAudiosource.at(kOneSecond).Get();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->IsPlaying());
    StepSeconds(0.1);
    Audio().PlaySound(kOneSecond, true);
    EXPECT_EQ(Audio().dictAudiosource.at(kOneSecond).Get(), emitter);
    EXPECT_EQ(CountNodes("one_second"), 1);
    EXPECT_EQ(CountNodes("one_second (1)"), 0) << "no pooled copy";

    // Restarted at 0.1 s, the 1-second sound still plays at 1.05 s and has ended by 1.15 s.
    StepSeconds(0.95);
    // Without the restart the sound would have ended at 1.0 s; with it the end moves to 1.1 s,
    // between this check and the next.
    EXPECT_TRUE(emitter->IsPlaying());
    StepSeconds(0.1);
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_TRUE(emitter->GetNode().ActiveSelf()) << "the emitter stays active";
    EXPECT_TRUE(emitter->GetNode().SurvivesSceneLoad());
}

TEST_F(AudioMgrTest, OverlappingCopiesGoBackToThePoolAfterTheClipInRealTimeEvenWhilePaused) {
    // Game time stops while StepSeconds goes on in real time, so a return to the pool timed on
    // game time would never happen here.
    engine().time.timeScale = 0.0f;
    const double pausedAt = engine().time.time;
    Audio().PlaySound(kOneSecond, false);
    StepSeconds(0.25);
    Audio().PlaySound(kOneSecond, false);
    // Copies carry the emitter's name with a running number. The pointers stay usable to the end
    // of the test because the pool deactivates copies instead of destroying them.
    Node* first = world().Find("one_second (1)");
    Node* second = world().Find("one_second (2)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_TRUE(second->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_FALSE(Audio().dictAudiosource.at(kOneSecond)->GetNode().ActiveSelf())
        << "the emitter itself stays inactive";

    StepSeconds(0.7);  // 0.95 s after the first
    EXPECT_FALSE(BackInPool(first));
    // Now 1.05 s after the first start but 0.8 s after the second, so just one copy is due.
    StepSeconds(0.1);
    EXPECT_TRUE(BackInPool(first));
    EXPECT_FALSE(BackInPool(second));
    StepSeconds(0.25);  // 1.05 s after the second
    EXPECT_TRUE(BackInPool(second));
    EXPECT_EQ(engine().time.time, pausedAt) << "the game stood still all along";

    // The pool now serves both copies again, newest first, without making a third.
    Audio().PlaySound(kOneSecond, false);
    Audio().PlaySound(kOneSecond, false);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
    EXPECT_EQ(world().Find("one_second (3)"), nullptr);
    // Counts starts, not copies: two before the return to the pool and two after it.
    EXPECT_EQ(Audio().SoundsStarted().at(kOneSecond), 4);
}

TEST_F(AudioMgrTest, TheFirstPlayLoadsTheSoundAndLaterPlaysDoNot) {
    EXPECT_TRUE(Audio().dictAudiosource.empty()) << "nothing is loaded before a sound is asked for";
    Audio().PlaySound(kOneSecond, false);
    ASSERT_EQ(Audio().dictAudiosource.size(), 1u);
    const AudioSource* emitter = Audio().dictAudiosource.at(kOneSecond).Get();
    // Were the path loaded again, this template without a sound would give no emitter.
    engine().resources.RegisterTemplate(kOneSecond, [](Template&) {});
    // Capturing starts after the template was replaced, so a line logged by the two plays below
    // would show an attempt to load again.
    LogCapture log;
    Audio().PlaySound(kOneSecond, true);
    Audio().PlaySound(kOneSecond, false);
    EXPECT_EQ(Audio().dictAudiosource.at(kOneSecond).Get(), emitter);
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(CountNodes("one_second"), 1);
}

TEST_F(AudioMgrTest, AMissingSoundIsLoggedOnceAndPlaysNothing) {
    engine().resources.RegisterTemplate("Sounds/no_source", [](Template&) {});
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        // The flag is true, false, true over the three passes, so a missing path is tried in both
        // modes and must still be logged once in total.
        Audio().PlaySound("Sounds/not_there", i % 2 == 0);
        Audio().PlaySound("Sounds/no_source", false);
    }
    Step();
    int notThere = 0;
    int noSource = 0;
    for (const std::string& line : log.Lines()) {
        notThere += line.find("\"Sounds/not_there\"") != std::string::npos ? 1 : 0;
        noSource += line.find("\"Sounds/no_source\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(notThere, 1);
    EXPECT_EQ(noSource, 1);
    EXPECT_TRUE(Audio().dictAudiosource.empty());
    // A failed request leaves neither an emitter nor a start count behind.
    EXPECT_TRUE(Audio().SoundsStarted().empty());
    EXPECT_EQ(world().Find("no_source"), nullptr);
    // A sound that is there still plays.
    Audio().PlaySound(kOneSecond, true);
    EXPECT_TRUE(Audio().dictAudiosource.at(kOneSecond)->IsPlaying());
}

TEST_F(AudioMgrTest, WithoutAMixerTheSwitchDoesNothing) {
    // Empties the registry before the first Audio() call, so the manager finds no "MainMixed". The
    // fixture's own pointer keeps the mixer alive, which lets the last check show that its level
    // was not touched.
    engine().resources = ResourceRegistry();
    LogCapture log;
    Audio().SoundOn(false);
    EXPECT_EQ(Audio().mainMixed, nullptr);
    EXPECT_TRUE(log.Contains("MainMixed"));
    EXPECT_EQ(SoundVolume(), -3.0f);
}

}  // namespace
}  // namespace wb
