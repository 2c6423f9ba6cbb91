/*
 * Runs the home carousel and moves the planet between home and gameplay. BackToHome and
 * EnterGameplay each stop both input loops before starting their own, so the two never compete for
 * the pointer. At home, ieCheckSlidePlanet drags three neighbouring surfaces with the finger, and
 * on release either snaps them back or hands over to SlidePlanet, which finishes the move and
 * changes currentPlanet. isSlidingPlanet is shared between them and keeps a new press from
 * starting while that move runs. SwitchPlanet prepares the chosen surface and hull material, then
 * resets the body.
 */
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/core/MaterialMgr.h"
#include "game/core/UIMgr.h"
#include "game/planet/PlanetMgr.h"
#include "packages/voxel/VoxelComponents.h"

// The home screen follows the carousel once it exists; until then a slide tells nobody.
#if __has_include("game/ui/UIHome.h")
#include "game/ui/UIHome.h"
#define WB_HAS_UI_HOME 1
#else
#define WB_HAS_UI_HOME 0
#endif

namespace wb {

namespace {

const Vec3 kCameraHome{0.0f, -2.5f, -40.9f};
// Same depth as the home view, but 1.5 units lower.
const Vec3 kCameraGameplay{0.0f, -4.0f, -40.9f};
constexpr float kHomePitch = 15.0f;
// Each home spin adds these Euler angles in the surface's local axes, at this many degrees per second.
const Vec3 kSpin{-90.0f, 0.0f, -360.0f};
constexpr float kSpinSpeed = 2.0f;
// 1,500 pixels of horizontal travel move the planets by one whole slot.
constexpr float kSwipePixelsPerSlot = 1500.0f;
// As a share of a slot: 0.23 * 1500 = 345 pixels, the shortest swipe that changes the planet.
constexpr float kSwipeThreshold = 0.23f;
constexpr float kSlideSeconds = 0.25f;
constexpr float kSnapBackSeconds = 0.25f;

// Forward means "next" to the home screen, even though SlidePlanet goes to the lower index.
// Without a game manager, a UI manager or a registered home screen the slide goes unreported.
void TellHomeScreen(bool isSlideForward) {
#if WB_HAS_UI_HOME
    GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->uiMgr || game->uiMgr->uiHome == nullptr) {
        return;
    }
    if (isSlideForward) {
        game->uiMgr->uiHome->OnNextPlanetEvent();
    } else {
        game->uiMgr->uiHome->OnPrevPlanetEvent();
    }
#else
    (void)isSlideForward;
#endif
}

}  // namespace

// The configured count wins when it is positive, otherwise every surface counts. It must not
// exceed the number of surfaces, since the wrap-around passes max - 1 to Surface, which rejects an
// index that has no child.
int PlanetMgr::MaxPlanet() const {
    GameMgr* game = GameMgr::instance;
    if (game != nullptr && game->gameDataMgr && game->gameDataMgr->maxPlanet > 0) {
        return game->gameDataMgr->maxPlanet;
    }
    return trContainSurface->ChildCount();
}

void PlanetMgr::StopLoops() {
    if (routineCheckUsingWeapon) {
        StopRoutine(routineCheckUsingWeapon);
    }
    if (routineCheckSlidePlanet) {
        StopRoutine(routineCheckSlidePlanet);
    }
}

void PlanetMgr::BackToHome() {
    maincam->GetNode().localPosition = kCameraHome;
    // Home shows only the painted surfaces with the fake core; EnterGameplay reverses both
    // switches.
    targetVoxelGenerator->GetNode().SetActive(false);

    StopLoops();
    routineCheckSlidePlanet = StartRoutine(ieCheckSlidePlanet());

    trContainCam->localRotation = kIdentity;
    trContainCam->Child(0)->localRotation = Euler(kHomePitch, 0.0f, 0.0f);

    const int count = trContainSurface->ChildCount();
    // Every surface gets a spin, hidden ones included, so a neighbour is already turning when a
    // swipe reveals it.
    for (int i = 0; i < count; ++i) {
        Node& surface = Surface(i);
        surface.SetActive(i == static_cast<int>(currentPlanet));
        // A spin already running would add to the new one: every spin starts again from the rest rotation.
        tween::Kill(surface);
        surface.localRotation = Euler(def_Euler_Surface);
        tween::RotateLocal(surface, kSpin, kSpinSpeed, RotateMode::LocalAxisAdd)
            .SetSpeedBased()
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
    }
    // Only the chosen planet is placed here. The others get their slots at the next press or
    // slide.
    Node& current = Surface(static_cast<int>(currentPlanet));
    current.SetPosition(posCenter);
    current.localScale = scalePlanetCenter;

    go_core_fake->SetActive(true);
    // Any surface can come into view in the carousel, so all of them lose their craters, not just
    // the one that was played.
    for (int i = 0; i < count; ++i) {
        ClearSurfacePaint(Surface(i));
    }
    RaiseSwitchPlanet();
}

void PlanetMgr::EnterGameplay() {
    maincam->GetNode().localPosition = kCameraGameplay;

    StopLoops();
    routineCheckUsingWeapon = StartRoutine(ieCheckUsingWeapon());

    targetVoxelGenerator->GetNode().SetActive(true);
    // Regenerates the volume and clears the current surface's paint, so each entry into gameplay
    // starts on a whole planet.
    SwitchPlanet(static_cast<int>(currentPlanet));

    Node& current = Surface(static_cast<int>(currentPlanet));
    tween::Kill(current);
    current.SetPosition(posCenter);
    current.localScale = scalePlanetCenter;

    go_core_fake->SetActive(false);
    // SwitchPlanet stops the spin of the chosen surface only, while BackToHome started an endless
    // one on each. Here all stop and return to the rest rotation.
    for (int i = 0; i < trContainSurface->ChildCount(); ++i) {
        Node& surface = Surface(i);
        tween::Kill(surface);
        surface.localRotation = Euler(def_Euler_Surface);
    }
}

// `_index` must name an existing surface. The material lookup merely logs a bad index, but
// ResetPlanet requires the surface to exist.
void PlanetMgr::SwitchPlanet(int _index) {
    for (int i = 0; i < trContainSurface->ChildCount(); ++i) {
        Node& surface = Surface(i);
        if (i == _index) {
            surface.SetActive(true);
            tween::Kill(surface);
            surface.localRotation = Euler(def_Euler_Surface);
            surface.localScale = scalePlanetCenter;
            surface.localPosition = posCenter;
        } else if (surface.ActiveSelf()) {
            surface.SetActive(false);
        }
    }

    const MaterialMgr* materials = GameMgr::instance != nullptr ? GameMgr::instance->materialMgr : nullptr;
    if (materials != nullptr && _index >= 0 &&
        _index < static_cast<int>(materials->mat_surface_planet.size())) {
        // mat_surface_planet must follow the same order as the children of trContainSurface, since
        // one index picks from both.
        marchingCubes_Multi->settings.material = materials->mat_surface_planet[static_cast<size_t>(_index)];
    } else {
        Log::Error("no hull material for planet " + std::to_string(_index) +
                   " in \"Manager/MaterialPrefab\"'s mat_surface_planet: the hull keeps its material");
    }

    ResetPlanet(_index);
    // Assigned after ResetPlanet, so a handler that runs during its onSwitchPlanet raise still
    // reads the previous value.
    currentPlanet = static_cast<PlanetType>(_index);
}

void PlanetMgr::SlidePlanet(bool isSlideForward, bool iskeepCurrentPos) {
    SlidePlanet(static_cast<int>(currentPlanet), isSlideForward, iskeepCurrentPos);
    // Comes after the slide has set currentPlanet, so the home screen's handlers see the new
    // planet. The overload with an explicit index does not notify the screen.
    TellHomeScreen(isSlideForward);
}

// Starts the tweens and returns at once. With `_iskeepcurrentPos` the surfaces are not put at
// their starting slots or scales first, so a released swipe continues from where it is instead of
// jumping.
void PlanetMgr::SlidePlanet(int _currentPlanet, bool isSlideForward, bool _iskeepcurrentPos) {
    isSlidingPlanet = true;
    const int max = MaxPlanet();
    const int c = _currentPlanet;
    Node& target = Surface(c);
    // Forward brings the lower index in from the left; backward the higher one from the right.
    const int next = isSlideForward ? (c <= 0 ? max - 1 : c - 1) : (c >= max - 1 ? 0 : c + 1);
    Node& neighbour = Surface(next);
    const Vec3 neighbourFrom = isSlideForward ? posLeft : posRight;
    const Vec3 targetTo = isSlideForward ? posRight : posLeft;

    if (!_iskeepcurrentPos) {
        neighbour.localPosition = neighbourFrom;
        target.localPosition = posCenter;
    }
    tween::MoveLocal(neighbour, posCenter, kSlideSeconds).SetEase(Ease::OutSine);
    tween::MoveLocal(target, targetTo, kSlideSeconds).SetEase(Ease::OutSine);
    // Changes as the slide starts, not when it ends, so a switch to gameplay in mid-slide already
    // takes the incoming planet.
    currentPlanet = static_cast<PlanetType>(next);

    if (!_iskeepcurrentPos) {
        neighbour.localScale = scalePlanetLeftRight;
        target.localScale = scalePlanetCenter;
    }
    tween::Scale(neighbour, scalePlanetCenter, kSlideSeconds).SetEase(Ease::OutSine);
    // All four tweens last equally long, so the end of this one stands for the whole slide and
    // lets presses through again.
    tween::Scale(target, scalePlanetLeftRight, kSlideSeconds).SetEase(Ease::OutSine).OnComplete([this] {
        isSlidingPlanet = false;
    });

    // Only the incoming and outgoing planets stay visible. The neighbour on the other side, shown
    // during a drag, is hidden.
    for (int i = 0; i < trContainSurface->ChildCount(); ++i) {
        Surface(i).SetActive(i == next || i == c);
    }
}

// One pass per frame: a press picks and places three surfaces, holding drags them, and a release
// settles them. The locals live across frames in the coroutine, and `swiping` ties the later
// phases to an accepted press.
Routine PlanetMgr::ieCheckSlidePlanet() {
    Vec3 pressPosition{0.0f};
    bool swiping = false;
    float deltaX = 0.0f;
    NodeRef left;
    NodeRef centre;
    NodeRef right;
    while (true) {
        const PrimaryPointer pointer = ReadPrimaryPointer();
        // Despite its name, isClickOverUI returns true when the press may act on the world, so a
        // press on a widget starts no swipe.
        if (pointer.down && isClickOverUI() && !isSlidingPlanet) {
            pressPosition = Vec3(pointer.position, 0.0f);
            swiping = true;
            deltaX = 0.0f;
            const int max = MaxPlanet();
            const int current = static_cast<int>(currentPlanet);
            centre = Surface(current);
            // Picks the neighbours with wrap-around. With four planets, 0 has 3 on its left and 1
            // on its right, and 3 has 2 and 0. At least two planets are needed: with one, the left
            // index would be -1, which Surface rejects.
            if (current < max - 1) {
                left = Surface(current <= 0 ? max - 1 : current - 1);
                right = Surface(current + 1);
            } else {
                left = Surface(current - 1);
                right = Surface(0);
            }
            // Earlier slides may have left the surfaces elsewhere, so each returns to its slot
            // before dragging. These are world positions while SlidePlanet tweens local ones, so
            // the two match only while trContainSurface sits at the origin without rotation or
            // scale.
            left->SetPosition(posLeft);
            left->localScale = scalePlanetLeftRight;
            right->SetPosition(posRight);
            right->localScale = scalePlanetLeftRight;
            centre->SetPosition(posCenter);
            centre->localScale = scalePlanetCenter;
            for (int i = 0; i < trContainSurface->ChildCount(); ++i) {
                Node& surface = Surface(i);
                surface.SetActive(&surface == centre.Get() || &surface == left.Get() ||
                                  &surface == right.Get());
            }
        }
        if (swiping && pointer.held && centre && left && right) {
            // Measured from the press point, not from the last frame. 450 pixels to the right give
            // 0.3: the centre planet moves to x = -0.15 + 0.3 * 30.15 = 8.895 and shrinks to
            // 4.457, while the left one comes in to x = -21.045 and grows to 3.053.
            deltaX = (pointer.position.x - pressPosition.x) / kSwipePixelsPerSlot;
            if (deltaX > 0.0f) {
                const float t = std::clamp(deltaX, 0.0f, 1.0f);
                centre->localScale = Lerp(scalePlanetCenter, scalePlanetLeftRight, t);
                centre->SetPosition(Lerp(posCenter, posRight, t));
                left->localScale = Lerp(scalePlanetLeftRight, scalePlanetCenter, t);
                left->SetPosition(Lerp(posLeft, posCenter, t));
            } else {
                // The sign is flipped so that t runs from 0 to 1 for a leftward drag too. The
                // clamp holds the planets at their slots beyond 1500 pixels.
                const float t = std::clamp(-deltaX, 0.0f, 1.0f);
                centre->localScale = Lerp(scalePlanetCenter, scalePlanetLeftRight, t);
                centre->SetPosition(Lerp(posCenter, posLeft, t));
                right->localScale = Lerp(scalePlanetLeftRight, scalePlanetCenter, t);
                right->SetPosition(Lerp(posRight, posCenter, t));
            }
        }
        if (pointer.up && swiping) {
            // A drag of 300 pixels is 0.2 and snaps back with currentPlanet unchanged; 450 pixels
            // is 0.3 and changes the planet. The sign then gives the direction: rightward is
            // forward.
            if (std::abs(deltaX) < kSwipeThreshold) {
                if (centre && left && right) {
                    tween::Move(*centre, posCenter, kSnapBackSeconds).SetEase(Ease::Linear);
                    tween::Move(*left, posLeft, kSnapBackSeconds).SetEase(Ease::Linear);
                    tween::Move(*right, posRight, kSnapBackSeconds).SetEase(Ease::Linear);
                    tween::Scale(*centre, scalePlanetCenter, kSnapBackSeconds).SetEase(Ease::Linear);
                    tween::Scale(*left, scalePlanetLeftRight, kSnapBackSeconds).SetEase(Ease::Linear);
                    tween::Scale(*right, scalePlanetLeftRight, kSnapBackSeconds).SetEase(Ease::Linear);
                }
            } else {
                // Finishes the move from where the finger left the planets.
                SlidePlanet(deltaX > 0.0f, true);
            }
            swiping = false;
        }
        // The loop has no exit of its own and runs until StopLoops ends it. This is its one
        // suspension point, and without it the first pass would never give the frame back.
        co_await NextFrame{};
    }
}

}  // namespace wb
