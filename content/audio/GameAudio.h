#pragma once

#include <span>
#include <string_view>

namespace wb {

class ResourceRegistry;
class World;

// The game's mixer and sounds, all made by our own synthesis code when first loaded (and baked for the
// runs after).
//
// "MainMixed": groups "Master" > "Sound" > "Music", with "SoundVolume" (the "Sound" group) and
// "MusicVolume" (the "Music" group) exposed in decibels. The music group sits under the sound group, so
// the sound switch, which writes only "SoundVolume", silences the music as well.
//
// Sounds, each a template at "Sounds/<name>" whose root carries an AudioSource routed to "Sound"
// (played with AudioMgr::PlaySound, or copied onto a weapon's template):
//   soundlaser_charge  1.5 s  the beam ship charging: a whine rising three octaves, with a quickening
//                             shimmer
//   soundlaser_beam    2.2 s  the beam: two detuned buzzing saws over a sub tone, wobbling
//   button_tick        50 ms  a short soft click
//   rocket_launch      1.8 s  a motor lighting and pulling away: a rising band of noise over rumble
//   explosion_big      3.0 s  a deep boom with a crack on top and a long rumble after
//   impact_small       0.4 s  a small dull thump
//   electric_zap       0.9 s  an electric crackle over a jumping buzz
//   meteor_whoosh      2.2 s  a burning rock rushing past, its pitch falling, with crackles
//   shield_hum         2.0 s  a low beating hum with an electric shimmer; loops seamlessly
//   cannon_shot        1.0 s  a sharp cannon report with a short boom
//   dragon_roar        2.4 s  a growling roar through the formants of an open throat
//
// Music, templates at "AudioSources/Musics/<name>" routed to "Music" that play when instantiated:
//   music_home       32 s loop  calm pads and a slow bell arpeggio in D major (the home scene's bed)
//   music_gameplay   32 s loop  a quicker arpeggio over a plucked bass in E minor
//   music_win         3 s       a bright rising flourish
//   music_lose      3.5 s       a soft falling phrase in minor

inline constexpr std::string_view kSoundRocketLaunch = "Sounds/rocket_launch";
inline constexpr std::string_view kSoundExplosionBig = "Sounds/explosion_big";
inline constexpr std::string_view kSoundImpactSmall = "Sounds/impact_small";
inline constexpr std::string_view kSoundElectricZap = "Sounds/electric_zap";
inline constexpr std::string_view kSoundMeteorWhoosh = "Sounds/meteor_whoosh";
inline constexpr std::string_view kSoundShieldHum = "Sounds/shield_hum";
inline constexpr std::string_view kSoundCannonShot = "Sounds/cannon_shot";
inline constexpr std::string_view kSoundDragonRoar = "Sounds/dragon_roar";

/// One sound template of the game as registered.
struct GameSound {
    std::string_view path;
    std::string_view group;  // the mixer group its source plays through
    bool loop;               // the clip loops seamlessly and its source loops
    bool playOnAwake;
};
/// Every sound and music template that RegisterGameAudio registers.
std::span<const GameSound> GameSounds();

/// Registers "MainMixed" and every sound template. Cheap: a sound is made the first time its template
/// loads, and baked into the data folder's "cache/audio" so that later runs read it back instead.
void RegisterGameAudio(ResourceRegistry& registry);
/// The home scene's music bed: an instance of the home music, looping through the "Music" group. Its
/// first load in a run reads the baked loop (a few milliseconds), or on the very first run makes it
/// (about 20 ms in a Release build).
void AddHomeMusic(World& world);

}  // namespace wb
