#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "content/sandbox/Sandbox.h"
#include "content/sandbox/SandboxPlanet.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Node.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

// The pictures need a GL context: the first test runs the rest of this file again in a child process
// under Xvfb (Mesa's software GL), where WB_GL_CHILD is set.
TEST(HullCullingUnderXvfb, RunsTheComparisonInAChild) {
    if (InGlChild()) {
        GTEST_SKIP() << "this is the child";
    }
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    EXPECT_EQ(RunSelfUnderXvfb("HullCullingGpu.*"), 0);
}

struct View {
    const char* name;
    Vec3 position;
    Vec3 lookAt;
};

using Picture = std::vector<uint8_t>;

// The sandbox planet, carved as a player would, seen from the views a player has: the whole planet,
// into a deep crater, along a tunnel, craters at the limb, and close to the far side with much of the
// planet out of the picture.
class HullCullingGpu : public ::testing::Test {
  protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 300;

    void SetUp() override {
        if (!InGlChild()) {
            GTEST_SKIP() << "runs in the Xvfb child of HullCullingUnderXvfb";
        }
        SdlSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.vsync = false;
        engine_ = std::make_unique<Engine>(std::make_unique<SdlPlatform>(settings));
        renderer_ = &engine_->AddSystem<RenderSystem>(engine_->GetRenderWorld(), engine_->time, true);
        Log::SetQuiet(true);
        BuildSandbox(*engine_);
        engine_->Frame();
        planet_ = FindNode("Planet")->GetComponent<sandbox::SandboxPlanet>();
        hull_ = FindNode("Hull")->GetComponent<MarchingCubesHullComponent>();
        camera_ = FindNode("Main Camera");
        skin_ = FindNode("Surface");
        atmosphere_ = FindNode("Atmosphere");

        // A deep crater facing the first view: craters stacked inward.
        const Vec3 deep = glm::normalize(Vec3(0.25f, 0.3f, -1.0f));
        for (int i = 0; i < 5; ++i) {
            planet_->Crater(deep * (8.0f - 0.9f * static_cast<float>(i)), 1.6f);
        }
        // A tunnel right through the planet's edge, along x.
        for (float x = -7.5f; x <= 7.5f; x += 0.4f) {
            planet_->Crater(Vec3(x, 5.2f, -3.0f), 0.9f);
        }
        // Small craters and a laser trench near the limb.
        for (int i = 0; i < 6; ++i) {
            const float a = 0.35f * static_cast<float>(i);
            planet_->Crater(Vec3(8.0f * std::cos(a + 1.9f), -3.0f, -8.0f * std::sin(a + 1.9f)), 0.8f);
        }
        for (int i = 0; i < 40; ++i) {
            const float a = 0.02f * static_cast<float>(i);
            planet_->Burn(Vec3(8.0f * std::sin(a - 0.4f), -1.0f, -8.0f * std::cos(a - 0.4f)), 0.6f);
        }
        // Game time stands still, so the molten glow and the particles are the same in every picture.
        engine_->time.timeScale = 0.0f;
        engine_->Frame();
    }
    void TearDown() override {
        if (engine_) {
            engine_->time.timeScale = 1.0f;
            engine_.reset();
        }
        Log::SetQuiet(false);
    }

    Picture Take(const View& view, bool culling) {
        camera_->SetPosition(view.position);
        camera_->SetRotation(LookRotation(view.lookAt - view.position));
        renderer_->SetCulling(culling);
        renderer_->RequestScreenshot();
        engine_->Frame();
        stats_ = renderer_->Stats();
        return renderer_->Screenshot().rgba;
    }
    void SetSkin(bool shown) {
        skin_->SetActive(shown);
        atmosphere_->SetActive(shown);
    }
    void SetLevels(int maxLevel) {
        hull_->settings.lod.maxLevel = maxLevel;
        engine_->Frame();  // the flush meshes everything again
    }
    // Keeps the pictures of a failed comparison for a look (WB_SCREENSHOT_DIR).
    static void Keep(const std::string& name, const Picture& picture) {
        if (const char* dir = std::getenv("WB_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
            const std::vector<uint8_t> png = EncodePng(kWidth, kHeight, picture);
            std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }

    const std::vector<View> views_ = {
        {"whole", Vec3(0.0f, 7.1f, -40.4f), Vec3(0.0f)},
        {"deep_crater", glm::normalize(Vec3(0.25f, 0.3f, -1.0f)) * 17.0f, Vec3(0.0f)},
        {"tunnel", Vec3(-30.0f, 5.2f, -3.0f), Vec3(0.0f, 5.2f, -3.0f)},
        {"limb", Vec3(-38.0f, -2.0f, 14.0f), Vec3(0.0f, -2.0f, 0.0f)},
        {"far_side_close", Vec3(2.0f, 1.0f, 14.0f), Vec3(0.0f, -2.0f, 5.0f)},
    };

    const std::vector<View> bareViews_ = {
        {"bare_whole", Vec3(0.0f, 7.1f, -40.4f), Vec3(0.0f)},
        {"bare_close", Vec3(-9.0f, 8.0f, -14.0f), Vec3(0.0f, 2.0f, -6.0f)},
    };
    static constexpr int kTolerance = 24;

    std::unique_ptr<Engine> engine_;
    RenderSystem* renderer_ = nullptr;
    sandbox::SandboxPlanet* planet_ = nullptr;
    MarchingCubesHullComponent* hull_ = nullptr;
    Node* camera_ = nullptr;
    Node* skin_ = nullptr;
    Node* atmosphere_ = nullptr;
    RenderStats stats_;
};

struct Difference {
    int pixels = 0;   // pixels whose colour differs at all
    int largest = 0;  // largest channel difference
    int beyond = 0;   // pixels off by more than the tolerance
};

Difference Compare(const Picture& a, const Picture& b, int tolerance) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])));
        }
        d.pixels += worst > 0 ? 1 : 0;
        d.beyond += worst > tolerance ? 1 : 0;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

TEST_F(HullCullingGpu, CullingAndCoarseGroundLeaveWhatThePlayerSees) {
    // With the coarse levels the planet has: culled against drawn whole.
    ASSERT_GT(hull_->settings.lod.maxLevel, 0);
    std::vector<Picture> coarse;
    for (const View& view : views_) {
        const Picture culled = Take(view, true);
        const RenderStats culledStats = stats_;
        const Picture whole = Take(view, false);
        EXPECT_LT(culledStats.triangles, stats_.triangles) << view.name << ": culling skipped nothing";
        const Difference d = Compare(culled, whole, 0);
        EXPECT_EQ(d.pixels, 0) << view.name << ": culling alone changed " << d.pixels << " pixels";
        if (d.pixels != 0) {
            Keep(std::string(view.name) + "_culled", culled);
            Keep(std::string(view.name) + "_whole", whole);
        }
        coarse.push_back(culled);
    }
    // The bare body without its skin, where every coarse chunk and every seam between levels shows.
    SetSkin(false);
    for (const View& view : bareViews_) {
        coarse.push_back(Take(view, true));
    }
    SetSkin(true);

    // Every chunk at full detail, drawn whole: the picture as it was before either.
    SetLevels(0);
    std::vector<Picture> full;
    for (const View& view : views_) {
        full.push_back(Take(view, false));
    }
    SetSkin(false);
    for (const View& view : bareViews_) {
        full.push_back(Take(view, false));
    }
    std::vector<View> all = views_;
    all.insert(all.end(), bareViews_.begin(), bareViews_.end());
    for (size_t v = 0; v < all.size(); ++v) {
        // Coarse ground sits within a fifth of a voxel of the full one and is lit from the same
        // gradients: a few steps of colour here and there, never a hole or a missing crater.
        // A gap between levels would show the sky or the molten inside: far beyond the tolerance.
        const Difference d = Compare(coarse[v], full[v], kTolerance);
        EXPECT_EQ(d.beyond, 0) << all[v].name << ": " << d.beyond << " pixels off by more than " << kTolerance
                               << " (largest " << d.largest << ")";
        if (v < views_.size()) {
            // Under the skin only craters show the body, and they keep full detail.
            EXPECT_LT(d.pixels, kWidth * kHeight / 200)
                << all[v].name << ": " << d.pixels << " pixels changed";
        }
        if (d.beyond != 0 || std::getenv("WB_SCREENSHOT_DIR") != nullptr) {
            Keep(std::string(all[v].name) + "_coarse", coarse[v]);
            Keep(std::string(all[v].name) + "_full", full[v]);
        }
    }
}

}  // namespace
}  // namespace wb::test
