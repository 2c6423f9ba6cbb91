#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace wb::autoplay {

// What the autoplay means to do next, as a player would say it. The driver turns each into pointer
// input on the real screens; list entries are counted from 0 (weapon entry 0 is the laser).

/// Home: drag the carousel sideways by `pixels` (positive: to the right, which brings the lower index in).
/// Under about 345 pixels the carousel snaps back.
struct Swipe {
    float pixels = 0.0f;
};
/// Home: the arrow "bt_next" (lower index) or "bt_prev".
struct Arrow {
    bool next = true;
};
/// Home: bring `planet` to the centre with the arrows or with swipes, then PLAY (a locked planet through
/// its video, or its popup when none is loaded).
struct Play {
    int planet = 0;
    bool bySwipe = false;
};
/// Gameplay: choose a weapon in the tray (a locked one through its video); the change-weapon popup, when it
/// comes, is confirmed or cancelled.
struct PickWeapon {
    int entry = 0;
    bool confirm = true;
};
/// Gameplay: taps on the planet, each once the weapon's spawn delay has passed.
struct Launch {
    int taps = 1;
};
/// Gameplay: a press on the planet held and moved about for that long (the laser burns).
struct HoldLaser {
    float seconds = 1.0f;
};
/// Gameplay: a drag that starts beside the planet (it turns the camera around it).
struct DragBeside {
    float pixels = 200.0f;
};
/// Gameplay: a drag that starts on the planet (it launches once and never turns the camera).
struct DragOnPlanet {
    float pixels = 200.0f;
};
/// Gameplay: open the planet list, scroll to the entry, tap it.
struct PickPlanet {
    int entry = 0;
};
/// Gameplay: open the sky list, scroll to the entry, tap it.
struct PickSky {
    int entry = 0;
};
/// Gameplay: open a list, scroll it one way and back, close it with its "bt_hide".
struct BrowseList {
    bool planets = true;
};
/// Gameplay: the reset button.
struct Reset {};
/// Gameplay: watch until every weapon, effect and shell has gone back to its pool.
struct Quiet {};
/// Gameplay: open the settings, toggle sound and vibration that many times, then close it or go home.
struct Settings {
    int soundToggles = 0;
    int vibratorToggles = 0;
    bool home = false;
};

using Intent = std::variant<Swipe, Arrow, Play, PickWeapon, Launch, HoldLaser, DragBeside, DragOnPlanet,
                            PickPlanet, PickSky, BrowseList, Reset, Quiet, Settings>;

/// "PickWeapon 3", "Launch 2 taps": for the log.
std::string Describe(const Intent& intent);

/// Which list entries are locked behind a rewarded video when a round is planned.
struct Locks {
    std::array<bool, 10> weapons{};
    std::array<bool, 9> planets{};
};

/// Picks what the autoplay does, a round at a time, from a seed.
///
/// The first round is a tour: it enters gameplay at once and picks all ten weapons in the first part of the
/// round, each with a few launches (the laser with a long hold), so that every weapon's pools and effects
/// exist early; two locked weapons come one right after the other, so that the second finds no video
/// loaded yet and opens its popup first; the second weapon is first cancelled in the change-weapon popup.
/// The rest of the tour opens the lists, resets, visits the settings, goes home and plays a locked planet.
/// Later rounds visit every weapon and every planet once each, in a random order, with random extras
/// between them, but launch less per visit and hold the laser for less time than the tour did, and let
/// the planet fall quiet before each visit, so that a pool that grows after the tour tells of instances
/// that do not come back rather than of a busier moment.
class AutoplayPlanner {
  public:
    static constexpr int kWeapons = 10;
    static constexpr int kPlanets = 9;
    static constexpr int kSkies = 6;
    static constexpr int kLaserEntry = 0;
    /// Launches of one visit to a weapon after the tour (a tap, or for the laser a drag that starts on the
    /// planet): one, so that no later moment overlaps more of a weapon's shells, rocks or explosions than
    /// the tour's bursts did.
    static constexpr int kMostLaunches = 1;
    /// The longest laser hold after the tour, in seconds.
    static constexpr float kLongestHold = 2.5f;
    /// The tour drives every weapon harder than any later round, so that the pools it fills are the
    /// largest the run needs: four launches per weapon, and eight meteorites (each is one of three rocks,
    /// drawn at random, each rock with a pool of its own); the laser held longer.
    static constexpr int kTourLaunches = 4;
    static constexpr int kTourMeteorites = 8;
    static constexpr float kTourHold = kLongestHold + 0.5f;
    static constexpr int kMeteoriteEntry = 3;

    explicit AutoplayPlanner(uint32_t seed) : random_(seed) {}

    /// The next round (the tour first). `locks` tells which entries still need a video.
    std::vector<Intent> NextRound(const Locks& locks);
    /// Rounds planned so far.
    int Rounds() const { return rounds_; }

  private:
    std::vector<Intent> Tour(const Locks& locks);
    std::vector<Intent> RandomRound();
    /// A visit to a weapon: its pick and its launches (or the laser's hold); returns the launches.
    int VisitWeapon(std::vector<Intent>& round, int entry, bool confirm);
    /// Random extras after a visit that launched `launched` times.
    void Extras(std::vector<Intent>& round, int launched);
    bool Chance(double p);
    int Between(int low, int high);
    float Between(float low, float high);

    std::mt19937 random_;
    int rounds_ = 0;
};

}  // namespace wb::autoplay
