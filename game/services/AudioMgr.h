#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace wb {

class GameMgr;

/// Plays the game's sound effects and switches the effects level of the mixer.
///
/// A sound is a template whose node carries an AudioSource. The first play of a path instantiates the
/// template once as that sound's emitter (kept for the whole run, inactive until played directly); plays
/// that may overlap take pooled copies of it instead, each returned after the clip's length in real time.
class AudioMgr {
  public:
    /// Loads the mixer; writes no level and reads no preference (they do not exist yet at this point).
    explicit AudioMgr(GameMgr& gamemgr);

    /// `ignoreDuplicate`: the one emitter plays, restarting if it still sounds. Otherwise a pooled copy
    /// plays and may overlap others. A path without a sound template is logged once and plays nothing.
    void PlaySound(std::string_view path, bool ignoreDuplicate);
    /// Write-only: 0 dB (on) or VOLUME_OFF (off) to the effects level, which the music is routed through.
    void SoundOn(bool value);
    /// Applies the sound switch the player stored in an earlier run; called once the preferences exist.
    void ApplyStoredSoundSwitch();
    /// How many times each sound was started, by resource path (for state dumps and tests).
    const std::map<std::string, int, std::less<>>& SoundsStarted() const { return soundsStarted_; }

    GameMgr& gameMgr;
    /// The emitter of each sound played so far, by resource path.
    std::map<std::string, ComponentRef<AudioSource>, std::less<>> dictAudiosource;
    /// Empty when "MainMixed" is not a registered mixer.
    std::shared_ptr<AudioMixer> mainMixed;
    std::string IDMixer_music;
    std::string IDMixer_sound;

  private:
    /// The emitter of the path, loading its template on first use; nullptr when the path has no sound
    /// template.
    AudioSource* LoadOnDemand(std::string_view path);
    /// A pooled copy of the sound plays and goes back to the pool once its clip has run out.
    void PlayCopy(std::string_view path, const AudioSource& emitter);

    /// The template of each loaded sound: the pool of its overlapping copies is keyed on it.
    std::map<std::string, TemplatePtr, std::less<>> soundPrefabs_;
    /// Paths already reported as having no sound template, so that each is logged once.
    std::set<std::string, std::less<>> missing_;
    std::map<std::string, int, std::less<>> soundsStarted_;
};

}  // namespace wb
