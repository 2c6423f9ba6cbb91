/*
 * Finds the active camera and converts between world space and pixels. The screen conversions
 * share one model: the node's position and rotation, the vertical field of view, and a pixel size
 * taken from the target texture or else the window. They work in the camera's own space with +z
 * forward; only the view matrix flips z. Enabling and disabling keep the list that main() searches
 * up to date.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb {

Camera* Camera::main() {
    const RenderWorld* world = RenderWorld::Find();
    if (world == nullptr) {
        return nullptr;
    }
    // A tagged camera wins wherever it stands in the list; the first entry is only the fallback
    // once the whole list has been searched.
    Camera* first = nullptr;
    for (Camera* camera : world->cameras) {
        if (camera->GetNode().tag == "MainCamera") {
            return camera;
        }
        if (first == nullptr) {
            first = camera;
        }
    }
    return first;
}

int Camera::PixelWidth() const {
    if (settings.targetTexture) {
        return settings.targetTexture->Width();
    }
    const RenderWorld* world = RenderWorld::Find();
    return world != nullptr ? static_cast<int>(world->ScreenSize().x) : 1;
}

int Camera::PixelHeight() const {
    if (settings.targetTexture) {
        return settings.targetTexture->Height();
    }
    const RenderWorld* world = RenderWorld::Find();
    return world != nullptr ? static_cast<int>(world->ScreenSize().y) : 1;
}

float Camera::Aspect() const {
    // Both sizes are raised to at least 1, so a zero-height target cannot cause a division by
    // zero.
    return static_cast<float>(std::max(PixelWidth(), 1)) / static_cast<float>(std::max(PixelHeight(), 1));
}

Mat4 Camera::WorldToCameraMatrix() const {
    const Node& node = GetNode();
    // Scale never reaches the view: only the camera's pose counts.
    const Mat4 cameraToWorld = TRS(node.Position(), node.Rotation(), Vec3(1.0f));
    const Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    // The inverse runs first, then the flip: a point 5 units ahead has z = 5 in camera space and
    // leaves here with z = -5.
    return flipZ * glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(settings.fieldOfView), Aspect(), settings.nearClipPlane,
                            settings.farClipPlane);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const float tanHalf = glm::tan(glm::radians(settings.fieldOfView) * 0.5f);
    const float ndcX = screen.x / static_cast<float>(PixelWidth()) * 2.0f - 1.0f;
    const float ndcY = screen.y / static_cast<float>(PixelHeight()) * 2.0f - 1.0f;
    // At 60 degrees and 1920 x 1080, the top-right corner with z = 10 gives roughly (10.26, 5.77,
    // 10).
    const Vec3 local(ndcX * tanHalf * Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    const Node& node = GetNode();
    return node.Position() + node.Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Node& node = GetNode();
    const Vec3 local = glm::inverse(node.Rotation()) * (world - node.Position());
    const float tanHalf = glm::tan(glm::radians(settings.fieldOfView) * 0.5f);
    // A point level with the camera has no projection, so x and y are returned as 0 instead of
    // dividing by almost nothing.
    if (glm::abs(local.z) < 1e-12f) {
        return Vec3(0.0f, 0.0f, local.z);
    }
    const float ndcX = local.x / (local.z * tanHalf * Aspect());
    const float ndcY = local.y / (local.z * tanHalf);
    // Behind the camera z is negative and the division mirrors x and y, so check z before using
    // the pixel.
    return Vec3((ndcX + 1.0f) * 0.5f * static_cast<float>(PixelWidth()),
                (ndcY + 1.0f) * 0.5f * static_cast<float>(PixelHeight()), local.z);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 nearPoint = ScreenToWorldPoint(Vec3(screen, settings.nearClipPlane));
    const Vec3 farPoint = ScreenToWorldPoint(Vec3(screen, settings.nearClipPlane + 1.0f));
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

void Camera::OnEnable() {
    RenderWorld::Add(RenderWorld::Get().cameras, this);
}
void Camera::OnDisable() {
    RenderWorld::Remove(RenderWorld::Get().cameras, this);
}

}  // namespace wb
