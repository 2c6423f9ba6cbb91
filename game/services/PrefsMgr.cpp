/*
 * Maps each game preference to a key in the shared preference store and turns flags into stored
 * integers. Two flags live in the mere presence of a key, two in an integer compared with 1, and
 * the configuration documents are kept as plain text. Only the sound setter also acts at once,
 * through the audio manager.
 */
#include "game/services/PrefsMgr.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameMgr.h"
#include "game/services/AudioMgr.h"

namespace wb {

PrefsMgr::PrefsMgr(GameMgr& gamemgr)
    : gameMgr(gamemgr),
      PrefFirstPlay("firstplay"),
      PrefRemoveAds("removeads"),
      PrefSoundOn("SoundOn"),
      PrefVibratorOn("VibrationOn"),
      PrefAndroidConfig("android_config"),
      PrefIOSConfig("ios_config") {}

PreferenceStore& PrefsMgr::Store() {
    return PreferenceStore::Shared();
}

// The presence keys carry their meaning in their existence; their value is always 1 and never read.
bool PrefsMgr::IsFirstPlay() const {
    return !Store().HasKey(PrefFirstPlay);
}

// The argument is ignored: passing true also ends the first play.
void PrefsMgr::IsFirstPlay(bool) {
    Store().SetInt(PrefFirstPlay, 1);
}

bool PrefsMgr::RemoveAds() const {
    return Store().HasKey(PrefRemoveAds);
}

void PrefsMgr::RemoveAds(bool value) {
    if (value) {
        Store().SetInt(PrefRemoveAds, 1);
    }
}

bool PrefsMgr::SoundOn() const {
    // The fallback 1 means on until something is stored; a stored number other than 1 reads as
    // off.
    return Store().GetInt(PrefSoundOn, 1) == 1;
}

void PrefsMgr::SoundOn(bool value) {
    Store().SetInt(PrefSoundOn, value ? 1 : 0);
    // Before the audio manager exists the value is only stored; it is applied at start-up.
    if (gameMgr.audioMgr) {
        gameMgr.audioMgr->SoundOn(value);
    }
}

bool PrefsMgr::VibratorOn() const {
    return Store().GetInt(PrefVibratorOn, 1) == 1;
}

void PrefsMgr::VibratorOn(bool value) {
    Store().SetInt(PrefVibratorOn, value ? 1 : 0);
}

std::string PrefsMgr::AndroidConfig() const {
    return Store().GetString(PrefAndroidConfig);
}

void PrefsMgr::AndroidConfig(const std::string& value) {
    Store().SetString(PrefAndroidConfig, value);
}

std::string PrefsMgr::IOSConfig() const {
    return Store().GetString(PrefIOSConfig);
}

void PrefsMgr::IOSConfig(const std::string& value) {
    Store().SetString(PrefIOSConfig, value);
}

}  // namespace wb
