#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

namespace wb {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// A perspective camera looking along its node's +z. Screen points are pixels with the origin at the
/// bottom-left of its viewport; their z is the distance in front of the camera along its forward axis.
///
/// The view matrix is where the left-handed world meets GL's right-handed view space (z is flipped
/// there and nowhere else).
class Camera : public Cloneable<Camera> {
  public:
    /// What a camera is authored with (all it holds, so a copy is a plain copy).
    struct Settings {
        float fieldOfView = 60.0f;  // vertical, degrees
        float nearClipPlane = 0.3f;
        float farClipPlane = 1000.0f;
        CameraClearFlags clearFlags = CameraClearFlags::Skybox;
        Color backgroundColor{0.02f, 0.02f, 0.05f, 1.0f};
        /// Cameras draw in increasing depth.
        float depth = 0.0f;
        /// Layers drawn (bit per node layer).
        uint32_t cullingMask = 0xffffffffu;
        /// Draw into this target instead of the window.
        RenderTexturePtr targetTexture;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    Camera() = default;
    Camera(const Camera& other) = default;

    /// The enabled camera whose node is tagged "MainCamera" (else the first enabled camera), or nullptr.
    static Camera* main();

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    /// World → GL view space (z flipped: the camera looks down -z there).
    Mat4 WorldToCameraMatrix() const;
    /// GL clip space from GL view space.
    Mat4 ProjectionMatrix() const;

    /// The world point at pixel (x, y) and `screen.z` world units in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Pixel position (x, y) of a world point, with z its distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// The ray from the near plane through pixel (x, y).
    Ray ScreenPointToRay(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace wb
