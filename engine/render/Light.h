#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace wb {

/// The scene's directional light: it shines along its node's forward axis.
class Light : public Cloneable<Light> {
  public:
    struct Settings {
        Color color{1.0f, 0.96f, 0.9f, 1.0f};
        float intensity = 1.0f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    Light() = default;
    Light(const Light&) = default;

    /// The first enabled light, or nullptr.
    static Light* Main();
    Vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
};

/// Scene-wide look: the sky material and the ambient light.
struct RenderSettings {
    static inline MaterialPtr skybox;
    static inline Color ambientLight{0.16f, 0.17f, 0.22f, 1.0f};
};

}  // namespace wb
