#pragma once

#include <string_view>

namespace wb {

/// Mixer levels in decibels and the resource paths of the game's music and sound templates.
struct AudioConfig {
    static constexpr float MIN_MUSIC_VOLUME = -50.0f;
    static constexpr float MAX_MUSIC_VOLUME = 0.0f;
    static constexpr float MIN_SFX_VOLUME = -50.0f;
    static constexpr float MAX_SFX_VOLUME = 0.0f;
    /// Written when a group is switched off: below the mixer's silence floor.
    static constexpr float VOLUME_OFF = -90.0f;

    static constexpr std::string_view Music_LevelWin = "AudioSources/Musics/music_win";
    static constexpr std::string_view Music_LevelLose = "AudioSources/Musics/music_lose";
    static constexpr std::string_view Music_bghome = "AudioSources/Musics/music_home";
    static constexpr std::string_view Music_bggameplay = "AudioSources/Musics/music_gameplay";
    static constexpr std::string_view Sound_buttonTick = "Sounds/button_tick";
    static constexpr std::string_view Sound_Laser_Charge = "Sounds/soundlaser_charge";
    static constexpr std::string_view Sound_Laser_Beam = "Sounds/soundlaser_beam";
};

}  // namespace wb
