#pragma once

#include <string>

namespace wb {

class GameMgr;
class PreferenceStore;

/// The one place that knows the game's preference keys. Holds no values: every read asks the store and
/// every write goes straight to it.
class PrefsMgr {
  public:
    /// Stores the key names; touches nothing in the store.
    explicit PrefsMgr(GameMgr& gamemgr);

    /// True until the first-play key has been written; writing any value writes it (it is never removed).
    bool IsFirstPlay() const;
    void IsFirstPlay(bool value);
    /// True once the remove-ads key exists; writing false changes nothing.
    bool RemoveAds() const;
    void RemoveAds(bool value);
    /// True when the stored integer is 1 (absent: true). Writing also switches the audio manager's sound.
    bool SoundOn() const;
    void SoundOn(bool value);
    /// True when the stored integer is 1 (absent: true).
    bool VibratorOn() const;
    void VibratorOn(bool value);
    /// The last stored configuration documents (absent: empty).
    std::string AndroidConfig() const;
    void AndroidConfig(const std::string& value);
    std::string IOSConfig() const;
    void IOSConfig(const std::string& value);

    GameMgr& gameMgr;
    std::string PrefFirstPlay;
    std::string PrefRemoveAds;
    std::string PrefSoundOn;
    std::string PrefVibratorOn;
    std::string PrefAndroidConfig;
    std::string PrefIOSConfig;

  private:
    static PreferenceStore& Store();
};

}  // namespace wb
