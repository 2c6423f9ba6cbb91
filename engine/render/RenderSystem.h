#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Material.h"
#include "engine/render/gl/Bloom.h"
#include "engine/render/gl/GlDevice.h"

namespace wb {

class Mesh;
class Camera;
class RenderWorld;
struct TimeState;

struct RenderStats {
    int drawCalls = 0;
    int cameras = 0;
    int particles = 0;
    /// Triangles sent to the rasteriser (back faces among them are still dropped there).
    int64_t triangles = 0;
    /// Mesh renderers and mesh clusters skipped: outside the view or facing away from the camera.
    int meshesCulled = 0;
    int clustersCulled = 0;
};

/// Draws every enabled camera of the world once per frame (lowest depth first): sky, opaque meshes, then
/// transparent ones, then lines, trails and particle billboards batched per material. Particles and
/// trails advance here too, with or without a window.
///
/// The cameras that draw into the window share an offscreen scene target, whose bright parts glow (see
/// Bloom) when it is copied into the window; the debug lines and the UI are drawn after, without glow.
/// Cameras with a target texture draw into it as they are, so read-backs see exactly what was drawn.
///
/// Meshes whose bounds lie outside a camera's view are skipped, and so are the clusters of a clustered
/// mesh that are outside it or, with back faces culled, face away from the camera.
///
/// Headless (no GL context) nothing is drawn; components remain plain data.
class RenderSystem : public EngineSystem {
  public:
    /// Draws the running engine's render world on its clocks. With `withGpu` the current GL context is
    /// used (the SDL platform made it current).
    RenderSystem(RenderWorld& world, const TimeState& time, bool withGpu);
    /// As above, with the bloom's settings (`bloom.enabled` false draws the window straight, as tests that
    /// compare exact pixels of the window need).
    RenderSystem(RenderWorld& world, const TimeState& time, bool withGpu, const BloomSettings& bloom);
    ~RenderSystem() override;

    void Render() override;

    /// Blocks until the GPU finished every command so far (benchmarks keep GPU time out of CPU figures).
    void WaitForGpu();
    /// Profiling: record and upload everything but skip the draw commands themselves.
    void SetSubmitDraws(bool submit);
    /// With false every mesh is drawn whole (for comparing pictures with and without culling).
    void SetCulling(bool cull) { culling_ = cull; }
    /// The glow of the window's bright parts; takes effect with the next frame.
    void SetBloom(const BloomSettings& bloom) { bloomSettings_ = bloom; }
    const BloomSettings& GetBloom() const { return bloomSettings_; }
    /// True when the last frame's window picture went through the bloom pass.
    bool BloomApplied() const { return bloomApplied_; }

    const RenderStats& Stats() const { return stats_; }
    bool HasGpu() const { return device_ != nullptr; }
    bool IsGles() const;
    /// Asks for the window's pixels at the end of the next rendered frame; Screenshot() then holds them.
    void RequestScreenshot() { screenshotRequested_ = true; }
    struct Capture {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // rows bottom-up
    };
    /// The latest capture (empty until one was taken).
    const Capture& Screenshot() const { return capture_; }

    /// Installs the renderer's debug-draw sink (or takes it away): what physics queries and the voxel walk
    /// draw is shown over the frame's scene from the main camera (see DebugLines for how long). Without a
    /// window nothing is installed and queries draw nothing.
    void ShowDebugDraw(bool show);
    bool DebugDrawShown() const { return FindDebugDraw() == &debugLines_; }
    /// The segments the next render draws.
    const DebugLines& DebugLinesToDraw() const { return debugLines_; }

  private:
    void Advance(float dt, double now);
    void ReleaseUploadedStreams();
    FrameUniforms FrameFor(const Camera& camera) const;
    void DrawCamera(Camera& camera, int windowWidth, int windowHeight, bool intoBloom);
    void DrawDebugLines(const Camera& camera, int windowHeight);
    void DrawBatches(const FrameUniforms& frame, Vec3 cameraPos, Vec3 cameraUp, Vec3 cameraRight,
                     uint32_t mask, bool transparentPass);
    Mesh& BatchMesh(const Material* material);
    /// Appends the visible clusters of a mesh to ranges_; false when nothing of it is in view.
    bool CullClusters(const Mat4& clipFromWorld, const Mat4& model, const Mesh& mesh,
                      const Material& material, Vec3 eyeWorld);

    RenderWorld& world_;
    const TimeState& time_;
    std::unique_ptr<GlDevice> device_;
    std::unique_ptr<Bloom> bloom_;
    BloomSettings bloomSettings_;
    bool bloomApplied_ = false;
    RenderStats stats_;
    std::map<const Material*, std::unique_ptr<Mesh>> batches_;
    std::vector<IndexRange> ranges_;  // the visible clusters of this camera's meshes
    bool culling_ = true;
    bool screenshotRequested_ = false;
    Capture capture_;
    DebugLines debugLines_;
    DebugQuadBuffers debugQuads_;
    std::unique_ptr<Mesh> debugMesh_;
    MaterialPtr debugMaterial_;
};

}  // namespace wb
