#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../../app/AppProcess.h"
#include "engine/Engine.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Node.h"

namespace wb::test {
namespace {

// The bloom needs a GL context: this runs the BloomGpu tests again in a child under Xvfb.
TEST(BloomUnderXvfb, RunsTheGpuTestsInAChild) {
    if (InGlChild()) {
        GTEST_SKIP() << "this is the child";
    }
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    EXPECT_EQ(RunSelfUnderXvfb("BloomGpu.*"), 0);
}

class BloomGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!InGlChild()) {
            GTEST_SKIP() << "runs in the Xvfb child of BloomUnderXvfb";
        }
    }
    void TearDown() override { engine_.reset(); }

    /// A window of `width` × `height` with a camera at -z looking at a square of `colour` at the origin,
    /// `side` world units wide (one pixel is about 0.12 units at 96 pixels high).
    void Open(bool gles, int width, int height, float side, Color colour) {
        engine_.reset();
        SdlSettings settings;
        settings.width = width;
        settings.height = height;
        settings.vsync = false;
        settings.gles = gles;
        engine_ = std::make_unique<Engine>(std::make_unique<SdlPlatform>(settings));
        renderer_ = &engine_->AddSystem<RenderSystem>(engine_->GetRenderWorld(), engine_->time, true);
        Node& cameraNode = engine_->world.CreateNode("Camera");
        cameraNode.SetPosition(Vec3(0.0f, 0.0f, -10.0f));
        Camera& camera = cameraNode.AddComponent<Camera>();
        camera.settings.clearFlags = CameraClearFlags::SolidColor;
        camera.settings.backgroundColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
        const float h = side * 0.5f;
        auto quad = std::make_shared<Mesh>("Square");
        quad->SetVertices({Vec3(-h, -h, 0), Vec3(-h, h, 0), Vec3(h, h, 0), Vec3(h, -h, 0)});
        quad->SetIndices({0, 1, 2, 0, 2, 3});
        auto material = std::make_shared<Material>(shaders::kUnlit);
        material->SetColor("_Color", colour);
        engine_->world.CreateNode("Square").AddComponent<MeshRenderer>(material).settings.mesh = quad;
    }

    /// The red channel of the window, rows bottom-up, after one frame with bloom on or off.
    std::vector<uint8_t> Red(bool bloom) {
        BloomSettings settings = renderer_->GetBloom();
        settings.enabled = bloom;
        renderer_->SetBloom(settings);
        renderer_->RequestScreenshot();
        engine_->Frame();
        EXPECT_EQ(renderer_->BloomApplied(), bloom);
        const RenderSystem::Capture& capture = renderer_->Screenshot();
        std::vector<uint8_t> red;
        for (size_t i = 0; i < capture.rgba.size(); i += 4) {
            red.push_back(capture.rgba[i]);
        }
        width_ = capture.width;
        return red;
    }
    uint8_t At(const std::vector<uint8_t>& red, int x, int y) const {
        return red[static_cast<size_t>(y * width_ + x)];
    }

    std::unique_ptr<Engine> engine_;
    RenderSystem* renderer_ = nullptr;
    int width_ = 0;
};

// A hot spot of a few pixels lights the dark around it, less the farther away; without bloom the dark
// stays black. A new window size gets targets of its own.
TEST_F(BloomGpu, AHotPixelGlowsAroundItself) {
    for (const bool gles : {false, true}) {
        for (const auto& [width, height] : {std::pair{96, 96}, std::pair{160, 96}}) {
            Open(gles, width, height, 0.25f, Color(6.0f, 6.0f, 6.0f, 1.0f));
            const std::vector<uint8_t> plain = Red(false);
            const std::vector<uint8_t> glowing = Red(true);
            const int cx = width / 2;
            const int cy = height / 2;
            const std::string where = (gles ? "GLES " : "GL ") + std::to_string(width);
            EXPECT_EQ(At(plain, cx, cy), 255) << where;
            EXPECT_EQ(At(glowing, cx, cy), 255) << where;
            for (const int d : {4, 8, 14}) {
                EXPECT_EQ(At(plain, cx + d, cy), 0) << where << " at " << d;
            }
            EXPECT_GT(At(glowing, cx + 4, cy), At(glowing, cx + 8, cy)) << where;
            EXPECT_GT(At(glowing, cx + 8, cy), At(glowing, cx + 14, cy)) << where;
            EXPECT_GE(At(glowing, cx + 14, cy), 1) << where;
            // Round: as far up as to the left.
            EXPECT_NEAR(At(glowing, cx, cy + 8), At(glowing, cx - 8, cy), 3) << where;
            // The far corner stays dark.
            EXPECT_LE(At(glowing, 0, 0), 1) << where;
        }
    }
}

// Nothing under the threshold glows: a lit grey square and the black around it come out as without bloom.
TEST_F(BloomGpu, ADimFrameStaysAsItIs) {
    for (const bool gles : {false, true}) {
        Open(gles, 96, 96, 3.0f, Color(0.6f, 0.6f, 0.6f, 1.0f));
        const std::vector<uint8_t> plain = Red(false);
        const std::vector<uint8_t> withBloom = Red(true);
        ASSERT_EQ(plain.size(), withBloom.size());
        int differing = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            differing += std::abs(plain[i] - withBloom[i]) > 1 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << (gles ? "GLES" : "GL");
        EXPECT_EQ(At(withBloom, 48, 48), At(plain, 48, 48));
        EXPECT_EQ(At(withBloom, 2, 2), 0);
    }
}

}  // namespace
}  // namespace wb::test
