#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/render/gl/Shaders.h"

namespace wb {

class GlDevice;

/// How strongly the bright parts of the frame glow.
struct BloomSettings {
    bool enabled = true;
    /// Colours brighter than this (their largest channel) glow; the lit planet stays under it, emissive
    /// beams, additive fire and molten rock go over it.
    float threshold = 1.0f;
    /// Half-width of the soft ramp around the threshold, so that glows fade in rather than pop.
    float knee = 0.35f;
    /// How much of the blurred light is added back over the frame.
    float intensity = 0.9f;
};

/// The bloom pass of the window's picture: the 3D scene is drawn into an offscreen colour target with
/// values above 1, its bright parts are filtered into a chain of ever smaller targets, blurred on the way
/// back up and added over the scene as it is copied into the window. What is drawn afterwards (the UI)
/// does not glow.
///
/// The targets follow the window's size. Without a colour buffer that holds values above 1 (an OpenGL ES
/// device without the half-float extension), Supported() is false and the scene is drawn as it is.
class Bloom {
  public:
    explicit Bloom(GlDevice& device);
    ~Bloom();
    Bloom(const Bloom&) = delete;
    Bloom& operator=(const Bloom&) = delete;

    bool Supported() const { return supported_; }
    /// Binds the scene target of `width` × `height` (made or remade at that size) with its viewport.
    void BindScene(int width, int height);
    /// Blurs the bright parts of the scene target and writes scene and glow into the window.
    void Apply(const BloomSettings& settings);

    /// Levels of the blur chain at the current size.
    int LevelCount() const { return levelCount_; }

  private:
    static constexpr int kMaxLevels = 6;
    struct Target {
        uint32_t framebuffer = 0;
        uint32_t texture = 0;
        int width = 0;
        int height = 0;
    };
    void Resize(int width, int height);
    void Release();
    Target MakeTarget(int width, int height, bool withDepth);
    /// Draws a full-screen pass of the current shader into `into`, reading `from`.
    void Pass(const Target& into, const Target& from);

    GlDevice& device_;
    bool supported_ = false;
    uint32_t colourFormat_ = 0;
    uint32_t vao_ = 0;
    uint32_t depth_ = 0;  // the scene target's depth and stencil
    Target scene_;
    std::array<Target, kMaxLevels> levels_{};
    int levelCount_ = 0;
};

namespace gl {

inline constexpr std::string_view kBloomPrefilter = "Hidden/Bloom/Prefilter";
inline constexpr std::string_view kBloomDownsample = "Hidden/Bloom/Downsample";
inline constexpr std::string_view kBloomUpsample = "Hidden/Bloom/Upsample";
inline constexpr std::string_view kBloomComposite = "Hidden/Bloom/Composite";

/// GLSL of the bloom's passes (empty when the name is not one of them).
ShaderSource BloomShader(std::string_view name);

}  // namespace gl
}  // namespace wb
