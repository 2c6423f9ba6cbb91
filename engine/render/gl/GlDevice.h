#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Texture2D.h"

namespace wb {

class Material;
class Mesh;
class RenderTexture;

/// A run of a mesh's indices to draw.
struct IndexRange {
    int first = 0;
    int count = 0;
};

/// Per-camera values every shader sees.
struct FrameUniforms {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 lightDirection{0.0f, -1.0f, 0.0f};  // the way light travels, world space
    Color lightColor{1.0f};
    Color ambient{0.1f};
    float time = 0.0f;
};

/// The OpenGL 3.3 core side of the renderer (its shaders are written to port to GLES 3.0 unchanged but
/// for the version line). Needs a current context; only one exists at a time.
class GlDevice {
  public:
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    static GlDevice* Current();
    /// GPU names whose owner is gone; deleted at the next BeginFrame (or dropped when no device runs).
    static void QueueDelete(const GpuResource& resource);

    /// True when the names are this device's.
    bool Owns(const GpuResource& resource) const { return resource.Created() && resource.device == serial_; }

    void BeginFrame();
    /// Binds the target (nullptr: the window of `windowWidth` × `windowHeight`), sets the viewport, clears.
    void BindTarget(const RenderTexture* target, int windowWidth, int windowHeight);
    void Clear(bool colour, bool depth, Color clearColour);

    /// Draws a mesh with a material, whole or only `ranges` of its indices (one command either way).
    /// Uploads whatever of the mesh and its textures changed first.
    void Draw(const Mesh& mesh, const Material& material, const Mat4& model, const FrameUniforms& frame,
              std::span<const IndexRange> ranges = {});
    /// The procedural sky behind everything.
    void DrawSky(const Material& material, const FrameUniforms& frame);

    std::vector<uint8_t> ReadPixels(const RenderTexture* target, RectInt rect);
    /// Pixels of the window's back buffer, rows bottom-up.
    std::vector<uint8_t> ReadWindow(int width, int height);

    void Finish();
    /// With false, draws do everything (state, uniforms, uploads) but the final draw command, so profiling
    /// can tell the engine's CPU work from a software rasteriser's vertex work on the same thread.
    void SetSubmitDraws(bool submit) { submit_ = submit; }
    bool SubmitsDraws() const { return submit_; }

    /// True on an OpenGL ES context (the shaders get the ES version line).
    bool IsGles() const { return gles_; }

    /// Makes a built-in shader's program current, compiled once like every material's, for passes that
    /// set their own uniforms (the bloom); the next material draw sets its state afresh.
    void UseShader(std::string_view shader);
    /// The location of a uniform of the program UseShader made current (-1 when it has none).
    int UniformLocation(std::string_view uniform);

    int DrawCalls() const { return drawCalls_; }
    /// Triangles sent to the rasteriser since ResetStats (before its own back-face culling).
    int64_t Triangles() const { return triangles_; }
    void ResetStats() {
        drawCalls_ = 0;
        triangles_ = 0;
    }

  private:
    struct Program {
        uint32_t id = 0;
        std::map<std::string, int, std::less<>> uniforms;
        int Uniform(std::string_view name);
    };
    Program& ProgramFor(std::string_view shader);
    /// False when the mesh cannot be drawn: its streams were released before this context had them.
    bool Upload(const Mesh& mesh);
    void Upload(const Texture2D& texture);
    void ApplyState(const Material& material);
    void SetUniforms(Program& program, const Material& material, const FrameUniforms& frame,
                     const Mat4& model);
    void EnsureTarget(const RenderTexture& target);
    /// Forgets names made by an earlier device (its context is gone with them).
    void Adopt(GpuResource& gpu) const;

    std::map<std::string, Program, std::less<>> programs_;
    std::unique_ptr<Texture2D> white_;
    std::unique_ptr<Texture2D> softDot_;
    uint32_t emptyVao_ = 0;
    int drawCalls_ = 0;
    int64_t triangles_ = 0;
    std::vector<int> rangeCounts_;  // scratch of multi-range draws
    std::vector<const void*> rangeOffsets_;
    bool submit_ = true;
    bool gles_ = false;
    uint32_t serial_ = 0;
    // The material of the previous draw in this camera; its uniforms and state are still set.
    const Material* lastMaterial_ = nullptr;
    Program* lastProgram_ = nullptr;
};

}  // namespace wb
