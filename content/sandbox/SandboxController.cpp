#include "content/sandbox/SandboxController.h"

#include "content/sandbox/SandboxPlanet.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/util/MySpawnParticle.h"

namespace wb::sandbox {
namespace {

constexpr float kDragThresholdPixels = 6.0f;
constexpr float kDegreesPerPixel = 0.25f;

template <class T>
T* ComponentOn(const NodeRef& ref) {
    Node* node = ref.Get();
    return node != nullptr ? node->GetComponent<T>() : nullptr;
}

}  // namespace

void SandboxController::Start() {
    PlaceCamera();
}

void SandboxController::PlaceCamera() {
    Node& node = GetNode();
    const Quat rotation = Euler(pitchDegrees, yawDegrees, 0.0f);
    node.SetRotation(rotation);
    node.SetPosition(-(rotation * kForward) * distance);
}

void SandboxController::Update() {
    Camera* camera = GetNode().GetComponent<Camera>();
    SandboxPlanet* body = ComponentOn<SandboxPlanet>(planet);
    if (camera == nullptr || body == nullptr) {
        return;
    }
    const InputState& input = Input();
    if (input.GetKeyDown(Key::R)) {
        body->ResetPlanet();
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
        if (dragging_ || glm::length(delta) > kDragThresholdPixels) {
            if (!dragging_) {
                dragging_ = true;
            }
            yawDegrees += delta.x * kDegreesPerPixel;
            pitchDegrees = glm::clamp(pitchDegrees - delta.y * kDegreesPerPixel, -80.0f, 80.0f);
            pressPosition_ = input.MousePosition();
            PlaceCamera();
        }
    }
    if (input.GetMouseButtonUp(0) && !dragging_) {
        const Ray ray = camera->ScreenPointToRay(input.MousePosition());
        if (const auto hit = body->Raycast(ray, 200.0f)) {
            body->Crater(hit->point, craterRadius);
            for (const NodeRef* ref : {&fire, &smoke}) {
                if (Node* effect = ref->Get()) {
                    effect->SetPosition(hit->point + hit->normal * 0.3f);
                    effect->SetRotation(LookRotation(hit->normal));
                    if (auto* particles = effect->GetComponent<ParticleSystem>()) {
                        particles->Emit(ref == &fire ? 120 : 50);
                    }
                }
            }
            if (Node* emitter = debris.Get()) {
                emitter->SetPosition(hit->point + hit->normal * 0.2f);
                emitter->SetRotation(LookRotation(hit->normal));
                if (auto* spawner = emitter->GetComponent<MySpawnParticle>()) {
                    spawner->Play(0.04f);
                }
            }
        }
    }
    if (input.GetMouseButtonUp(0)) {
        dragging_ = false;
    }
    UpdateLaser(*camera, *body);
}

void SandboxController::UpdateLaser(Camera& camera, SandboxPlanet& body) {
    auto* core = ComponentOn<LineRenderer>(beamCore);
    auto* glow = ComponentOn<LineRenderer>(beamGlow);
    auto* sparkSystem = ComponentOn<ParticleSystem>(sparks);
    const bool firing = Input().GetKey(Key::Space);
    std::optional<PlanetHit> hit;
    if (firing) {
        hit = body.Raycast(camera.ScreenPointToRay(Input().MousePosition()), 200.0f);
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
    // The beam comes from a point above and to the side of the camera, as from an orbiting ship.
    const Node& cameraNode = camera.GetNode();
    const Vec3 muzzle = cameraNode.Position() + cameraNode.Right() * 9.0f + cameraNode.Up() * 6.0f +
                        cameraNode.Forward() * 8.0f;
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
    if (++burnFrame_ % std::max(burnEveryFrames, 1) == 0) {
        body.Burn(hit->point, burnRadius);
    }
}

}  // namespace wb::sandbox
