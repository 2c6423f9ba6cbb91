/*
 * Turns one pointer, the mouse or the first finger, into either a turn of the camera rig or a use
 * of the selected weapon. A routine samples the pointer once a frame; on a press, a ray test
 * against the planet picks the mode: a miss turns the rig, a hit uses the weapon. The choice is
 * kept in isRotatePlanet and isUsingWeapon, which a press never leaves both set, and release
 * clears them. The hold steps rely on the start position, angles and flags that the press stored.
 */
#include <algorithm>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/core/LayermaskMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/weapons/LaserController.h"

namespace wb {

namespace {

// A screen point becomes a world point this far in front of the camera.
constexpr float kAimDepth = 20.0f;
constexpr float kAimRayLength = 350.0f;
// Degrees of rig turn per pixel of drag.
constexpr float kDragDegreesPerPixel = 0.05f;
constexpr float kPitchLimit = 90.0f;
// The beam aims a little above the finger, so the finger does not hide the burn.
constexpr float kLaserAimLift = 3.5f;

}  // namespace

PlanetMgr::PrimaryPointer PlanetMgr::ReadPrimaryPointer() const {
    const InputState& input = Engine::Get().input;
    PrimaryPointer pointer{input.GetMouseButtonDown(0), input.GetMouseButton(0), input.GetMouseButtonUp(0),
                           input.MousePosition()};
    // On phones the first finger is the primary button.
    if (currentPlatform != PlatformId::Desktop && input.TouchCount() > 0) {
        const Touch& first = input.GetTouch(0);
        const bool ended = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
        // Touch state is added to the mouse state, not put in its place. A cancelled touch counts
        // as a release, so a lit beam still goes out when the system takes the finger away.
        pointer.down = pointer.down || first.phase == TouchPhase::Began;
        pointer.held = pointer.held || !ended;
        pointer.up = pointer.up || ended;
        pointer.position = first.position;
    }
    return pointer;
}

// True means the press may act, that is, the pointer is not over a widget; PressWeapon relies on
// this sense.
bool PlanetMgr::isClickOverUI() const {
    const InputState& input = Engine::Get().input;
    const bool mousePath = currentPlatform == PlatformId::Desktop;
    if (input.TouchCount() == 1) {
        if (mousePath) {
            return !EventSystem::IsPointerOverWidget();
        }
        return !EventSystem::IsPointerOverWidget(input.GetTouch(0).fingerId);
    }
    // No touch or several: only the desktop's mouse may act; a second finger cancels on a phone.
    return mousePath && !EventSystem::IsPointerOverWidget();
}

std::optional<RaycastHit> PlanetMgr::CastAim(Vec2 pointer, float lift, uint32_t mask) const {
    const Camera& camera = *maincam;
    const Vec3 aim = camera.ScreenToWorldPoint(Vec3(pointer, kAimDepth));
    const Vec3 origin = camera.GetNode().Position();
    Vec3 direction = aim - origin;
    if (lift != 0.0f) {
        // The lift is added before normalising, so it is weighed against the aim depth: with the
        // rig's up at right angles to a central ray, 3.5 up against 20 forward tilts the ray by
        // about 10 degrees.
        direction += SafeNormalize(trContainCam->Up()) * lift;
    }
    return Raycast(origin, SafeNormalize(direction), kAimRayLength, mask);
}

void PlanetMgr::PressWeapon(const PrimaryPointer& pointer) {
    const LayermaskMgr& masks = *GameMgr::instance->layermaskMgr;
    const bool acts = isClickOverUI();
    const auto hit = CastAim(pointer.position, 0.0f, masks.maskCorePlanet);
    if (!hit) {
        isRotatePlanet = true;
    } else {
        if (acts) {
            LaunchSelected(hit->point);
        }
        // A press on the planet never turns the rig.
        isRotatePlanet = false;
    }
    // The start position and both angles are stored on each press because DragRig measures the
    // whole drag from them, not from the previous frame.
    startMarkInputPos = Vec3(pointer.position, 0.0f);
    const float pitch = Repeat360(trContainCam->Child(0)->LocalEulerAngles().x);
    // Brings the pitch back to a signed angle: 350 becomes -10. Left at 350, the clamp in DragRig
    // would throw the view to 90 at the first drag.
    currentAngleX = pitch < 270.0f ? pitch : pitch - 360.0f;
    currentAngleY = Repeat360(trContainCam->LocalEulerAngles().y);
    isUsingWeapon = !isRotatePlanet;
    // A press that may not act clears both modes, so holding on after it neither turns the rig nor
    // fires.
    if (!acts) {
        isRotatePlanet = false;
        isUsingWeapon = false;
    }
}

void PlanetMgr::LaunchSelected(Vec3 hitPoint) {
    // None and Laser leave before the delay lookup; the spawn delay and its time mark serve
    // launched weapons only.
    switch (weaponSelected) {
        case WeaponType::None:
            return;
        case WeaponType::Laser:
            // The beam itself starts in this frame's laser step.
            if (LaserController* laser = laserWeapon.Get()) {
                laser->GetNode().SetPosition(trPointSpawnWeapon->Position());
            }
            return;
        default:
            break;
    }
    const auto index = static_cast<size_t>(weaponSelected);
    const float now = static_cast<float>(Engine::Get().time.time);
    const float delay = GameMgr::instance->generalVariables->TimeDelaySpawnWeapon.at(weaponSelected);
    // Strictly more than the delay: a press exactly at the delay is refused.
    if (now - last_mark_spawns[index] > delay) {
        last_mark_spawns[index] = now;
        WeaponLaunch::Launch(weaponSelected, {hitPoint, trPointSpawnWeapon->Position()});
    }
}

void PlanetMgr::DragRig(const PrimaryPointer& pointer) {
    // A drag of 200 pixels to the right gives 10 degrees, added to the yaw held at the press. Yaw
    // goes on the rig and pitch on its first child, which keeps the two turns independent.
    deltaMousePos = (pointer.position - Vec2(startMarkInputPos)) * kDragDegreesPerPixel;
    trContainCam->localRotation = Euler(0.0f, currentAngleY + deltaMousePos.x, 0.0f);
    trContainCam->Child(0)->localRotation =
        Euler(std::clamp(currentAngleX - deltaMousePos.y, -kPitchLimit, kPitchLimit), 0.0f, 0.0f);
}

void PlanetMgr::HoldLaser(const PrimaryPointer& pointer) {
    LaserController* laser = laserWeapon.Get();
    if (laser == nullptr) {
        return;
    }
    Node& beam = laser->GetNode();
    const auto hit =
        CastAim(pointer.position, kLaserAimLift, GameMgr::instance->layermaskMgr->maskCoreShieldMix);
    // Off target the beam is only hidden. isUsingWeapon stays set, so the beam returns as soon as
    // the held pointer finds a target again.
    if (!hit) {
        if (beam.ActiveSelf()) {
            beam.SetActive(false);
        }
        return;
    }
    if (!beam.ActiveSelf()) {
        beam.SetActive(true);
    }
    laser->SetLaserToPos(hit->point, 0.0f);
    LaserDestroy();
}

Routine PlanetMgr::ieCheckUsingWeapon() {
    while (true) {
        const PrimaryPointer pointer = ReadPrimaryPointer();
        if (pointer.down) {
            PressWeapon(pointer);
        }
        if (isRotatePlanet && pointer.held) {
            DragRig(pointer);
        }
        if (isUsingWeapon && pointer.held && weaponSelected == WeaponType::Laser) {
            HoldLaser(pointer);
        }
        // Release is handled last, so a press and release read in the same frame still launch, and
        // a beam lit in this pass is put out again.
        if (pointer.up) {
            if (weaponSelected == WeaponType::Laser) {
                if (LaserController* laser = laserWeapon.Get()) {
                    laser->GetNode().SetActive(false);
                }
            }
            isRotatePlanet = false;
            isUsingWeapon = false;
        }
        co_await NextFrame{};
    }
}

}  // namespace wb
