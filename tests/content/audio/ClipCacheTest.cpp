/*
 * Exercises the clip cache from the outside: a sound is asked for by name and format, and the
 * tests watch whether its samples come from the maker function or from the file on disk. All of
 * them use the same generated wave, and a counter inside the maker tells the two sources apart.
 * The counter is a global shared by the tests, so the fixture's constructor sets it back to zero
 * before each one.
 */
#include "content/audio/ClipCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "../../engine/prefs/TempDataFolder.h"
#include "engine/core/Log.h"

namespace wb::sound {
namespace {

int makes = 0;
// Gives 2000 interleaved floats, which the tests treat as 1000 stereo frames. The result is the
// same on each call, so a remade clip can be compared with the first one for exact equality.
std::vector<float> MakeRamp() {
    ++makes;
    std::vector<float> s(2 * 1000);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    }
    return s;
}

class ClipCacheTest : public ::testing::Test {
  protected:
    ClipCacheTest() { makes = 0; }
    std::vector<float> Get() { return BakedOrMade("ramp", 16000, 2, MakeRamp); }
    std::filesystem::path File() const { return ClipCacheFolder() / "ramp.pcm"; }
    std::string Bytes() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // next read sees the full bytes.
    void Overwrite(const std::string& bytes) const { std::ofstream(File(), std::ios::binary) << bytes; }

    test::TempDataFolder folder;
};

TEST_F(ClipCacheTest, ASoundIsMadeOnceAndReadBackOnLaterRuns) {
    const std::vector<float> made = Get();
    EXPECT_EQ(makes, 1);
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_EQ(Get(), made);
    EXPECT_EQ(makes, 1) << "read back, not made again";
    // Another format of the same name is not taken for it.
    EXPECT_FALSE(ReadBakedClip(ClipCacheFolder(), "ramp", 48000, 2));
    EXPECT_FALSE(ReadBakedClip(ClipCacheFolder(), "ramp", 16000, 1));
}

TEST_F(ClipCacheTest, ABrokenFileIsMadeAnewNeverPlayed) {
    const std::vector<float> made = Get();
    const std::string good = Bytes();
    // Samples are taken to start at byte 40, four bytes each, so index 7 lands on byte 68. The
    // edit goes into a copy, leaving `good` intact for the other cases.
    auto withFloat = [&](size_t index, float value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + 40 + 4 * index, &value, sizeof(value));
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"empty", ""},
        {"cut inside the header", good.substr(0, 20)},
        {"cut inside the samples", good.substr(0, good.size() - 4)},
        {"longer than it says", good + "tail"},
        {"another magic", "X" + good.substr(1)},
        {"another version",
         [&] {
             std::string bytes = good;
             bytes[8] = static_cast<char>(kSynthesisVersion + 1);
             return bytes;
         }()},
        {"a sample changed", withFloat(7, 0.25f)},
        {"not a number", withFloat(7, std::numeric_limits<float>::quiet_NaN())},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        Overwrite(b.bytes);
        // Without this reset the count would run on, and the second case would see 2.
        makes = 0;
        EXPECT_EQ(Get(), made);
        EXPECT_EQ(makes, 1);
        EXPECT_EQ(Bytes(), good) << "baked again";
    }
}

TEST_F(ClipCacheTest, AnUnwritableDataFolderStillGivesTheSound) {
    // The cache folder's place is taken by a file, so nothing can be written there.
    std::filesystem::create_directories(ClipCacheFolder().parent_path());
    // The parent folder has to exist first, since an output stream creates no directories.
    std::ofstream(ClipCacheFolder()) << "not a folder";
    LogCapture log;
    EXPECT_EQ(Get().size(), 2000u);
    EXPECT_EQ(Get().size(), 2000u);
    EXPECT_EQ(makes, 2);
    EXPECT_TRUE(log.Contains("cannot bake \"ramp\""));
}

}  // namespace
}  // namespace wb::sound
