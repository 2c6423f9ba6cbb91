/*
 * Draws a frame from the components registered in the RenderWorld. Render advances particles and
 * trails, draws the cameras one after another, applies bloom, then puts debug lines and overlays
 * on top of the window before a requested screenshot is read. Each camera culls its meshes into
 * ranges_, sorts them, draws opaque then transparent ones, and ends with lines, trails and
 * particles batched per material. Without a device the simulation and the clean-up still run, but
 * nothing is drawn.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace wb {
namespace {

bool InMask(const Node& node, uint32_t mask) {
    // Wrapping the layer to 0..31 keeps the shift defined; layer 33 tests bit 1.
    return (mask & (1u << (node.layer & 31))) != 0;
}

/// Appends a camera-facing ribbon through `points` to the batch.
struct RibbonBuilder {
    std::vector<Vec3>& positions;
    std::vector<Vec2>& uvs;
    std::vector<Color>& colors;
    std::vector<uint32_t>& indices;

    template <class WidthAt, class ColorAt>
    void Add(std::span<const Vec3> points, Vec3 cameraPos, WidthAt widthAt, ColorAt colorAt) {
        const size_t n = points.size();
        // One point has no direction, and n - 1 below would divide by zero.
        if (n < 2) {
            return;
        }
        const auto base = static_cast<uint32_t>(positions.size());
        for (size_t i = 0; i < n; ++i) {
            // Inner points take the direction between both neighbours, which bends the ribbon
            // smoothly; the two ends use their single neighbour.
            const Vec3 prev = points[i == 0 ? 0 : i - 1];
            const Vec3 next = points[i + 1 < n ? i + 1 : n - 1];
            const Vec3 tangent = SafeNormalize(next - prev);
            const Vec3 toCamera = SafeNormalize(cameraPos - points[i]);
            Vec3 side = SafeNormalize(glm::cross(tangent, toCamera));
            // Looking straight along the line leaves no side, so world up decides. If the tangent
            // is vertical too, side stays zero and the ribbon pinches to no width at this point.
            if (side == Vec3(0.0f)) {
                side = SafeNormalize(glm::cross(tangent, kUp));
            }
            // t runs by point index, not by length: with 5 points the steps are 0.25 however far
            // apart they lie.
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const float half = widthAt(t) * 0.5f;
            const Color c = colorAt(t);
            positions.push_back(points[i] - side * half);
            positions.push_back(points[i] + side * half);
            uvs.emplace_back(0.5f, 0.0f);
            uvs.emplace_back(0.5f, 1.0f);
            colors.push_back(c);
            colors.push_back(c);
        }
        // Neighbouring quads share their vertex pair: 3 points give 6 vertices and 2 quads, with
        // indices 0 1 2, 1 3 2, then 2 3 4, 3 5 4 from a base of 0.
        for (uint32_t i = 0; i + 1 < n; ++i) {
            const uint32_t a = base + i * 2;
            indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
};

struct BatchData {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
};

}  // namespace

RenderSystem::RenderSystem(RenderWorld& world, const TimeState& time, bool withGpu)
    : RenderSystem(world, time, withGpu, BloomSettings{}) {}

RenderSystem::RenderSystem(RenderWorld& world, const TimeState& time, bool withGpu,
                           const BloomSettings& bloom)
    : world_(world), time_(time), bloomSettings_(bloom) {
    if (withGpu) {
        // Bloom is built on the device, so the device comes first. Both exist or neither does,
        // which is why testing device_ alone is enough later.
        device_ = std::make_unique<GlDevice>();
        bloom_ = std::make_unique<Bloom>(*device_);
    }
}

RenderSystem::~RenderSystem() {
    // The debug sink is unhooked first, or later debug calls would write to lines that are gone.
    // The meshes and bloom then go while the device still exists.
    ShowDebugDraw(false);
    debugMesh_.reset();
    batches_.clear();
    bloom_.reset();
    device_.reset();
}

void RenderSystem::WaitForGpu() {
    if (device_) {
        device_->Finish();
    }
}

bool RenderSystem::IsGles() const {
    return device_ && device_->IsGles();
}

void RenderSystem::SetSubmitDraws(bool submit) {
    if (device_) {
        device_->SetSubmitDraws(submit);
    }
}

void RenderSystem::ShowDebugDraw(bool show) {
    // Without a device the sink is not installed, since nothing would draw what it gathers.
    // Clearing either way keeps stale segments from showing up when it is switched on again.
    if (show && device_) {
        SetDebugDraw(&debugLines_);
    } else if (DebugDrawShown()) {
        SetDebugDraw(nullptr);
    }
    debugLines_.Clear();
}

void RenderSystem::Advance(float dt, double now) {
    RenderWorld& world = world_;
    // Looping over a copy stays valid if the world's list changes meanwhile; the components
    // themselves must outlive the loop.
    const auto systems = world.particleSystems;
    int particles = 0;
    for (ParticleSystem* system : systems) {
        system->Simulate(dt);
        particles += system->particleCount();
    }
    stats_.particles = particles;
    const auto trails = world.trailRenderers;
    for (TrailRenderer* trail : trails) {
        trail->Sample(now);
    }
}

void RenderSystem::Render() {
    RenderWorld& world = world_;
    world.RunBeforeRender();
    // Runs before the device check, so particles and trails advance the same way headless.
    Advance(time_.deltaTime, time_.time);
    if (!device_) {
        ReleaseUploadedStreams();
        debugLines_.EndFrame();
        return;
    }
    device_->BeginFrame();
    device_->ResetStats();
    stats_.meshesCulled = 0;
    stats_.clustersCulled = 0;
    const Vec2 screen = world_.ScreenSize();
    const int width = static_cast<int>(screen.x);
    const int height = static_cast<int>(screen.y);
    // Sorted on a copy, so the world keeps its own order. An offscreen camera of depth 5 and
    // window cameras of depth 0 and -1 draw as 5, -1, 0; equal depths keep their order.
    std::vector<Camera*> cameras = world.cameras;
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        // Offscreen targets first, so a window camera may show what they drew.
        if ((a->settings.targetTexture != nullptr) != (b->settings.targetTexture != nullptr)) {
            return a->settings.targetTexture != nullptr;
        }
        return a->settings.depth < b->settings.depth;
    });
    // Bloom needs a window with an area. When it is on, the window cameras draw into its scene and
    // Apply runs once after the last of them.
    const bool bloom = bloomSettings_.enabled && bloom_->Supported() && width > 0 && height > 0;
    bool windowDrawn = false;
    for (Camera* camera : cameras) {
        const bool intoWindow = camera->settings.targetTexture == nullptr;
        DrawCamera(*camera, width, height, bloom && intoWindow);
        windowDrawn = windowDrawn || intoWindow;
    }
    bloomApplied_ = bloom && windowDrawn;
    if (bloomApplied_) {
        bloom_->Apply(bloomSettings_);
    } else if (!windowDrawn) {
        // No camera drew to the window, so it is blacked out; otherwise the overlays would land on
        // whatever it held before.
        device_->BindTarget(nullptr, width, height);
        device_->Clear(true, true, Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // Offscreen cameras or bloom may have left another target bound. The debug lines come after
    // bloom, so they do not glow.
    device_->BindTarget(nullptr, width, height);
    if (const Camera* main = Camera::main();
        main != nullptr && main->settings.targetTexture == nullptr && debugLines_.Count() > 0) {
        DrawDebugLines(*main, height);
    }
    world.DrawOverlays(width, height);  // the UI draws over the 3D scene and the debug lines
    if (screenshotRequested_) {
        // Reset here so one request gives one capture, which is read after the overlays so that
        // the UI is in it.
        screenshotRequested_ = false;
        device_->BindTarget(nullptr, width, height);
        capture_ = Capture{width, height, device_->ReadWindow(width, height)};
    }
    stats_.cameras = static_cast<int>(cameras.size());
    stats_.drawCalls = device_->DrawCalls();
    stats_.triangles = device_->Triangles();
    // Batches of materials that drew nothing this frame are dropped.
    std::erase_if(batches_, [](const auto& entry) { return entry.second->IndexCount() == 0; });
    ReleaseUploadedStreams();
    debugLines_.EndFrame();
}

void RenderSystem::ReleaseUploadedStreams() {
    // A mesh that is only drawn needs no CPU copy once the GPU holds it, and none at all with no GPU.
    for (const MeshRenderer* renderer : world_.meshRenderers) {
        Mesh* mesh = renderer->DrawnMesh();
        // With a device the versions must match: a mesh changed since its upload, or culled before
        // its first one, keeps its streams until it has gone up.
        if (mesh != nullptr && mesh->IsUploadOnly() && !mesh->StreamsReleased() &&
            (!device_ || (mesh->Gpu().Created() && mesh->UploadedVersion() == mesh->Version()))) {
            mesh->ReleaseStreams();
        }
    }
}

FrameUniforms RenderSystem::FrameFor(const Camera& camera) const {
    FrameUniforms frame;
    frame.view = camera.WorldToCameraMatrix();
    frame.projection = camera.ProjectionMatrix();
    frame.cameraPosition = camera.GetNode().Position();
    if (const Light* light = Light::Main()) {
        frame.lightDirection = light->Direction();
        frame.lightColor = light->settings.color * light->settings.intensity;
    } else {
        frame.lightDirection = glm::normalize(Vec3(-0.4f, -0.5f, 0.75f));
        frame.lightColor = Color(0.0f);
    }
    frame.ambient = RenderSettings::ambientLight;
    frame.time = static_cast<float>(time_.time);
    return frame;
}

void RenderSystem::DrawCamera(Camera& camera, int windowWidth, int windowHeight, bool intoBloom) {
    const FrameUniforms frame = FrameFor(camera);
    const Node& cameraNode = camera.GetNode();

    device_->BindTarget(camera.settings.targetTexture.get(), windowWidth, windowHeight);
    if (intoBloom) {
        bloom_->BindScene(windowWidth, windowHeight);
    }
    switch (camera.settings.clearFlags) {
        case CameraClearFlags::Skybox:
            // Colour is cleared along with depth even here, because it is what shows when no
            // skybox is set.
            device_->Clear(true, true, camera.settings.backgroundColor);
            if (RenderSettings::skybox) {
                device_->DrawSky(*RenderSettings::skybox, frame);
            }
            break;
        case CameraClearFlags::SolidColor:
            device_->Clear(true, true, camera.settings.backgroundColor);
            break;
        case CameraClearFlags::Depth:
            // Colour stays, so this camera draws over what earlier ones left, with fresh depth.
            device_->Clear(false, true, camera.settings.backgroundColor);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    // Holds an offset into ranges_ rather than a span, because ranges_ may reallocate while later
    // meshes append to it.
    struct Item {
        const MeshRenderer* renderer;
        const Mesh* mesh;
        float distance;
        Mat4 model;
        size_t firstRange;  // the item's visible clusters in ranges_, none for a whole mesh
        size_t rangeCount;
    };
    std::vector<Item> opaque;
    std::vector<Item> transparent;
    ranges_.clear();
    const Mat4 clipFromWorld = frame.projection * frame.view;
    for (const MeshRenderer* renderer : world_.meshRenderers) {
        const Mesh* mesh = renderer->DrawnMesh();
        if (mesh == nullptr || mesh->IndexCount() == 0 || !renderer->settings.material ||
            !InMask(renderer->GetNode(), camera.settings.cullingMask)) {
            continue;
        }
        Item item{renderer, mesh, 0.0f, renderer->GetNode().LocalToWorld(), ranges_.size(), 0};
        // The item took its offset before CullClusters appends. A false result drops the item, so
        // a rangeCount of 0 means a whole mesh, never one with nothing visible.
        if (culling_ && !CullClusters(clipFromWorld, item.model, *mesh, *renderer->settings.material,
                                      frame.cameraPosition)) {
            continue;
        }
        item.rangeCount = ranges_.size() - item.firstRange;
        // Distance is to the node's position, not the bounds centre. The split at 2500 lies
        // between the usual opaque 2000 and transparent 3000.
        item.distance = glm::length(renderer->GetNode().Position() - frame.cameraPosition);
        (renderer->settings.material->renderQueue >= 2500 ? transparent : opaque).push_back(item);
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        if (a.renderer->settings.material->renderQueue != b.renderer->settings.material->renderQueue) {
            return a.renderer->settings.material->renderQueue < b.renderer->settings.material->renderQueue;
        }
        return a.renderer->settings.material.get() < b.renderer->settings.material.get();
    });
    // Within a queue the farthest goes first, as blending needs: distances 3, 12 and 7 draw as 12,
    // 7, 3.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
        if (a.renderer->settings.material->renderQueue != b.renderer->settings.material->renderQueue) {
            return a.renderer->settings.material->renderQueue < b.renderer->settings.material->renderQueue;
        }
        return a.distance > b.distance;
    });
    const auto draw = [&](const Item& item) {
        device_->Draw(*item.mesh, *item.renderer->settings.material, item.model, frame,
                      std::span<const IndexRange>(ranges_).subspan(item.firstRange, item.rangeCount));
    };
    std::for_each(opaque.begin(), opaque.end(), draw);
    std::for_each(transparent.begin(), transparent.end(), draw);
    const Mat3 cameraRotation = glm::mat3_cast(cameraNode.Rotation());
    DrawBatches(frame, frame.cameraPosition, cameraRotation * kUp, cameraRotation * kRight,
                camera.settings.cullingMask, true);
}

void RenderSystem::DrawDebugLines(const Camera& camera, int windowHeight) {
    if (!debugMaterial_) {
        debugMaterial_ = std::make_shared<Material>(shaders::kUnlit);
        debugMaterial_->blend = BlendMode::Alpha;
        debugMaterial_->cull = CullMode::Off;
        debugMaterial_->zWrite = false;
        debugMesh_ = std::make_unique<Mesh>("DebugLines");
        debugMesh_->MarkDynamic();
    }
    const FrameUniforms frame = FrameFor(camera);
    DebugQuadView view;
    view.cameraPosition = frame.cameraPosition;
    view.cameraForward = camera.GetNode().Forward();
    // The height of the view at depth 1 is shared among the window's rows: 60 degrees over 1080
    // pixels gives 1.155 / 1080, about 0.00107. A height of 0 counts as 1 to avoid dividing by
    // zero.
    view.worldPerPixelAtUnitDepth = 2.0f * std::tan(glm::radians(camera.settings.fieldOfView) * 0.5f) /
                                    static_cast<float>(std::max(windowHeight, 1));
    view.nearDepth = camera.settings.nearClipPlane;
    BuildDebugQuads(debugLines_, view, debugQuads_);
    // Passed by copy, so debugQuads_ keeps its memory for the next frame; vertices go before
    // indices because SetIndices checks against them.
    debugMesh_->SetVertices(debugQuads_.positions);
    debugMesh_->SetUVs(debugQuads_.uvs);
    debugMesh_->SetColors(debugQuads_.colors);
    debugMesh_->SetIndices(debugQuads_.indices);
    // Over everything, as an X-ray: a contact inside a crater or a ray behind the planet still shows.
    device_->Clear(false, true, Color(0.0f));
    device_->Draw(*debugMesh_, *debugMaterial_, Mat4(1.0f), frame);
}

// Appends the mesh's visible index ranges to ranges_ and returns false when nothing is visible. A
// mesh without clusters that passes the sphere test returns true with no range added, which the
// caller draws whole.
bool RenderSystem::CullClusters(const Mat4& clipFromWorld, const Mat4& model, const Mesh& mesh,
                                const Material& material, Vec3 eyeWorld) {
    // Everything is tested in model space, where the bounds and cones are.
    const Frustum frustum = Frustum::FromClipMatrix(clipFromWorld * model);
    if (!frustum.Intersects(mesh.BoundsCenter(), mesh.BoundsRadius())) {
        ++stats_.meshesCulled;
        return false;
    }
    const std::vector<MeshCluster>& clusters = mesh.Clusters();
    if (clusters.empty()) {
        return true;
    }
    // Facing is kept by any transform that keeps handedness; a mirrored one turns which faces the
    // rasteriser culls, so facing is not used there.
    const Vec3 eye = Vec3(glm::inverse(model) * Vec4(eyeWorld, 1.0f));
    const bool facing = material.cull == CullMode::Back && glm::determinant(Mat3(model)) > 0.0f;
    const size_t first = ranges_.size();
    for (const MeshCluster& cluster : clusters) {
        const bool visible =
            cluster.indexCount > 0 && frustum.Intersects(cluster.boundsCenter, cluster.boundsRadius) &&
            !(facing && FacesAwayFrom(cluster.normals, cluster.boundsCenter, cluster.boundsRadius, eye));
        if (!visible) {
            ++stats_.clustersCulled;
            continue;
        }
        // Neighbouring clusters go out as one range.
        if (ranges_.size() > first && ranges_.back().first + ranges_.back().count == cluster.indexFirst) {
            ranges_.back().count += cluster.indexCount;
        } else {
            ranges_.push_back(IndexRange{cluster.indexFirst, cluster.indexCount});
        }
    }
    return ranges_.size() > first;
}

Mesh& RenderSystem::BatchMesh(const Material* material) {
    auto& slot = batches_[material];
    if (!slot) {
        slot = std::make_unique<Mesh>("Batch");
        slot->MarkDynamic();
    }
    return *slot;
}

void RenderSystem::DrawBatches(const FrameUniforms& frame, Vec3 cameraPos, Vec3 cameraUp, Vec3 cameraRight,
                               uint32_t mask, bool) {
    // Gather per material, in first-seen order so the draw order is stable from frame to frame.
    std::vector<std::pair<const Material*, BatchData>> groups;
    // The returned reference holds only until the next group call, which may move the vector's
    // elements, so each component asks for its own.
    const auto group = [&](const Material* material) -> BatchData& {
        for (auto& [m, data] : groups) {
            if (m == material) {
                return data;
            }
        }
        groups.emplace_back(material, BatchData{});
        return groups.back().second;
    };
    RenderWorld& world = world_;
    for (const LineRenderer* line : world.lineRenderers) {
        if (!line->settings.material || line->PositionCount() < 2 || !InMask(line->GetNode(), mask)) {
            continue;
        }
        BatchData& data = group(line->settings.material.get());
        RibbonBuilder builder{data.positions, data.uvs, data.colors, data.indices};
        const std::vector<Vec3> points = line->WorldPositions();
        builder.Add(
            points, cameraPos,
            [line](float t) {
                return Lerp(line->settings.startWidth, line->settings.endWidth, t) *
                       line->settings.widthMultiplier;
            },
            [line](float t) { return Lerp(line->settings.startColor, line->settings.endColor, t); });
    }
    for (const TrailRenderer* trail : world.trailRenderers) {
        // One stored point is enough here, since the node's position can add a second.
        if (!trail->settings.material || trail->PositionCount() < 1 || !InMask(trail->GetNode(), mask)) {
            continue;
        }
        std::vector<Vec3> points;
        points.reserve(trail->Points().size() + 1);
        for (const auto& p : trail->Points()) {
            points.push_back(p.position);
        }
        // Joins the trail to where the node is now. A smaller gap is skipped, as it would give a
        // last segment with no reliable direction.
        if (glm::length(trail->GetNode().Position() - points.back()) > 1e-4f) {
            points.push_back(trail->GetNode().Position());
        }
        BatchData& data = group(trail->settings.material.get());
        RibbonBuilder builder{data.positions, data.uvs, data.colors, data.indices};
        // Oldest point first: t = 0 is the tail.
        builder.Add(
            points, cameraPos,
            [trail](float t) { return Lerp(trail->settings.endWidth, trail->settings.startWidth, t); },
            [trail](float t) { return Lerp(trail->settings.endColor, trail->settings.startColor, t); });
    }
    for (const ParticleSystem* system : world.particleSystems) {
        if (!system->settings.material || system->particleCount() == 0 || !InMask(system->GetNode(), mask)) {
            continue;
        }
        BatchData& data = group(system->settings.material.get());
        const bool local = system->settings.main.simulationSpace == ParticleSystem::SimulationSpace::Local;
        // Local particles follow the node through its matrix, but only their centres do; the
        // node's scale and rotation leave their size and facing alone.
        const Mat4 toWorld = local ? system->GetNode().LocalToWorld() : Mat4(1.0f);
        const Color endColor = system->settings.overLifetime.endColor;
        const float endSize = system->settings.overLifetime.endSize;
        data.positions.reserve(data.positions.size() + system->Particles().size() * 4);
        for (const ParticleSystem::Particle& p : system->Particles()) {
            // A lifetime of 0 counts as finished instead of dividing by zero. At age 2 of 5, t is
            // 0.4, so an endSize of 0 leaves 0.6 of the size.
            const float t = p.lifetime > 0.0f ? Clamp01(p.age / p.lifetime) : 1.0f;
            const float half = p.size * Lerp(1.0f, endSize, t) * 0.5f;
            const Color c = p.color * Lerp(Color(1.0f), endColor, t);
            const Vec3 centre = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
            const float cs = glm::cos(p.rotation) * half;
            const float sn = glm::sin(p.rotation) * half;
            // The camera's right and up are turned by the particle's rotation, each as long as
            // half its size, so the quad spins in the view plane.
            const Vec3 axisA = cameraRight * cs + cameraUp * sn;
            const Vec3 axisB = -cameraRight * sn + cameraUp * cs;
            // Indices continue from the batch's current end, so systems sharing a material share
            // one mesh: after two quads the next one starts at 8.
            const auto base = static_cast<uint32_t>(data.positions.size());
            data.positions.insert(data.positions.end(), {centre - axisA - axisB, centre + axisA - axisB,
                                                         centre + axisA + axisB, centre - axisA + axisB});
            data.uvs.insert(data.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
            data.colors.insert(data.colors.end(), {c, c, c, c});
            data.indices.insert(data.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    for (auto& [material, data] : groups) {
        // Ribbons and billboards face the camera being drawn, so the mesh is refilled each time
        // and must be drawn before the next camera replaces it.
        Mesh& mesh = BatchMesh(material);
        mesh.SetVertices(std::move(data.positions));
        mesh.SetUVs(std::move(data.uvs));
        mesh.SetColors(std::move(data.colors));
        mesh.SetIndices(std::move(data.indices));
        device_->Draw(mesh, *material, Mat4(1.0f), frame);
    }
    // Materials that drew nothing this camera keep their mesh empty, so Render can drop them.
    for (auto& [material, mesh] : batches_) {
        const bool used =
            std::any_of(groups.begin(), groups.end(), [m = material](const auto& g) { return g.first == m; });
        // Clearing an already empty mesh would only raise its version.
        if (!used && mesh->IndexCount() != 0) {
            mesh->Clear();
        }
    }
}

}  // namespace wb
