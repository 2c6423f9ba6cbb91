#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "AppProcess.h"
#include "engine/Engine.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "game/util/UltilsFuntion.h"

namespace wb::test {
namespace {

// These tests need a GL context: the first one runs the rest of this file again in a child process
// under Xvfb (Mesa's software GL), where WB_GL_CHILD is set.
TEST(GlUnderXvfb, RunsTheGpuTestsInAChild) {
    if (InGlChild()) {
        GTEST_SKIP() << "this is the child";
    }
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    EXPECT_EQ(RunSelfUnderXvfb("GlGpu.*"), 0);
}

class GlGpu : public ::testing::Test {
  protected:
    void SetUp() override { Open(false); }
    void Open(bool gles) {
        if (!InGlChild()) {
            GTEST_SKIP() << "runs in the Xvfb child of GlUnderXvfb";
        }
        engine_.reset();
        SdlSettings settings;
        settings.width = 320;
        settings.height = 200;
        settings.vsync = false;
        settings.gles = gles;
        engine_ = std::make_unique<Engine>(std::make_unique<SdlPlatform>(settings));
        renderer_ = &engine_->AddSystem<RenderSystem>(engine_->GetRenderWorld(), engine_->time, true);
    }
    void TearDown() override {
        RenderTexture::active = nullptr;
        engine_.reset();
    }

    /// A camera at -z looking at +z into its own target.
    Camera& TargetCamera(const RenderTexturePtr& target) {
        Node& node = engine_->world.CreateNode("Camera");
        node.SetPosition(Vec3(0.0f, 0.0f, -10.0f));
        Camera& camera = node.AddComponent<Camera>();
        camera.settings.clearFlags = CameraClearFlags::SolidColor;
        camera.settings.backgroundColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
        camera.settings.targetTexture = target;
        return camera;
    }

    std::unique_ptr<Engine> engine_;
    RenderSystem* renderer_ = nullptr;
};

TEST_F(GlGpu, ToTexture2DReadsTheGpuTargetExactlyAndLeavesItActive) {
    auto target = std::make_shared<RenderTexture>(64, 32);
    TargetCamera(target);
    // A unit quad, clockwise seen from the camera, at +x of the centre: it must land right of centre.
    auto quad = std::make_shared<Mesh>("Quad");
    quad->SetVertices(
        {Vec3(0.0f, -1.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(2.0f, 1.0f, 0.0f), Vec3(2.0f, -1.0f, 0.0f)});
    quad->SetIndices({0, 1, 2, 0, 2, 3});
    auto green = std::make_shared<Material>(shaders::kUnlit);
    green->SetColor("_Color", Color(0.0f, 1.0f, 0.0f, 1.0f));
    Node& quadNode = engine_->world.CreateNode("Quad");
    quadNode.AddComponent<MeshFilter>(quad);
    quadNode.AddComponent<MeshRenderer>(green);
    engine_->Frame();
    EXPECT_GE(renderer_->Stats().drawCalls, 1);

    RenderTexture other(4, 4);
    RenderTexture::active = &other;
    const auto texture = UltilsFuntion::ToTexture2D(*target);
    EXPECT_EQ(RenderTexture::active, target.get());
    ASSERT_EQ(texture->Width(), 64);
    ASSERT_EQ(texture->Height(), 32);
    const std::vector<uint8_t> direct = target->ReadBack(RectInt{0, 0, 64, 32});
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), texture->GetPixels32().begin()));
    EXPECT_EQ(texture->GetPixel(2, 2), Color(1.0f, 0.0f, 0.0f, 1.0f));    // cleared red on the left
    EXPECT_EQ(texture->GetPixel(36, 16), Color(0.0f, 1.0f, 0.0f, 1.0f));  // the quad right of centre
    EXPECT_EQ(texture->GetPixel(28, 16), Color(1.0f, 0.0f, 0.0f, 1.0f));  // and not left of it
}

TEST_F(GlGpu, ChangedMeshesAndTexelsReachTheGpuTheSameFrame) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    TargetCamera(target);
    auto quad = std::make_shared<Mesh>("Quad");
    quad->MarkDynamic();
    quad->SetVertices(
        {Vec3(-5.0f, -5.0f, 0.0f), Vec3(-5.0f, 5.0f, 0.0f), Vec3(5.0f, 5.0f, 0.0f), Vec3(5.0f, -5.0f, 0.0f)});
    quad->SetUVs({Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
    quad->SetIndices({0, 1, 2, 0, 2, 3});
    auto skin = std::make_shared<Texture2D>(4, 4, false);
    skin->filterMode = FilterMode::Point;
    skin->Fill(Color(0.0f, 0.0f, 1.0f, 1.0f));
    skin->Apply();
    auto material = std::make_shared<Material>(shaders::kUnlit);
    material->SetMainTexture(skin);
    Node& node = engine_->world.CreateNode("Quad");
    node.AddComponent<MeshRenderer>(material).settings.mesh = quad;
    engine_->Frame();
    EXPECT_EQ(UltilsFuntion::ToTexture2D(*target)->GetPixel(16, 16), Color(0.0f, 0.0f, 1.0f, 1.0f));

    // Paint one texel and move the mesh away from the centre in the same frame as the draw, the way the
    // voxel hull and painted skins change in their flush.
    int hook = RenderWorld::Get().AddBeforeRender([&] {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                skin->SetPixel(x, y, Color(1.0f, 1.0f, 0.0f, 1.0f));
            }
        }
        skin->ApplyRegion(RectInt{0, 0, 4, 4});
    });
    engine_->Frame();
    EXPECT_EQ(UltilsFuntion::ToTexture2D(*target)->GetPixel(16, 16), Color(1.0f, 1.0f, 0.0f, 1.0f));
    RenderWorld::Get().RemoveBeforeRender(hook);
    hook = RenderWorld::Get().AddBeforeRender([&] {
        const Vec3 moved[] = {Vec3(10.0f, -5.0f, 0.0f), Vec3(10.0f, 5.0f, 0.0f), Vec3(20.0f, 5.0f, 0.0f),
                              Vec3(20.0f, -5.0f, 0.0f)};
        quad->SetVertexRange(0, moved);
    });
    engine_->Frame();
    EXPECT_EQ(UltilsFuntion::ToTexture2D(*target)->GetPixel(16, 16), Color(1.0f, 0.0f, 0.0f, 1.0f));
    RenderWorld::Get().RemoveBeforeRender(hook);
}

TEST_F(GlGpu, MouseIsThePrimaryPointerWithTheOriginBottomLeftAndTouchesStayTouches) {
    const Vec2 size = engine_->GetPlatform().ScreenSize();
    ASSERT_EQ(size, Vec2(320.0f, 200.0f));
    EXPECT_EQ(engine_->GetPlatform().SafeArea().width, 320.0f);
    EXPECT_EQ(engine_->GetPlatform().Id(), PlatformId::Desktop);  // the mouse path
    EXPECT_FALSE(engine_->GetPlatform().IsHeadless());
    // Let the X server's own events (the window appearing under the pointer) pass first.
    for (int i = 0; i < 3; ++i) {
        engine_->Frame();
        SDL_Delay(30);
    }

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.x = 10;
    down.button.y = 20;
    SDL_PushEvent(&down);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    engine_->Frame();
    EXPECT_TRUE(Input().GetMouseButtonDown(0));
    EXPECT_EQ(Input().MousePosition(), Vec2(10.0f, 180.0f));
    EXPECT_TRUE(Input().GetKeyDown(Key::Space));
    EXPECT_EQ(Input().TouchCount(), 0);

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    SDL_PushEvent(&up);
    // A finger, and the mouse event a platform would fake from it: only the touch counts.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    SDL_Event fake = down;
    fake.button.which = SDL_TOUCH_MOUSEID;
    fake.button.x = 160;
    fake.button.y = 50;
    SDL_PushEvent(&fake);
    engine_->Frame();
    EXPECT_TRUE(Input().GetMouseButtonUp(0));
    EXPECT_FALSE(Input().GetMouseButtonDown(0));
    EXPECT_FALSE(Input().GetMouseButton(0));
    ASSERT_EQ(Input().TouchCount(), 1);
    EXPECT_EQ(Input().GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input().GetTouch(0).position, Vec2(160.0f, 150.0f));
    EXPECT_EQ(Input().GetTouch(0).phase, TouchPhase::Began);
    // (The X server may move the real pointer meanwhile; the faked press must not.)
    EXPECT_NE(Input().MousePosition(), Vec2(160.0f, 150.0f));
}

TEST_F(GlGpu, FramePacingHoldsTheTargetRate) {
    engine_->time.targetFrameRate = 30;
    engine_->Frame();
    const double start = engine_->GetPlatform().Now();
    for (int i = 0; i < 6; ++i) {
        engine_->Frame();
    }
    const double elapsed = engine_->GetPlatform().Now() - start;
    // The cadence runs from each frame's deadline: when the first frame ended late (a busy machine), the
    // next one catches up, so the window can be up to a period short.
    EXPECT_GT(elapsed, 5.0 / 30.0 - 0.01);
    EXPECT_LT(elapsed, 6.0 / 30.0 + 0.15);
}

TEST_F(GlGpu, AResizedWindowChangesTheScreenAndTheCameraAspect) {
    Node& node = engine_->world.CreateNode("Camera");
    Camera& camera = node.AddComponent<Camera>();
    EXPECT_FLOAT_EQ(camera.Aspect(), 320.0f / 200.0f);
    static_cast<SdlPlatform&>(engine_->GetPlatform()).SetWindowSize(400, 400);
    for (int i = 0; i < 5 && engine_->GetPlatform().ScreenSize() != Vec2(400.0f); ++i) {
        SDL_Delay(20);
        engine_->Frame();
    }
    EXPECT_EQ(engine_->GetPlatform().ScreenSize(), Vec2(400.0f, 400.0f));
    EXPECT_FLOAT_EQ(camera.Aspect(), 1.0f);
    engine_->Frame();  // draws at the new size
    EXPECT_EQ(renderer_->Stats().cameras, 1);
}

// A mesh, texture and target that outlive one window are uploaded afresh to the next one, never drawn with
// the names of a context that is gone.
TEST_F(GlGpu, ResourcesOutliveTheirContext) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    auto quad = std::make_shared<Mesh>("Quad");
    quad->SetVertices({Vec3(-5, -5, 0), Vec3(-5, 5, 0), Vec3(5, 5, 0), Vec3(5, -5, 0)});
    quad->SetIndices({0, 1, 2, 0, 2, 3});
    auto skin = std::make_shared<Texture2D>(2, 2, false);
    auto material = std::make_shared<Material>(shaders::kUnlit);
    material->SetMainTexture(skin);
    for (const Color colour : {Color(0, 0, 1, 1), Color(0, 1, 0, 1)}) {
        Open(false);
        skin->Fill(colour);
        skin->Apply();
        TargetCamera(target);
        engine_->world.CreateNode("Quad").AddComponent<MeshRenderer>(material).settings.mesh = quad;
        engine_->Frame();
        EXPECT_EQ(UltilsFuntion::ToTexture2D(*target)->GetPixel(8, 8), colour);
    }
}

// An upload-only mesh gives up its CPU copy once the GPU has it and is still drawn from there; a new
// context cannot have it, so it draws nothing and asks for its streams, and draws again once they are set.
TEST_F(GlGpu, AnUploadOnlyMeshDropsItsCopyAndAsksForItAgainInANewContext) {
    auto target = std::make_shared<RenderTexture>(16, 16);
    auto quad = std::make_shared<Mesh>("Quad");
    quad->MarkUploadOnly();
    const auto fill = [&quad] {
        quad->SetVertices({Vec3(-5, -5, 0), Vec3(-5, 5, 0), Vec3(5, 5, 0), Vec3(5, -5, 0)});
        quad->SetIndices({0, 1, 2, 0, 2, 3});
    };
    fill();
    const auto material = std::make_shared<Material>(shaders::kUnlit);
    material->SetColor("_Color", Color(0, 1, 0, 1));
    const auto centre = [&target] { return UltilsFuntion::ToTexture2D(*target)->GetPixel(8, 8); };
    const auto scene = [&] {
        TargetCamera(target);
        engine_->world.CreateNode("Quad").AddComponent<MeshRenderer>(material).settings.mesh = quad;
    };
    scene();
    engine_->Frame();
    EXPECT_EQ(centre(), Color(0, 1, 0, 1));
    EXPECT_TRUE(quad->StreamsReleased());
    EXPECT_TRUE(quad->Vertices().empty());
    EXPECT_EQ(quad->IndexCount(), 6);
    engine_->Frame();
    EXPECT_EQ(centre(), Color(0, 1, 0, 1));

    Open(false);
    scene();
    engine_->Frame();
    EXPECT_EQ(centre(), Color(1, 0, 0, 1));  // the background: nothing to draw with
    EXPECT_TRUE(quad->StreamsWanted());
    fill();
    engine_->Frame();
    EXPECT_EQ(centre(), Color(0, 1, 0, 1));
    EXPECT_FALSE(quad->StreamsWanted());
}

// Culling skips what cannot show and nothing else: a mesh beside the view, and the cluster of a mesh
// that faces away; the picture is the same as with every mesh drawn whole, on GL and on GLES (which
// draws the visible ranges one by one).
TEST_F(GlGpu, CulledMeshesAndClustersLeaveThePictureAsItWas) {
    for (const bool gles : {false, true}) {
        Open(gles);
        if (IsSkipped()) {
            return;
        }
        auto target = std::make_shared<RenderTexture>(64, 64);
        TargetCamera(target);  // at z = -10 looking at +z
        // Three quads side by side; the middle one is wound to face +z, away from the camera.
        auto strip = std::make_shared<Mesh>("Strip");
        std::vector<Vec3> positions;
        std::vector<uint32_t> indices;
        std::vector<MeshCluster> clusters;
        for (int q = 0; q < 3; ++q) {
            const float x = -3.0f + 2.0f * static_cast<float>(q);
            const auto base = static_cast<uint32_t>(positions.size());
            positions.insert(positions.end(), {Vec3(x - 0.9f, -0.9f, 0), Vec3(x - 0.9f, 0.9f, 0),
                                               Vec3(x + 0.9f, 0.9f, 0), Vec3(x + 0.9f, -0.9f, 0)});
            if (q == 1) {
                indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
            } else {
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
        }
        strip->SetVertices(positions);
        strip->SetIndices(indices);
        for (int q = 0; q < 3; ++q) {
            const std::span<const uint32_t> six(indices.data() + q * 6, 6);
            clusters.push_back(MeshCluster{q * 6, 6, Vec3(-3.0f + 2.0f * static_cast<float>(q), 0, 0), 1.3f,
                                           TriangleNormalCone(positions, six)});
        }
        strip->SetClusters(clusters);
        auto green = std::make_shared<Material>(shaders::kUnlit);
        green->SetColor("_Color", Color(0.0f, 1.0f, 0.0f, 1.0f));
        engine_->world.CreateNode("Strip").AddComponent<MeshRenderer>(green).settings.mesh = strip;
        Node& aside = engine_->world.CreateNode("Aside");
        aside.SetPosition(Vec3(40.0f, 0.0f, 0.0f));
        aside.AddComponent<MeshRenderer>(green).settings.mesh = strip;

        engine_->Frame();
        const RenderStats culled = renderer_->Stats();
        const std::vector<uint8_t> withCulling = target->ReadBack(RectInt{0, 0, 64, 64});
        renderer_->SetCulling(false);
        engine_->Frame();
        const RenderStats whole = renderer_->Stats();
        const std::vector<uint8_t> without = target->ReadBack(RectInt{0, 0, 64, 64});

        EXPECT_EQ(culled.meshesCulled, 1) << gles;
        EXPECT_EQ(culled.clustersCulled, 1) << gles;
        EXPECT_EQ(culled.triangles, 4) << gles;
        EXPECT_EQ(culled.drawCalls, 1) << gles;  // the two outer quads in one command
        EXPECT_EQ(whole.triangles, 12) << gles;
        EXPECT_EQ(whole.meshesCulled + whole.clustersCulled, 0) << gles;
        EXPECT_TRUE(withCulling == without) << gles;
        int greenPixels = 0;
        for (size_t i = 0; i < withCulling.size(); i += 4) {
            greenPixels += withCulling[i] == 0 && withCulling[i + 1] == 255 ? 1 : 0;
        }
        EXPECT_GE(greenPixels, 150) << "the outer quads show";
        EXPECT_EQ(withCulling[(32 * 64 + 32) * 4], 255) << "the quad facing away does not";
    }
}

// Every built-in shader compiles and draws on desktop GL 3.3 core and on OpenGL ES 3.0.
TEST_F(GlGpu, EveryShaderDrawsOnDesktopGlAndGles) {
    for (const bool gles : {false, true}) {
        Open(gles);
        if (IsSkipped()) {
            return;
        }
        ASSERT_EQ(renderer_->IsGles(), gles);
        auto target = std::make_shared<RenderTexture>(64, 64);
        Camera& camera = TargetCamera(target);
        camera.settings.clearFlags = CameraClearFlags::Skybox;
        RenderSettings::skybox = std::make_shared<Material>(shaders::kSkyNebula);
        engine_->world.CreateNode("Sun").AddComponent<Light>();
        auto quad = std::make_shared<Mesh>("Quad");
        quad->SetVertices({Vec3(-1, -1, 0), Vec3(-1, 1, 0), Vec3(1, 1, 0), Vec3(1, -1, 0)});
        quad->SetUVs({Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
        quad->SetIndices({0, 1, 2, 0, 2, 3});
        quad->RecalculateNormals();
        float x = -3.0f;
        for (std::string_view shader : {shaders::kStandard, shaders::kUnlit, shaders::kPlanetHull,
                                        shaders::kPlanetSkin, shaders::kAtmosphere}) {
            Node& node = engine_->world.CreateNode(std::string(shader));
            node.localPosition = Vec3(x, 0.0f, 0.0f);
            node.AddComponent<MeshRenderer>(std::make_shared<Material>(shader)).settings.mesh = quad;
            x += 2.0f;
        }
        Node& beam = engine_->world.CreateNode("Beam");
        auto& line = beam.AddComponent<LineRenderer>();
        line.settings.material = std::make_shared<Material>(shaders::kParticlesAdditive);
        const Vec3 points[] = {Vec3(-3, 2, 0), Vec3(3, 2, 0)};
        line.SetPositions(points);
        auto& sparks = engine_->world.CreateNode("Sparks").AddComponent<ParticleSystem>();
        sparks.settings.material = std::make_shared<Material>(shaders::kParticlesAlpha);
        sparks.Emit(20);
        ASSERT_NO_THROW(engine_->Frame());
        // The sky, five meshes, one batch per particle material.
        EXPECT_EQ(renderer_->Stats().drawCalls, 1 + 5 + 2);
        // The sky was drawn behind everything: no pixel is left at the clear colour.
        const std::vector<uint8_t> pixels = target->ReadBack(RectInt{0, 0, 64, 64});
        int cleared = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            cleared += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 0 ? 1 : 0;
        }
        EXPECT_EQ(cleared, 0) << (gles ? "GLES" : "GL");
        RenderSettings::skybox.reset();
    }
}

}  // namespace
}  // namespace wb::test
