/*
 * Queues the autoplay's pointer input and finds screen points where that input will land. Press,
 * Move and Release each schedule one event for the coming frame; Tap, Drag and the waits space
 * them out with NextTick. Widget steps lay the UI out, wait until a target is uncovered and at
 * rest, then tap it, closing any full-screen advertisement in the way. The planet searches draw
 * random points around its projected outline and keep one only when the UI raycast and the physics
 * rays agree. They read PlanetMgr::instance unchecked, so they need gameplay to exist.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/automation/AutoplayDriver.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameMgr.h"
#include "game/core/LayermaskMgr.h"
#include "game/planet/PlanetMgr.h"
#include "packages/ads/AdSdk.h"

namespace wb {

namespace {

// The game's own aim: a screen point becomes a world point this far in front of the camera, and the ray
// toward it reaches this far.
constexpr float kAimDepth = 20.0f;
constexpr float kAimRayLength = 350.0f;
// Added to an aim vector that is 20 long at the screen's centre: at right angles to it, 3.5 tilts
// the beam up by about 10 degrees.
constexpr float kLaserAimLift = 3.5f;
// About the planet's radius in world units: its outline on screen is found from it, then every point is
// checked with the game's own ray.
constexpr float kPlanetRadiusWorld = 6.5f;
// A widget whose centre moved less than this since the frame before is at rest.
constexpr float kRestPixels = 0.5f;
// Bounds both point searches, which run within one frame; one try can cost a UI raycast and three
// physics rays.
constexpr int kPointTries = 40;

// A null `node` gives false, so a raycast that found no widget counts as a miss.
bool IsSelfOrBelow(const Node* node, const Node* ancestor) {
    for (; node != nullptr; node = node->Parent()) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

AutoplayDriver::AutoplayDriver(Engine& engine, InputScheduler schedule, bool touch, uint32_t seed)
    : engine_(engine), schedule_(std::move(schedule)), touch_(touch), random_(seed) {}

// --- the pointer ------------------------------------------------------------------------------------

void AutoplayDriver::Press(Vec2 pixel) {
    // Copied so that the lambda, which runs later, holds values and not the driver.
    const bool touch = touch_;
    schedule_(engine_.time.frameCount + 1, [touch, pixel](InputState& in) {
        if (touch) {
            in.TouchEvent(0, TouchPhase::Began, pixel);
        } else {
            // The pointer is moved first, so that the button goes down at `pixel` and not where
            // the pointer last was.
            in.PointerMove(pixel);
            in.PointerDown(0, pixel);
        }
    });
}

void AutoplayDriver::Move(Vec2 pixel) {
    const bool touch = touch_;
    schedule_(engine_.time.frameCount + 1, [touch, pixel](InputState& in) {
        if (touch) {
            in.TouchEvent(0, TouchPhase::Moved, pixel);
        } else {
            in.PointerMove(pixel);
        }
    });
}

void AutoplayDriver::Release(Vec2 pixel) {
    const bool touch = touch_;
    schedule_(engine_.time.frameCount + 1, [touch, pixel](InputState& in) {
        if (touch) {
            in.TouchEvent(0, TouchPhase::Ended, pixel);
        } else {
            in.PointerUp(0, pixel);
        }
    });
}

// Called at frame 100, it presses in frame 101 and releases in 102. The last wait lets the release
// be played before the caller goes on.
AutoplayTask AutoplayDriver::Tap(Vec2 pixel) {
    Press(pixel);
    co_await NextTick{};
    Release(pixel);
    co_await NextTick{};
}

AutoplayTask AutoplayDriver::Drag(Vec2 from, Vec2 to, int frames) {
    Press(from);
    co_await NextTick{};
    // Starts at 1 because the press already stands at `from`: 4 frames move to 1/4, 1/2, 3/4 and
    // the whole way. With 0 frames nothing is divided and the release follows the press.
    for (int i = 1; i <= frames; ++i) {
        Move(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)));
        co_await NextTick{};
    }
    Release(to);
    co_await NextTick{};
}

AutoplayTask AutoplayDriver::WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await NextTick{};
    }
}

// Ends on the first frame at or past the deadline, so it can run over by a frame; zero or less
// returns at once.
AutoplayTask AutoplayDriver::WaitSeconds(double seconds) {
    const double until = Now() + seconds;
    while (Now() < until) {
        co_await NextTick{};
    }
}

double AutoplayDriver::Now() const {
    return engine_.time.realtimeSinceStartup;
}

Vec2 AutoplayDriver::ScreenSize() const {
    return engine_.GetPlatform().ScreenSize();
}

Vec2 AutoplayDriver::RandomDirection() {
    const float angle =
        std::uniform_real_distribution<float>(0.0f, 2.0f * std::numbers::pi_v<float>)(random_);
    return {std::cos(angle), std::sin(angle)};
}

// Only counts and logs; the calling step decides how to go on.
void AutoplayDriver::GiveUp(std::string_view what) {
    ++givenUp_;
    Log::Warning("autoplay: gave up " + std::string(what));
}

// --- widgets ----------------------------------------------------------------------------------------

std::optional<UiRectF> AutoplayDriver::ScreenRectOf(std::string_view path) const {
    // Unlike TapPoint, this ignores whether the widget is active, enabled or covered.
    const Node* node = FindTapTarget(engine_.world, path);
    if (node == nullptr) {
        return std::nullopt;
    }
    return node->GetComponent<UIRect>()->ScreenRect();
}

std::optional<Vec2> AutoplayDriver::TapPoint(std::string_view path) const {
    Node* node = FindTapTarget(engine_.world, path);
    if (node == nullptr || !node->ActiveInHierarchy()) {
        return std::nullopt;
    }
    // A target without a Button passes; one with a Button must be enabled and interactable.
    if (const Button* button = node->GetComponent<Button>();
        button != nullptr && (!button->settings.interactable || !button->Enabled())) {
        return std::nullopt;
    }
    const Vec2 centre = node->GetComponent<UIRect>()->ScreenRect().Center();
    // A hit on a child, such as a label, still counts as the widget, while anything else in front
    // of its centre rules it out.
    const Node* hit = EventSystem::Get().Raycast(centre);
    if (!IsSelfOrBelow(hit, node)) {
        return std::nullopt;
    }
    return centre;
}

// `path` and `at` are held across frames without being copied, so the caller must keep both alive
// until this step ends. `at` stays empty on a timeout.
AutoplayTask AutoplayDriver::WaitTappable(std::string_view path, double timeoutSeconds,
                                          std::optional<Vec2>& at) {
    at.reset();
    // CloseAd waits for its own button through this step; without the exception the two would call
    // each other endlessly.
    const bool inAd = path.starts_with("AdOverlay/");
    const double until = Now() + timeoutSeconds;
    std::optional<Vec2> before;
    while (Now() < until) {
        if (!inAd && AdShowing()) {
            // An interstitial that a change asked for half a second ago stands in front of everything.
            co_await CloseAd();
            before.reset();
        }
        EventSystem::Get().Layout();
        const std::optional<Vec2> now = TapPoint(path);
        // Needs two sightings in a row: centres at x = 100, 130 and 130.2 are accepted at the
        // third. A frame without a tap point empties `before` and starts the count again.
        if (now && before && glm::distance(*now, *before) < kRestPixels) {
            at = now;
            co_return;
        }
        before = now;
        co_await NextTick{};
    }
}

AutoplayTask AutoplayDriver::TapWidget(std::string_view path, bool& tapped, double timeoutSeconds) {
    tapped = false;
    std::optional<Vec2> at;
    co_await WaitTappable(path, timeoutSeconds, at);
    if (!at) {
        GiveUp("tapping " + std::string(path) + ": no tap reached it");
        co_return;
    }
    co_await Tap(*at);
    // True means the tap was sent, not that the widget reacted.
    tapped = true;
}

AutoplayTask AutoplayDriver::CloseAd() {
    // A rewarded video grants its reward when its countdown completes: the close control waits for it.
    const double until = Now() + 120.0;
    // The 120 seconds are checked only between waits, so a wait begun just before the limit may
    // still use its own 60.
    while (AdShowing() && Now() < until) {
        std::optional<Vec2> at;
        co_await WaitTappable("AdOverlay/bt_close", 60.0, at);
        if (at) {
            co_await Tap(*at);
        }
        co_await NextTick{};
    }
    if (AdShowing()) {
        GiveUp("closing a full-screen advertisement");
    }
}

bool AutoplayDriver::AdShowing() const {
    const AdSdk* sdk = AdSdk::Find();
    return sdk != nullptr && sdk->IsShowingFullscreenAd();
}

bool AutoplayDriver::OverWidget(Vec2 pixel) const {
    EventSystem::Get().Layout();
    return EventSystem::Get().Raycast(pixel) != nullptr;
}

// --- the planet on screen ---------------------------------------------------------------------------

std::pair<Vec2, float> AutoplayDriver::PlanetOnScreen() const {
    const PlanetMgr& planet = *PlanetMgr::instance;
    const Camera& camera = *planet.maincam;
    const Vec3 centre = planet.targetPlanet ? planet.targetPlanet->Position() : Vec3(0.0f);
    const Vec2 onScreen(camera.WorldToScreenPoint(centre));
    // A point one planet radius to the camera's right gives the radius in pixels: centre at x =
    // 540 and edge at x = 800 make 260.
    const Vec2 edge(camera.WorldToScreenPoint(centre + camera.GetNode().Right() * kPlanetRadiusWorld));
    return {onScreen, glm::distance(onScreen, edge)};
}

bool AutoplayDriver::HitsPlanet(Vec2 pixel) const {
    const PlanetMgr& planet = *PlanetMgr::instance;
    const Camera& camera = *planet.maincam;
    const Vec3 origin = camera.GetNode().Position();
    const Vec3 aim = camera.ScreenToWorldPoint(Vec3(pixel, kAimDepth));
    return Raycast(origin, SafeNormalize(aim - origin), kAimRayLength,
                   GameMgr::instance->layermaskMgr->maskCorePlanet)
        .has_value();
}

bool AutoplayDriver::BeamHitsPlanet(Vec2 pixel) const {
    // The beam aims a little above the finger, as the weapon input loop lifts it.
    const PlanetMgr& planet = *PlanetMgr::instance;
    const Camera& camera = *planet.maincam;
    const Vec3 origin = camera.GetNode().Position();
    const Vec3 aim = camera.ScreenToWorldPoint(Vec3(pixel, kAimDepth));
    // The lift is added before normalizing, while the vector still has its world length;
    // afterwards it would tilt the ray far more.
    const Vec3 direction = aim - origin + SafeNormalize(planet.trContainCam->Up()) * kLaserAimLift;
    return Raycast(origin, SafeNormalize(direction), kAimRayLength,
                   GameMgr::instance->layermaskMgr->maskCoreShieldMix)
        .has_value();
}

std::optional<Vec2> AutoplayDriver::PointOnPlanet(bool forTheBeam) {
    const auto [centre, radius] = PlanetOnScreen();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The square root spreads points evenly over the disc instead of crowding its centre: with a
    // radius of 200 pixels, a draw of 0.25 lands 85 pixels out.
    for (int i = 0; i < kPointTries; ++i) {
        // Mostly over the middle of the face, where the planet is thickest.
        const Vec2 p = centre + RandomDirection() * (radius * 0.85f * std::sqrt(unit(random_)));
        const Vec2 screen = ScreenSize();
        if (p.x < 0.0f || p.y < 0.0f || p.x >= screen.x || p.y >= screen.y) {
            continue;
        }
        // The beam aims higher than the finger: where it only grazes the planet's rim, its first burn
        // opens the way and it misses from then on, so the beam wants rock a little above its point too.
        const bool beamHolds =
            !forTheBeam || (BeamHitsPlanet(p) && BeamHitsPlanet(p + Vec2(0.0f, radius * 0.3f)));
        if (!OverWidget(p) && HitsPlanet(p) && beamHolds) {
            return p;
        }
    }
    return std::nullopt;
}

std::optional<Vec2> AutoplayDriver::PointBeside() {
    const auto [centre, radius] = PlanetOnScreen();
    std::uniform_real_distribution<float> reach(1.2f, 2.0f);
    const Vec2 screen = ScreenSize();
    for (int i = 0; i < kPointTries; ++i) {
        // For a radius of 200 pixels, this lies 240 to 400 pixels from the centre.
        const Vec2 p = centre + RandomDirection() * (radius * reach(random_));
        if (p.x < 20.0f || p.y < 20.0f || p.x >= screen.x - 20.0f || p.y >= screen.y - 20.0f) {
            continue;
        }
        // The ray is still asked, because the projected radius is only an estimate.
        if (!OverWidget(p) && !HitsPlanet(p)) {
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace wb
