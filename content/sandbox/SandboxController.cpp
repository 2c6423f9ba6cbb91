/*
 * Turns input into changes to the planet, the rocks and the camera. Update resolves the camera and
 * planet, handles key presses, then sorts the left mouse button into drag or click by distance
 * moved, and finishes with the laser. Clicks, laser and throws aim by casting a ray from the
 * pointer at the planet's body; beam and rocks then start from a shared muzzle point. Referenced
 * effect nodes are looked up on use, so a missing one is skipped while the rest goes on.
 */
#include "content/sandbox/SandboxController.h"

#include "content/sandbox/SandboxPlanet.h"
#include "content/sandbox/SandboxRock.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Profile.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/util/MySpawnParticle.h"

namespace wb::sandbox {
namespace {

constexpr float kDragThresholdPixels = 6.0f;
constexpr float kDegreesPerPixel = 0.25f;

// Returns null both for a reference without a node and for a node without the component, so
// callers need one check.
template <class T>
T* ComponentOn(const NodeRef& ref) {
    Node* node = ref.Get();
    return node != nullptr ? node->GetComponent<T>() : nullptr;
}

}  // namespace

void SandboxController::Start() {
    PlaceCamera();
}

// Orbits the world origin, not the planet node's position. Backing off along the rotated forward
// axis by the distance keeps the origin in the centre of the view.
void SandboxController::PlaceCamera() {
    Node& node = GetNode();
    const Quat rotation = Euler(settings.pitchDegrees, settings.yawDegrees, 0.0f);
    node.SetRotation(rotation);
    node.SetPosition(-(rotation * kForward) * settings.distance);
}

void SandboxController::Update() {
    Camera* camera = GetNode().GetComponent<Camera>();
    SandboxPlanet* body = ComponentOn<SandboxPlanet>(settings.planet);
    if (camera == nullptr || body == nullptr) {
        return;
    }
    const InputState& input = Input();
    // Reset comes before the throw, so with R and B pressed in the same frame the new rock
    // survives.
    if (input.GetKeyDown(Key::R)) {
        body->ResetPlanet();
        ClearRocks();
    }
    if (input.GetKeyDown(Key::B)) {
        ThrowRock(*camera, *body);
    }
    if (input.GetKeyDown(Key::F3)) {
        ToggleDebugDraw();
    }
    if (input.GetKeyDown(Key::P)) {
        Log::Info(ProfileReport());
    }
    if (input.GetKeyDown(Key::F11)) {
        Platform& platform = Engine::Get().GetPlatform();
        platform.SetFullscreen(!platform.IsFullscreen());
    }
    if (input.GetKeyDown(Key::Escape)) {
        Engine::Get().RequestQuit();
    }
    if (input.GetMouseButtonDown(0)) {
        pressPosition_ = input.MousePosition();
        dragging_ = false;
    }
    if (input.GetMouseButton(0) && !input.GetMouseButtonDown(0)) {
        const Vec2 delta = input.MousePosition() - pressPosition_;
        // Until the threshold is passed, the press position stays put, so slow movement adds up.
        // Once dragging, even a one pixel move turns the camera, by 0.25 degrees.
        if (dragging_ || glm::length(delta) > kDragThresholdPixels) {
            if (!dragging_) {
                dragging_ = true;
            }
            settings.yawDegrees += delta.x * kDegreesPerPixel;
            // Stopping short of 90 degrees keeps the camera from going over the pole, where the
            // view would flip.
            settings.pitchDegrees =
                glm::clamp(settings.pitchDegrees - delta.y * kDegreesPerPixel, -80.0f, 80.0f);
            // Makes the next delta relative to this frame; measured from the press, the same
            // movement would be added again every frame.
            pressPosition_ = input.MousePosition();
            PlaceCamera();
        }
    }
    if (input.GetMouseButtonUp(0) && !dragging_) {
        const Ray ray = camera->ScreenPointToRay(input.MousePosition());
        if (const auto hit = body->Raycast(ray, 200.0f)) {
            body->Crater(hit->point, settings.craterRadius);
            for (const NodeRef* ref : {&settings.fire, &settings.smoke}) {
                if (Node* effect = ref->Get()) {
                    effect->SetPosition(hit->point + hit->normal * 0.3f);
                    effect->SetRotation(LookRotation(hit->normal));
                    if (auto* particles = effect->GetComponent<ParticleSystem>()) {
                        particles->Emit(ref == &settings.fire ? 120 : 50);
                    }
                }
            }
            if (Node* emitter = settings.debris.Get()) {
                emitter->SetPosition(hit->point + hit->normal * 0.2f);
                emitter->SetRotation(LookRotation(hit->normal));
                if (auto* spawner = emitter->GetComponent<MySpawnParticle>()) {
                    spawner->Play(0.04f);
                }
            }
        }
    }
    // Cleared after the click test above, which needs to know whether this press became a drag.
    if (input.GetMouseButtonUp(0)) {
        dragging_ = false;
    }
    UpdateLaser(*camera, *body);
}

// The offsets follow the camera's own axes, so the muzzle swings round with the orbit. At the
// default distance of 41 it is sqrt(9² + 6² + 33²), about 34.7, from the origin, well outside a
// planet of radius 8.
Vec3 SandboxController::Muzzle(const Camera& camera) const {
    const Node& cameraNode = camera.GetNode();
    return cameraNode.Position() + cameraNode.Right() * 9.0f + cameraNode.Up() * 6.0f +
           cameraNode.Forward() * 8.0f;
}

void SandboxController::UpdateLaser(Camera& camera, SandboxPlanet& body) {
    auto* core = ComponentOn<LineRenderer>(settings.beamCore);
    auto* glow = ComponentOn<LineRenderer>(settings.beamGlow);
    auto* sparkSystem = ComponentOn<ParticleSystem>(settings.sparks);
    const bool firing = Input().GetKey(Key::Space);
    const Vec3 muzzle = Muzzle(camera);
    std::optional<PlanetHit> hit;
    if (firing) {
        hit = body.Raycast(camera.ScreenPointToRay(Input().MousePosition()), 200.0f);
    }
    if (hit) {
        // The beam burns the first rock on its way from the muzzle to the point under the pointer: a
        // crater's rim may stand in front of its floor.
        const Vec3 toTarget = hit->point - muzzle;
        const float reach = glm::length(toTarget);
        // The extra 0.5 lets the second ray reach the target surface despite rounding. If it still
        // misses, the pointer's hit stands.
        if (const auto first = body.Raycast(Ray{muzzle, toTarget / reach}, reach + 0.5f)) {
            hit = first;
        }
    }
    if (!hit) {
        for (LineRenderer* line : {core, glow}) {
            if (line != nullptr) {
                line->SetPositionCount(0);
            }
        }
        if (sparkSystem != nullptr && sparkSystem->isEmitting()) {
            sparkSystem->Stop();
        }
        return;
    }
    const Vec3 points[] = {muzzle, hit->point};
    for (LineRenderer* line : {core, glow}) {
        if (line != nullptr) {
            line->SetPositions(points);
        }
    }
    if (sparkSystem != nullptr) {
        sparkSystem->GetNode().SetPosition(hit->point + hit->normal * 0.1f);
        sparkSystem->GetNode().SetRotation(LookRotation(hit->normal));
        if (!sparkSystem->isEmitting()) {
            sparkSystem->Play();
        }
    }
    // Counts frames in which the beam hits and is not reset between shots. With 6, burns fall on
    // hit frames 6, 12, 18; the floor of 1 avoids a remainder by zero.
    if (++burnFrame_ % std::max(settings.burnEveryFrames, 1) == 0) {
        body.Burn(hit->point, settings.burnRadius);
    }
}

void SandboxController::ThrowRock(Camera& camera, SandboxPlanet& body) {
    if (!settings.rockPrefab) {
        return;
    }
    const Ray pointer = camera.ScreenPointToRay(Input().MousePosition());
    const Vec3 muzzle = Muzzle(camera);
    const auto target = body.Raycast(pointer, 200.0f);
    // With the pointer off the planet, the aim is a point on the pointer ray at the camera's orbit
    // distance, about as deep as the planet's centre.
    const Vec3 aim = target ? target->point : pointer.GetPoint(settings.distance);
    Node& rock = Instantiate(*settings.rockPrefab, muzzle, kIdentity);
    if (auto* pull = rock.GetComponent<SandboxRock>()) {
        pull->settings.planet = body.GetNode().Ref();
    }
    if (auto* rb = rock.GetComponent<Rigidbody>()) {
        rb->velocity = SafeNormalize(aim - muzzle) * settings.throwSpeed;
    }
    rocks_.push_back(rock.Ref());
    // References to rocks already gone are dropped first, so they do not count toward the limit.
    // With maxRocks at 12, the thirteenth rock destroys the first; the floor of 1 spares the one
    // just thrown.
    std::erase_if(rocks_, [](const NodeRef& r) { return !r; });
    while (static_cast<int>(rocks_.size()) > std::max(settings.maxRocks, 1)) {
        if (Node* oldest = rocks_.front().Get()) {
            Destroy(*oldest);
        }
        rocks_.erase(rocks_.begin());
    }
}

void SandboxController::ClearRocks() {
    for (const NodeRef& ref : rocks_) {
        if (Node* rock = ref.Get()) {
            Destroy(*rock);
        }
    }
    rocks_.clear();
}

void SandboxController::ToggleDebugDraw() {
    if (auto* renderer = Engine::Get().FindSystem<RenderSystem>()) {
        renderer->ShowDebugDraw(!renderer->DebugDrawShown());
        // The state is read back after the toggle: still off without a GPU means it could not be
        // shown, hence the separate message.
        Log::Info(renderer->DebugDrawShown()
                      ? "Debug view on: rays, sweeps and contacts"
                      : (renderer->HasGpu() ? "Debug view off" : "Debug view needs a window"));
    }
}

}  // namespace wb::sandbox
