/*
 * Checks that a snapshot component writes its render target to a PNG file below the data folder.
 * The fixture points WORLDBREAKER_DATA_DIR at a temporary folder and creates the component; the
 * tests then paint the target's pixels, call StartRender and decode the file to compare it byte
 * for byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineFixture.h"
#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "game/planet/RenderModelTo2D.h"

namespace wb::test {
namespace {

class Snapshots : public EngineFixture {
  protected:
    TempFolder folder{"wb-snapshots"};
    std::filesystem::path data = folder.Path();
    RenderTexturePtr target = std::make_shared<RenderTexture>(6, 4);
    RenderModelTo2D* snapshot = nullptr;

    Snapshots() {
        std::filesystem::remove_all(data);
        // Must come before AddComponent, because the component fixes its path pattern from this
        // folder when it is created.
        setenv("WORLDBREAKER_DATA_DIR", data.c_str(), 1);
        auto& component = world().CreateNode("Snapshot").AddComponent<RenderModelTo2D>();
        component.settings._renderTexture = target;
        snapshot = &component;
    }
    ~Snapshots() override {
        unsetenv("WORLDBREAKER_DATA_DIR");
        // StartRender leaves this static pointer on the target, which dies with the fixture, so it
        // is cleared here.
        RenderTexture::active = nullptr;
        std::filesystem::remove_all(data);
    }
    void Paint(uint8_t seed) {
        for (size_t i = 0; i < target->CpuPixels().size(); ++i) {
            // The cast wraps at 256: with seed 200, byte 18 is 254 and byte 19 is 1. Two seeds
            // below 256 that differ give different values at every position.
            target->CpuPixels()[i] = static_cast<uint8_t>(seed + i * 3);
        }
    }
    static DecodedImage Load(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        return DecodePng(bytes);
    }
};

TEST_F(Snapshots, PathPatternIsSetWhenCreated) {
    EXPECT_EQ(snapshot->PathSave, data.string() + "/RenderModel/{0}.png");
}

TEST_F(Snapshots, TwoShotsUnderOneNameLeaveTheSecondImage) {
    snapshot->settings.filename = "Earth";
    Paint(10);
    snapshot->StartRender();
    Paint(200);
    snapshot->StartRender();
    const auto folder = data / "RenderModel";
    // One entry means the second shot replaced the first and left no numbered or temporary file
    // beside it.
    ASSERT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    const DecodedImage image = Load(folder / "Earth.png");
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(image.rgba, target->CpuPixels());
    EXPECT_EQ(RenderTexture::active, target.get());
}

TEST_F(Snapshots, SlashesInTheNameMakeSubFolders) {
    snapshot->settings.filename = "planets/gas/Jupiter";
    Paint(1);
    snapshot->StartRender();
    const auto file = data / "RenderModel" / "planets" / "gas" / "Jupiter.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Load(file).rgba, target->CpuPixels());
}

// Used to dereference the missing target.
TEST_F(Snapshots, WithoutARenderTargetItSaysSoAndWritesNothing) {
    snapshot->settings._renderTexture = nullptr;
    snapshot->settings.filename = "Earth";
    LogCapture log;
    snapshot->StartRender();
    EXPECT_TRUE(log.Contains("no render target")) << "the failure is reported";
    EXPECT_TRUE(log.Contains("Snapshot"));
    EXPECT_FALSE(std::filesystem::exists(data / "RenderModel" / "Earth.png"));
}

}  // namespace
}  // namespace wb::test
