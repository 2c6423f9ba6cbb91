#include "game/services/AudioMgr.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "game/core/GameMgr.h"
#include "game/services/AudioConfig.h"
#include "game/services/PrefsMgr.h"
#include "game/util/SimplePool.h"

namespace wb {

AudioMgr::AudioMgr(GameMgr& gamemgr)
    : gameMgr(gamemgr),
      mainMixed(Resources::Load<AudioMixer>("MainMixed")),
      IDMixer_music("MusicVolume"),
      IDMixer_sound("SoundVolume") {
    // Without a mixer (the registry logs its absence) the sound switch does nothing.
}

AudioSource* AudioMgr::LoadOnDemand(std::string_view path) {
    if (auto known = dictAudiosource.find(path); known != dictAudiosource.end()) {
        if (AudioSource* emitter = known->second.Get()) {
            return emitter;
        }
        // The emitter was destroyed (an engine shutdown): make it again from the template already loaded.
    } else if (missing_.contains(path)) {
        return nullptr;
    }
    TemplatePtr prefab;
    if (auto loaded = soundPrefabs_.find(path); loaded != soundPrefabs_.end()) {
        prefab = loaded->second;
    } else {
        prefab = Resources::LoadTemplate(path);
    }
    // The registry logs a missing template; one without a sound is logged here. Either way the path is
    // not asked for again, and the sound stays silent.
    if (!prefab || prefab->Root().GetComponentInChildren<AudioSource>(true) == nullptr) {
        missing_.emplace(path);
        if (prefab) {
            Log::Warning("AudioMgr: the template at \"" + std::string(path) +
                         "\" carries no AudioSource; the sound stays silent");
        }
        return nullptr;
    }
    Node& node = Instantiate(*prefab);
    node.DontDestroyOnLoad();
    node.SetActive(false);
    AudioSource* emitter = node.GetComponentInChildren<AudioSource>(true);
    soundPrefabs_.insert_or_assign(std::string(path), prefab);
    dictAudiosource.insert_or_assign(std::string(path), ComponentRef<AudioSource>(emitter));
    return emitter;
}

void AudioMgr::PlaySound(std::string_view path, bool ignoreDuplicate) {
    AudioSource* emitter = LoadOnDemand(path);
    if (emitter == nullptr) {
        return;
    }
    ++soundsStarted_[std::string(path)];
    if (ignoreDuplicate) {
        // Play restarts a sound that still plays, so this sound never overlaps itself.
        emitter->GetNode().SetActive(true);
        emitter->Play();
        return;
    }
    PlayCopy(path, *emitter);
}

void AudioMgr::PlayCopy(std::string_view path, const AudioSource& emitter) {
    Node& copy = SimplePool::Spawn(soundPrefabs_.find(path)->second, Vec3(0.0f), kIdentity);
    if (AudioSource* source = copy.GetComponentInChildren<AudioSource>()) {
        source->Play();
    }
    const float seconds = emitter.settings.clip ? emitter.settings.clip->Length() : 0.0f;
    // Real time: a copy still goes back while the game is paused.
    gameMgr.DelayAction(seconds, [copyRef = copy.Ref()] {
        if (Node* node = copyRef.Get()) {
            SimplePool::Despawn(*node);
        }
    });
}

void AudioMgr::SoundOn(bool value) {
    if (mainMixed) {
        mainMixed->SetFloat(IDMixer_sound, value ? AudioConfig::MAX_SFX_VOLUME : AudioConfig::VOLUME_OFF);
    }
}

void AudioMgr::ApplyStoredSoundSwitch() {
    if (gameMgr.prefsMgr) {
        SoundOn(gameMgr.prefsMgr->SoundOn());
    }
}

}  // namespace wb
