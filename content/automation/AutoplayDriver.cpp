/*
 * Plays planned intents on the live game as coroutines that send taps and drags and then watch the
 * game's own state for the answer. Run clears the screen with Settle and hands the intent to its
 * Do overload, which, apart from Quiet, first brings up the home or gameplay screen it needs.
 * Getting there uses the same overloads: EnsureHome runs a Settings intent and EnsureGameplay runs
 * a Play, so they call into one another. Polling loops carry a deadline on Now(), and helpers
 * report success through reference parameters, so a caller's local must outlive the awaited task.
 */
#include "content/automation/AutoplayDriver.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/planet/PlanetMgr.h"
#include "game/ui/UIGameplay.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/WeaponsDump.h"

namespace wb {

using namespace autoplay;

namespace {

// Horizontal travel of a carousel swipe that slides to the neighbour (a slot is 1,500 pixels and a slide
// needs more than 23 % of one).
constexpr float kSlideSwipePixels = 520.0f;
// How long a screen may take to answer a tap before the step is given up.
constexpr double kAnswerSeconds = 2.0;
// After a video the rewarded format reloads for about two seconds.
constexpr double kVideoReloadSeconds = 2.5;

// Makes no null check of its own. Current and Shown test the pointer themselves, which is why they
// can be called while the game is still loading.
GameMgr& Game() {
    return *GameMgr::instance;
}

PlanetMgr& Planet() {
    return *PlanetMgr::instance;
}

// A negative index becomes a huge size_t, which at() rejects instead of reading out of bounds.
bool PlanetLocked(int planet) {
    return Game().gameDataMgr->dataPlanets.at(static_cast<size_t>(planet)).isUnlockByAds;
}

// Null while the gameplay screen is not shown, so callers test the result before reading its
// flags.
UIGameplay* GameplayScreen() {
    Node* screen = Game().popupMgr->GetShownPopup(PopupName::UIGameplay);
    return screen != nullptr ? screen->GetComponent<UIGameplay>() : nullptr;
}

}  // namespace

// Gameplay is tested before home, so it wins if both are shown at once. Anything that is neither,
// including a game whose managers do not exist yet, counts as Loading.
AutoplayDriver::Screen AutoplayDriver::Current() const {
    const GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->popupMgr || PlanetMgr::instance == nullptr) {
        return Screen::Loading;
    }
    if (game->popupMgr->GetShownPopup(PopupName::UIGameplay) != nullptr) {
        return Screen::Gameplay;
    }
    if (game->popupMgr->GetShownPopup(PopupName::UIHome) != nullptr) {
        return Screen::Home;
    }
    return Screen::Loading;
}

bool AutoplayDriver::Shown(PopupName popup) const {
    const GameMgr* game = GameMgr::instance;
    return game != nullptr && game->popupMgr && game->popupMgr->GetShownPopup(popup) != nullptr;
}

// The intent is taken by value so that the coroutine frame owns it across every suspension,
// whatever happens to the caller's copy.
AutoplayTask AutoplayDriver::Run(Intent intent) {
    co_await Settle();
    // One case per kind: a coroutine cannot co_await inside the function that std::visit calls.
    if (std::holds_alternative<Swipe>(intent)) {
        co_await Do(std::get<Swipe>(intent));
    } else if (std::holds_alternative<Arrow>(intent)) {
        co_await Do(std::get<Arrow>(intent));
    } else if (std::holds_alternative<Play>(intent)) {
        co_await Do(std::get<Play>(intent));
    } else if (std::holds_alternative<PickWeapon>(intent)) {
        co_await Do(std::get<PickWeapon>(intent));
    } else if (std::holds_alternative<Launch>(intent)) {
        co_await Do(std::get<Launch>(intent));
    } else if (std::holds_alternative<HoldLaser>(intent)) {
        co_await Do(std::get<HoldLaser>(intent));
    } else if (std::holds_alternative<DragBeside>(intent)) {
        co_await Do(std::get<DragBeside>(intent));
    } else if (std::holds_alternative<DragOnPlanet>(intent)) {
        co_await Do(std::get<DragOnPlanet>(intent));
    } else if (std::holds_alternative<PickPlanet>(intent)) {
        co_await Do(std::get<PickPlanet>(intent));
    } else if (std::holds_alternative<PickSky>(intent)) {
        co_await Do(std::get<PickSky>(intent));
    } else if (std::holds_alternative<BrowseList>(intent)) {
        co_await Do(std::get<BrowseList>(intent));
    } else if (std::holds_alternative<Reset>(intent)) {
        co_await Do(std::get<Reset>(intent));
    } else if (std::holds_alternative<Quiet>(intent)) {
        co_await Do(std::get<Quiet>(intent));
    } else if (std::holds_alternative<Settings>(intent)) {
        co_await Do(std::get<Settings>(intent));
    }
}

// Being on the home screen is not enough to finish: bt_play must also take a tap. Running out of
// time is reported through GiveUp, but the task still ends normally and its caller carries on.
AutoplayTask AutoplayDriver::WaitForHome() {
    const double until = Now() + 30.0;
    std::optional<Vec2> at;
    while (Now() < until && !at) {
        if (Current() == Screen::Home) {
            // Waits in slices of one second, so that the screen and the 30-second limit are
            // checked again between slices. If the game leaves home meanwhile, the loop falls back
            // to polling.
            co_await WaitTappable("bt_play", 1.0, at);
        } else {
            co_await NextTick{};
        }
    }
    if (!at) {
        GiveUp("waiting for the home screen");
    }
}

// --- what stands in the way ---------------------------------------------------------------------------

AutoplayTask AutoplayDriver::ClosePopup(std::string_view button, PopupName popup) {
    // `button` is a view held across suspensions; the callers pass string literals, which outlive
    // the task. If the tap never came about, the wait below is skipped, since nothing would make
    // the popup go.
    bool tapped = false;
    co_await TapWidget(button, tapped);
    const double until = Now() + kAnswerSeconds;
    while (tapped && Shown(popup) && Now() < until) {
        co_await NextTick{};
    }
}

AutoplayTask AutoplayDriver::Settle() {
    // Each round removes one obstacle and looks again, because closing one can uncover the next.
    // It ends at the first round that finds none, and the limit of eight keeps an obstacle that
    // will not close from holding up the run forever. A leftover change-weapon popup is cancelled
    // here; only Do(PickWeapon) confirms one.
    for (int i = 0; i < 8; ++i) {
        if (AdShowing()) {
            co_await CloseAd();
        } else if (Shown(PopupName::PopupVideoNotAvailable)) {
            co_await ClosePopup("PopupVideoNotAvailable/bt_ok", PopupName::PopupVideoNotAvailable);
        } else if (Shown(PopupName::PopupChangeWeapon)) {
            co_await ClosePopup("PopupChangeWeapon/bt_cancel", PopupName::PopupChangeWeapon);
        } else if (Shown(PopupName::PopupSettting)) {
            co_await ClosePopup("PopupSettting/bt_close", PopupName::PopupSettting);
        } else {
            co_return;
        }
    }
}

// Handles whichever comes first, the video or the popup, and only that one. If neither appears in
// time it just returns.
AutoplayTask AutoplayDriver::AnswerVideoOrPopup(double waitSeconds) {
    const double until = Now() + waitSeconds;
    while (Now() < until) {
        if (AdShowing()) {
            co_await CloseAd();
            co_return;
        }
        if (Shown(PopupName::PopupVideoNotAvailable)) {
            co_await ClosePopup("PopupVideoNotAvailable/bt_ok", PopupName::PopupVideoNotAvailable);
            co_return;
        }
        co_await NextTick{};
    }
}

AutoplayTask AutoplayDriver::EnsureHome() {
    // With no toggles, this Settings intent only opens the popup and taps its home button. It
    // waits for home itself, so the check below waits again only when the game is loading or the
    // way out failed.
    if (Current() == Screen::Gameplay) {
        co_await Do(Settings{0, 0, true});
    }
    if (Current() != Screen::Home) {
        co_await WaitForHome();
    }
}

AutoplayTask AutoplayDriver::EnsureGameplay() {
    if (Current() == Screen::Gameplay) {
        co_return;
    }
    co_await WaitForHome();
    // Home is up but gameplay is not, so a planet has to be played first. The current one is
    // preferred because the carousel then needs no turning.
    int planet = static_cast<int>(Planet().currentPlanet);
    if (PlanetLocked(planet)) {
        // The nearest free planet down the ring, as a player would slide to one.
        const int count = Game().gameDataMgr->maxPlanet;
        for (int step = 1; step < count && PlanetLocked(planet); ++step) {
            // Adding count keeps the remainder from going negative: with 10 planets and planet 1
            // current, step 1 gives 0 and step 2 gives 9. If no planet is free, the search ends on
            // the last one tried and Do(Play) deals with the lock.
            planet = (static_cast<int>(Planet().currentPlanet) - step + count) % count;
        }
    }
    co_await Do(Play{planet, false});
}

// --- home -----------------------------------------------------------------------------------------------

AutoplayTask AutoplayDriver::Do(Swipe swipe) {
    co_await EnsureHome();
    const double until = Now() + kAnswerSeconds;
    // A slide still under way is allowed to finish first, for two seconds at most.
    while (Planet().isSlidingPlanet && Now() < until) {
        co_await NextTick{};
    }
    const Vec2 screen = ScreenSize();
    // Across the middle of the screen, where the planet is and no widget lies.
    Vec2 from(screen.x * 0.5f - swipe.pixels * 0.5f, screen.y * 0.55f);
    // Only the two ends of the stroke are tested, not the path between them.
    if (OverWidget(from) || OverWidget(from + Vec2(swipe.pixels, 0.0f))) {
        GiveUp("a swipe: a widget lies across the carousel");
        co_return;
    }
    co_await Drag(from, from + Vec2(swipe.pixels, 0.0f), 14);
    // Input reaches the game a frame later, so the sliding flag needs a moment to rise. Without
    // this pause the loop below could see it still down and end at once.
    co_await WaitFrames(2);
    const double settled = Now() + kAnswerSeconds;
    while (Planet().isSlidingPlanet && Now() < settled) {
        co_await NextTick{};
    }
}

AutoplayTask AutoplayDriver::Do(Arrow arrow) {
    co_await EnsureHome();
    bool tapped = false;
    // Returns without waiting for the slide to end. TurnCarouselTo and Do(Play) do that waiting
    // themselves.
    co_await TapWidget(arrow.next ? "bt_next" : "bt_prev", tapped);
    co_await WaitFrames(2);
}

AutoplayTask AutoplayDriver::TurnCarouselTo(int planet, bool bySwipe) {
    const int count = Game().gameDataMgr->maxPlanet;
    // The shorter way round is at most half the ring, so twice the ring leaves room for turns that
    // did not take. When the turns run out the task just ends, and Do(Play) presses play on
    // whichever planet is in the centre.
    for (int step = 0; step < 2 * count && static_cast<int>(Planet().currentPlanet) != planet; ++step) {
        const double until = Now() + kAnswerSeconds;
        while (Planet().isSlidingPlanet && Now() < until) {
            co_await NextTick{};
        }
        // A forward slide (bt_next, a swipe to the right) brings the next lower index.
        const int forwardSteps = (static_cast<int>(Planet().currentPlanet) - planet + count) % count;
        // With 10 planets, going from 2 to 9 gives (2 - 9 + 10) % 10 = 3 forward steps, through 1
        // and 0, against 7 backward, so it goes forward. A tie also goes forward.
        const bool forward = forwardSteps <= count - forwardSteps;
        if (bySwipe) {
            co_await Do(Swipe{forward ? kSlideSwipePixels : -kSlideSwipePixels});
        } else {
            co_await Do(Arrow{forward});
        }
    }
    const double until = Now() + kAnswerSeconds;
    while (Planet().isSlidingPlanet && Now() < until) {
        co_await NextTick{};
    }
}

AutoplayTask AutoplayDriver::PressPlay(bool& entered) {
    entered = false;
    // Each attempt is one tap on play followed by a wait for its outcome. An attempt whose tap
    // cannot be made ends the whole task with `entered` still false.
    for (int attempt = 0; attempt < 4 && !entered; ++attempt) {
        bool tapped = false;
        co_await TapWidget("bt_play", tapped);
        if (!tapped) {
            co_return;
        }
        // A free planet hides the home screen and opens gameplay; a locked one shows its video (whose
        // reward does the same) or the video-not-available popup.
        double until = Now() + kAnswerSeconds;
        while (Now() < until && Current() != Screen::Gameplay) {
            if (AdShowing()) {
                co_await CloseAd();
                // Watching the video may have used up the time, so the deadline starts afresh to
                // give gameplay its full two seconds to open.
                until = Now() + kAnswerSeconds;
                continue;
            }
            if (Shown(PopupName::PopupVideoNotAvailable)) {
                co_await ClosePopup("PopupVideoNotAvailable/bt_ok", PopupName::PopupVideoNotAvailable);
                // Another tap before the video has reloaded would meet the same popup, so the
                // reload is waited out. The break leaves only this inner loop, and the next
                // attempt taps play again.
                co_await WaitSeconds(kVideoReloadSeconds);
                break;
            }
            co_await NextTick{};
        }
        // Read once more after the loop, so that gameplay opening just as time ran out still
        // counts.
        entered = Current() == Screen::Gameplay;
    }
}

AutoplayTask AutoplayDriver::Do(Play play) {
    co_await EnsureHome();
    co_await TurnCarouselTo(play.planet, play.bySwipe);
    bool entered = false;
    co_await PressPlay(entered);
    // Moving on is meant for a locked planet only. A free planet that failed to open goes straight
    // to the give-up below.
    if (!entered && PlanetLocked(static_cast<int>(Planet().currentPlanet))) {
        // No video came: slide on to a free planet.
        const int count = Game().gameDataMgr->maxPlanet;
        for (int step = 0; step < count && PlanetLocked(static_cast<int>(Planet().currentPlanet)); ++step) {
            co_await Do(Arrow{true});
            const double until = Now() + kAnswerSeconds;
            // The lock test of the next step reads currentPlanet, so the slide has to be over
            // before it runs.
            while (Planet().isSlidingPlanet && Now() < until) {
                co_await NextTick{};
            }
        }
        co_await PressPlay(entered);
    }
    if (!entered) {
        // Names the planet that was asked for, even when the carousel has moved on to another
        // since.
        GiveUp("playing planet " + std::to_string(play.planet));
        co_return;
    }
    // The gameplay screen takes presses once its loading overlay has gone.
    std::optional<Vec2> at;
    // Only the waiting matters here; the point found is not used.
    co_await WaitTappable("bt_setting", 5.0, at);
}

// --- gameplay: weapons ----------------------------------------------------------------------------------

AutoplayTask AutoplayDriver::Do(PickWeapon pick) {
    co_await EnsureGameplay();
    // List entries count from 0 and weapon types from 1, so bt_weapon_3 stands for type 4.
    const auto wanted = static_cast<WeaponType>(pick.entry + 1);
    const std::string entry = "bt_weapon_" + std::to_string(pick.entry);
    // A weapon that is already selected needs no tap, and the loop is then skipped altogether.
    for (int attempt = 0; attempt < 6 && Planet().weaponSelected != wanted; ++attempt) {
        bool tapped = false;
        co_await TapWidget(entry, tapped);
        if (!tapped) {
            co_return;
        }
        const double until = Now() + kAnswerSeconds;
        while (Now() < until && Planet().weaponSelected != wanted) {
            if (AdShowing()) {
                // A locked weapon's video: it selects the weapon when it has been watched.
                co_await CloseAd();
                // Two frames let the reward take effect before the outer loop compares the
                // selection. If the weapon is still not selected, the entry is tapped again.
                co_await WaitFrames(2);
                break;
            }
            if (Shown(PopupName::PopupChangeWeapon)) {
                if (pick.confirm) {
                    co_await ClosePopup("PopupChangeWeapon/bt_ok", PopupName::PopupChangeWeapon);
                    co_return;  // the interstitial it asks for is closed before the next step
                }
                // Cancelling is the outcome this intent asked for, so it returns before the check
                // at the end, which would report the unchanged weapon as a failure.
                co_await ClosePopup("PopupChangeWeapon/bt_cancel", PopupName::PopupChangeWeapon);
                co_return;
            }
            if (Shown(PopupName::PopupVideoNotAvailable)) {
                co_await ClosePopup("PopupVideoNotAvailable/bt_ok", PopupName::PopupVideoNotAvailable);
                co_await WaitSeconds(kVideoReloadSeconds);
                break;
            }
            co_await NextTick{};
        }
    }
    if (Planet().weaponSelected != wanted) {
        GiveUp("picking weapon entry " + std::to_string(pick.entry));
    }
}

AutoplayTask AutoplayDriver::Do(Launch launch) {
    co_await EnsureGameplay();
    for (int i = 0; i < launch.taps; ++i) {
        // Read for every tap, so that the delay belongs to the weapon selected at that moment. A
        // weapon without an entry in the table is fired without waiting.
        const WeaponType weapon = Planet().weaponSelected;
        const auto& delays = Game().generalVariables->TimeDelaySpawnWeapon;
        if (const auto delay = delays.find(weapon); delay != delays.end()) {
            // Past the spawn delay by two frames, counted in game time as the launch is.
            const float ready =
                Planet().last_mark_spawns[static_cast<size_t>(weapon)] + delay->second + 2.0f / 60.0f;
            const double until = Now() + 5.0;
            // Two clocks are at work: readiness is in game time, the five-second limit in real
            // time, so a paused game cannot hold the loop. A last launch at 12.0 with a delay of
            // 0.5 is ready just after 12.53.
            while (engine_.time.time <= static_cast<double>(ready) && Now() < until) {
                co_await NextTick{};
            }
        }
        // An interstitial that a change asked for may have come up meanwhile.
        co_await Settle();
        // A fresh point is sought for each tap. Finding none drops the remaining taps as well.
        const std::optional<Vec2> point = PointOnPlanet();
        if (!point) {
            GiveUp("a launch: no point of the planet is in reach");
            co_return;
        }
        co_await Tap(*point);
    }
}

AutoplayTask AutoplayDriver::Do(HoldLaser hold) {
    co_await EnsureGameplay();
    // Obstacles must go before the press, because nothing clears them again until the finger is
    // lifted.
    co_await Settle();
    const std::optional<Vec2> start = PointOnPlanet(true);
    if (!start) {
        GiveUp("a hold: no point of the planet is in reach");
        co_return;
    }
    const float radius = PlanetOnScreen().second * 0.15f;
    Press(*start);
    co_await NextTick{};
    // Taken after the press has had its frame, so the hold lasts the full time asked for.
    const double began = Now();
    Vec2 centre = *start;
    Vec2 at = *start;
    while (Now() - began < static_cast<double>(hold.seconds)) {
        // Small circles over the face, so that the beam keeps meeting rock; where it would leave the
        // planet (or reach a widget) the finger waits for the circle to come back, and where the beam has
        // burnt through, the finger moves on to fresh rock as a player's would.
        const float angle = static_cast<float>(Now() - began) * 3.0f;
        // The offset is zero at angle 0, so the circle starts exactly under the finger; half a
        // turn later it is two radii to the left. `centre` is thus the rightmost point of the
        // circle, not its middle. At 3 radians a second a turn takes about 2.1 seconds.
        const Vec2 next = centre + Vec2(std::cos(angle) - 1.0f, std::sin(angle)) * radius;
        if (BeamHitsPlanet(next) && !OverWidget(next)) {
            at = next;
        } else if (!BeamHitsPlanet(at)) {
            // The angle is not reset, so the circle around the new point carries on from its
            // present phase. If no fresh point is found, the finger stays where it is and the
            // search repeats next frame.
            if (const std::optional<Vec2> fresh = PointOnPlanet(true)) {
                centre = *fresh;
                at = *fresh;
            }
        }
        Move(at);
        co_await NextTick{};
    }
    // No path leaves the loop early, so every press is matched by this release.
    Release(at);
    co_await NextTick{};
}

AutoplayTask AutoplayDriver::Do(DragBeside drag) {
    co_await EnsureGameplay();
    const std::optional<Vec2> from = PointBeside();
    if (!from) {
        GiveUp("a drag beside the planet: no free point beside it");
        co_return;
    }
    const Vec2 screen = ScreenSize();
    // The end is kept 10 pixels inside the screen, which can shorten or bend the drag: on a screen
    // 1,080 wide, an end at 1,300 becomes 1,070.
    const Vec2 to = glm::clamp(*from + RandomDirection() * drag.pixels, Vec2(10.0f), screen - Vec2(10.0f));
    co_await Drag(*from, to, 20);
}

AutoplayTask AutoplayDriver::Do(DragOnPlanet drag) {
    co_await EnsureGameplay();
    const std::optional<Vec2> from = PointOnPlanet();
    if (!from) {
        GiveUp("a drag on the planet: no point of the planet is in reach");
        co_return;
    }
    const Vec2 screen = ScreenSize();
    const Vec2 to = glm::clamp(*from + RandomDirection() * drag.pixels, Vec2(10.0f), screen - Vec2(10.0f));
    co_await Drag(*from, to, 20);
    // Clears whatever came up during the drag before the intent ends.
    co_await Settle();
}

// --- gameplay: lists, reset, settings -------------------------------------------------------------------

bool AutoplayDriver::ListShown(bool planets) const {
    const UIGameplay* screen = GameplayScreen();
    return screen != nullptr && (planets ? screen->isShowChangePlanet : screen->isShowChangeBackground);
}

AutoplayTask AutoplayDriver::OpenList(bool planets, bool& opened) {
    // After a tap, `opened` means only that the button was pressed. The panel may still be moving
    // in, so callers go on to wait for its widgets.
    opened = ListShown(planets);
    if (!opened) {
        co_await TapWidget(planets ? "bt_change_planet" : "bt_change_background", opened);
    }
}

AutoplayTask AutoplayDriver::PickFromList(bool planets, std::string entry, bool& tapped) {
    tapped = false;
    const std::string panel = planets ? "containPlanet" : "containBackground";
    const std::string path = panel + "/" + entry;
    const std::string view = panel + "/scroll";
    bool opened = false;
    co_await OpenList(planets, opened);
    if (!opened) {
        co_return;
    }
    // Each pass tries the entry first and scrolls only if it stays out of reach for 0.6 seconds. A
    // pass spent on a panel that is not in place yet uses up one of the ten.
    for (int drag = 0; drag < 10; ++drag) {
        std::optional<Vec2> at;
        co_await WaitTappable(path, 0.6, at);
        if (at) {
            co_await Tap(*at);
            tapped = true;
            co_return;
        }
        // Out of reach: drag the list so that the entry comes toward the middle of the view.
        const std::optional<UiRectF> viewRect = ScreenRectOf(view);
        const std::optional<UiRectF> entryRect = ScreenRectOf(path);
        if (!viewRect || !entryRect) {
            continue;  // the panel is still coming in
        }
        const float off = entryRect->Center().x - viewRect->Center().x;
        // The list follows the finger, so the drag is opposite to the entry's offset, capped at 70
        // % of the view. With a view 1,000 wide centred at 540 and the entry at 1,400, the offset
        // of 860 becomes a drag of -700, from 890 to 190; both ends stay inside the view.
        const float pixels = std::clamp(-off, -viewRect->Width() * 0.7f, viewRect->Width() * 0.7f);
        const Vec2 from(viewRect->Center().x - pixels * 0.5f, viewRect->Center().y);
        co_await Drag(from, from + Vec2(pixels, 0.0f), 12);
    }
    GiveUp("scrolling to " + path);
}

AutoplayTask AutoplayDriver::Do(PickPlanet pick) {
    co_await EnsureGameplay();
    const std::string entry = "bt_planet_" + std::to_string(pick.entry);
    bool tapped = false;
    co_await PickFromList(true, entry, tapped);
    // Only a locked entry brings a video or a popup, so a free one skips that wait.
    if (tapped && PlanetLocked(pick.entry)) {
        co_await AnswerVideoOrPopup(kAnswerSeconds);
    }
    co_await WaitFrames(2);
}

AutoplayTask AutoplayDriver::Do(PickSky pick) {
    co_await EnsureGameplay();
    const std::string entry = "bt_background_" + std::to_string(pick.entry);
    bool tapped = false;
    co_await PickFromList(false, entry, tapped);
    co_await WaitFrames(2);
}

AutoplayTask AutoplayDriver::Do(BrowseList browse) {
    co_await EnsureGameplay();
    const std::string panel = browse.planets ? "containPlanet" : "containBackground";
    const std::string view = panel + "/scroll";
    const std::string hide = panel + "/bt_hide";
    bool opened = false;
    co_await OpenList(browse.planets, opened);
    if (!opened) {
        co_return;
    }
    std::optional<Vec2> at;
    co_await WaitTappable(view, kAnswerSeconds, at);
    // The two drags cancel out, 400 pixels left and then 400 right. If the view never takes a tap
    // they are left out, but the hide button is still tried so that the list does not stay open.
    if (at) {
        co_await Drag(*at + Vec2(200.0f, 0.0f), *at - Vec2(200.0f, 0.0f), 12);
        co_await WaitFrames(20);
        co_await Drag(*at - Vec2(200.0f, 0.0f), *at + Vec2(200.0f, 0.0f), 12);
    }
    bool closed = false;
    co_await TapWidget(hide, closed);
    co_await WaitFrames(2);
}

AutoplayTask AutoplayDriver::Do(Reset) {
    co_await EnsureGameplay();
    bool tapped = false;
    co_await TapWidget("bt_reset", tapped);
    co_await WaitFrames(2);
}

AutoplayTask AutoplayDriver::Do(Quiet) {
    // What the state dump lists as out: a player watches the last explosions fade.
    const double until = Now() + 10.0;
    // Works on whatever screen is up, since it only reads the world. After ten seconds it ends
    // even if something is still out.
    while (Now() < until && !WeaponsDump::Capture(engine_.world).empty()) {
        co_await WaitFrames(6);
    }
}

AutoplayTask AutoplayDriver::Do(Settings settings) {
    co_await EnsureGameplay();
    bool opened = false;
    co_await TapWidget("bt_setting", opened);
    if (!opened) {
        co_return;
    }
    bool tapped = false;
    for (int i = 0; i < settings.soundToggles; ++i) {
        co_await TapWidget("PopupSettting/bt_sound", tapped);
    }
    for (int i = 0; i < settings.vibratorToggles; ++i) {
        co_await TapWidget("PopupSettting/bt_vibrator", tapped);
    }
    // Leaving for home takes the popup's home button instead of its close button. If that tap
    // fails the popup stays open, and the Settle of the next Run closes it.
    if (settings.home) {
        co_await TapWidget("PopupSettting/bt_home", tapped);
        if (tapped) {
            co_await WaitForHome();
        }
        co_return;
    }
    co_await ClosePopup("PopupSettting/bt_close", PopupName::PopupSettting);
}

}  // namespace wb
