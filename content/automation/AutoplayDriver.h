#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "content/automation/AutoplayPlanner.h"
#include "content/automation/AutoplayTask.h"
#include "content/automation/Script.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/PopupMgr.h"

namespace wb {

class Engine;
class Node;

/// Carries out the planner's intents on the real screens with pointer input only: it finds widgets by node
/// name, presses where a tap reaches them (nothing in front, the layout at rest), drags and holds at pixel
/// positions on the planet and beside it, and deals with what the game puts in the way: a full-screen
/// advertisement is closed with its close control once its countdown ends, the video-not-available popup
/// with its OK, the change-weapon popup as the intent says.
///
/// Input goes through `schedule` into the frame after the one just run. On a phone platform the pointer is
/// the first finger, elsewhere the mouse. Waits count real time, so that a paused game (the settings popup)
/// does not hold them up; a wait that runs out gives the step up with a warning and the run goes on.
///
/// The intents live in AutoplayDriver.cpp; the pointer, the widgets and the points on the planet in
/// AutoplayPointer.cpp.
class AutoplayDriver {
  public:
    AutoplayDriver(Engine& engine, InputScheduler schedule, bool touch, uint32_t seed);

    /// Carries out one intent, first closing whatever stands in the way.
    AutoplayTask Run(autoplay::Intent intent);
    /// Waits until the home screen takes presses.
    AutoplayTask WaitForHome();
    /// Steps given up because the screens did not answer in time.
    int GivenUp() const { return givenUp_; }

  private:
    enum class Screen { Loading, Home, Gameplay };

    // --- the intents (AutoplayDriver.cpp) ---
    AutoplayTask Do(autoplay::Swipe swipe);
    AutoplayTask Do(autoplay::Arrow arrow);
    AutoplayTask Do(autoplay::Play play);
    AutoplayTask Do(autoplay::PickWeapon pick);
    AutoplayTask Do(autoplay::Launch launch);
    AutoplayTask Do(autoplay::HoldLaser hold);
    AutoplayTask Do(autoplay::DragBeside drag);
    AutoplayTask Do(autoplay::DragOnPlanet drag);
    AutoplayTask Do(autoplay::PickPlanet pick);
    AutoplayTask Do(autoplay::PickSky pick);
    AutoplayTask Do(autoplay::BrowseList browse);
    AutoplayTask Do(autoplay::Reset reset);
    AutoplayTask Do(autoplay::Quiet quiet);
    AutoplayTask Do(autoplay::Settings settings);

    /// Closes what no intent asked for: a full-screen advertisement, a leftover popup.
    AutoplayTask Settle();
    AutoplayTask EnsureHome();
    AutoplayTask EnsureGameplay();
    /// The carousel turned until `planet` is in the centre.
    AutoplayTask TurnCarouselTo(int planet, bool bySwipe);
    /// PLAY until gameplay starts, through a video or past the video-not-available popup.
    AutoplayTask PressPlay(bool& entered);
    bool ListShown(bool planets) const;
    /// Opens the planet list (or the sky list) with its button unless it is open.
    AutoplayTask OpenList(bool planets, bool& opened);
    /// Opens the list and taps the entry, scrolling the list until a tap reaches it.
    AutoplayTask PickFromList(bool planets, std::string entry, bool& tapped);
    /// What a tap on a locked entry brings: the video watched to its end, or the popup closed.
    AutoplayTask AnswerVideoOrPopup(double waitSeconds);
    /// Closes the popup with that button and waits until it has gone.
    AutoplayTask ClosePopup(std::string_view button, PopupName popup);

    // --- the pointer and the widgets (AutoplayPointer.cpp) ---
    void Press(Vec2 pixel);
    void Move(Vec2 pixel);
    void Release(Vec2 pixel);
    AutoplayTask Tap(Vec2 pixel);
    /// Press at `from`, move to `to` over `frames` frames, release there.
    AutoplayTask Drag(Vec2 from, Vec2 to, int frames);
    AutoplayTask WaitFrames(int frames);
    AutoplayTask WaitSeconds(double seconds);
    /// Waits (up to `timeoutSeconds`) until a tap reaches the widget at `path` ("bt_play",
    /// "PopupSettting/bt_close") and its place on screen has not moved since the frame before.
    AutoplayTask WaitTappable(std::string_view path, double timeoutSeconds, std::optional<Vec2>& at);
    /// WaitTappable, then a tap at the widget's centre; `tapped` tells whether it came to that.
    AutoplayTask TapWidget(std::string_view path, bool& tapped, double timeoutSeconds = 8.0);
    AutoplayTask CloseAd();
    /// The centre of the widget when a press there reaches it (or a child of it) and it takes taps.
    std::optional<Vec2> TapPoint(std::string_view path) const;
    std::optional<UiRectF> ScreenRectOf(std::string_view path) const;
    /// A point where a press lands on the planet and on no widget (and where the laser's beam, which aims
    /// a little higher, meets the planet too), or nothing after a few tries.
    std::optional<Vec2> PointOnPlanet(bool forTheBeam = false);
    /// A point beside the planet, on no widget and on the screen.
    std::optional<Vec2> PointBeside();
    /// The planet's centre and radius on screen, in pixels.
    std::pair<Vec2, float> PlanetOnScreen() const;
    bool HitsPlanet(Vec2 pixel) const;
    bool BeamHitsPlanet(Vec2 pixel) const;
    bool OverWidget(Vec2 pixel) const;
    Vec2 ScreenSize() const;
    Vec2 RandomDirection();

    // --- what the screens show ---
    Screen Current() const;
    bool Shown(PopupName popup) const;
    bool AdShowing() const;
    double Now() const;
    void GiveUp(std::string_view what);

    Engine& engine_;
    InputScheduler schedule_;
    bool touch_ = false;
    std::mt19937 random_;
    int givenUp_ = 0;
};

}  // namespace wb
