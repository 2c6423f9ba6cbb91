// The nine painted skins: the bake cache that spares a run the painting, the look each planet must have
// at a glance, the one full, paintable skin that follows the current planet while the others show small
// display-only ones, and the stand-ins that give way to the painted skins without losing a burn.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlanetScene.h"
#include "TempFolder.h"
#include "content/planets/PlanetLook.h"
#include "content/planets/PlanetSkinBaker.h"
#include "content/planets/PlanetSkinCache.h"
#include "content/planets/PlanetSkinPainter.h"
#include "content/ui/ListSprites.h"
#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "game/core/GameMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/TransformUltil.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintedSurface.h"

namespace wb::test {
namespace {

using planets::BakedOrPainted;
using planets::PaintSkin;
using planets::ReadBakedSkin;
using planets::WriteBakedSkin;

/// Points WORLDBREAKER_CACHE_DIR at a folder of its own while it lives.
class CacheFolder {
  public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes.
    CacheFolder() {
        if (const char* old = std::getenv("WORLDBREAKER_CACHE_DIR")) {
            previous_ = old;
        }
        ::setenv("WORLDBREAKER_CACHE_DIR", folder_.Path().c_str(), 1);
    }
    // Tells a variable that was unset from one that was set, so the environment ends up as it was
    // found. The body runs before the members are destroyed, so the variable stops naming the
    // folder before folder_ goes.
    ~CacheFolder() {
        if (previous_) {
            ::setenv("WORLDBREAKER_CACHE_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("WORLDBREAKER_CACHE_DIR");
        }
    }
    // A copy would restore the variable a second time, possibly while the first object still
    // relies on its own folder.
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

  private:
    TempFolder folder_;
    std::optional<std::string> previous_;
};

// Byte i is i * 7 + seed, cut to eight bits: seed 3 gives 3, 10, 17 and so on. Two different seeds
// differ at every byte, so a test can tell at once which pattern it got back.
std::vector<uint8_t> Pattern(int width, int height, uint8_t seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return rgba;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators take the bytes raw, without skipping whitespace. A file that cannot
    // be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    // Truncating matters for the shortened cases: without it, nothing should be left of the longer
    // file that was there before.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(PlanetSkinCache, TheFolderCarriesThePainterVersionAndFollowsTheOverride) {
    const CacheFolder cache;
    const std::filesystem::path folder = planets::SkinCacheFolder();
    // The version is part of the folder's name, so raising it makes the cache look in a new folder
    // instead of reading skins an older painter made.
    EXPECT_EQ(folder.filename(), "planets-v" + std::to_string(planets::kSkinPainterVersion));
    EXPECT_EQ(folder.parent_path(), std::filesystem::path(std::getenv("WORLDBREAKER_CACHE_DIR")));
}

TEST(PlanetSkinCache, ABrokenFileIsPaintedAgainAndBakedAfresh) {
    constexpr int kW = 16;
    constexpr int kH = 8;
    using Damage = std::function<void(std::string&)>;
    // Each entry edits the bytes of a valid file in place. The fixed offsets (0 to 5, 8 and 12)
    // follow the layout WriteBakedSkin produces, so a change to that layout has to be carried over
    // here or a case may damage something other than what its label says.
    const std::vector<std::pair<const char*, Damage>> damages{
        {"cut short", [](std::string& b) { b.resize(b.size() - 5); }},
        {"header only", [](std::string& b) { b.resize(32); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"one texel changed", [](std::string& b) { b[100] = static_cast<char>(b[100] ^ 0x5a); }},
        {"longer than it says", [](std::string& b) { b += "tail"; }},
        {"another painter's version", [](std::string& b) { b[8] = static_cast<char>(b[8] + 1); }},
        {"another size", [](std::string& b) { b[12] = static_cast<char>(b[12] + 1); }},
        {"not a skin at all", [](std::string& b) { b.replace(0, 6, "GARBAG"); }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // A new folder for each kind of damage, so the file baked at the end of one pass cannot
        // serve the next.
        const CacheFolder cache;
        const std::filesystem::path folder = planets::SkinCacheFolder();
        const std::vector<uint8_t> good = Pattern(kW, kH, 3);
        ASSERT_TRUE(WriteBakedSkin(folder, "Mars", kW, kH, good));
        // Shows that the file was readable before the damage, so the refusal below can be put down
        // to the damage alone.
        ASSERT_EQ(ReadBakedSkin(folder, "Mars", kW, kH), good);

        std::string bytes = ReadFile(folder / "Mars.bin");
        damage(bytes);
        WriteFile(folder / "Mars.bin", bytes);
        EXPECT_FALSE(ReadBakedSkin(folder, "Mars", kW, kH));

        int painted = 0;
        // Seed 9 rather than 3, so a result taken from the old file could not be mistaken for the
        // newly painted one.
        const std::vector<uint8_t> fresh = Pattern(kW, kH, 9);
        const auto paint = [&] {
            ++painted;
            return fresh;
        };
        // The damaged file is refused, so the painter runs once and its result is baked over the
        // old file, which is what lets the second call leave the count at 1.
        EXPECT_EQ(BakedOrPainted("Mars", kW, kH, paint), fresh);
        EXPECT_EQ(painted, 1);
        // Baked again: the next run reads it and paints nothing.
        EXPECT_EQ(BakedOrPainted("Mars", kW, kH, paint), fresh);
        EXPECT_EQ(painted, 1);
    }
}

TEST(PlanetSkinCache, AFolderThatCannotBeWrittenStillGivesThePaintedSkin) {
    const TempFolder folder;
    // An ordinary file in the way stops a folder from being created beneath it whatever rights the
    // user running the tests has, which taking away write permission would not ensure.
    const std::filesystem::path blocker = folder / "not-a-folder";
    WriteFile(blocker, "a file where the cache folder should be");
    const char* old = std::getenv("WORLDBREAKER_CACHE_DIR");
    // Saved by hand because CacheFolder would point the variable at its own folder. As there, the
    // copy is made before setenv.
    const std::optional<std::string> previous =
        old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("WORLDBREAKER_CACHE_DIR", blocker.c_str(), 1);
    int painted = 0;
    const std::vector<uint8_t> skin = Pattern(8, 4, 5);
    const auto paint = [&] {
        ++painted;
        return skin;
    };
    EXPECT_EQ(BakedOrPainted("Pluto", 8, 4, paint), skin);
    EXPECT_EQ(BakedOrPainted("Pluto", 8, 4, paint), skin);
    EXPECT_EQ(painted, 2) << "nothing could be baked, so each run paints";
    if (previous) {
        ::setenv("WORLDBREAKER_CACHE_DIR", previous->c_str(), 1);
    } else {
        ::unsetenv("WORLDBREAKER_CACHE_DIR");
    }
}

TEST(PlanetSkinCache, ASkinAskedForAtAnotherSizeIsNotReadFromTheFile) {
    const CacheFolder cache;
    const std::filesystem::path folder = planets::SkinCacheFolder();
    ASSERT_TRUE(WriteBakedSkin(folder, "Earth", 16, 8, Pattern(16, 8, 1)));
    // 8 by 16 takes the same 512 bytes as 16 by 8, so the length alone cannot reveal the mismatch;
    // the stored width and height have to be compared.
    EXPECT_FALSE(ReadBakedSkin(folder, "Earth", 8, 16));
    EXPECT_FALSE(ReadBakedSkin(folder, "Earth", 32, 16));
    // Nothing was written under this name: a missing file has to give an empty result, not another
    // planet's skin.
    EXPECT_FALSE(ReadBakedSkin(folder, "Venus", 16, 8));
}

// ---- the look --------------------------------------------------------------------------------------

struct Share {
    // Averages over the texels, with channels from 0 to 1; the three shares below are fractions of
    // the texel count. Blue excludes both green and white, but a bright texel with a slight green
    // tint can count as green and white.
    Vec3 mean{0.0f};
    float blue = 0.0f;   // blue well above red and green
    float green = 0.0f;  // green above red and blue
    float white = 0.0f;  // bright and nearly grey
};

// Every texel weighs the same, so the rows near the texture's poles, which cover little of the
// sphere, count as much as those at its equator. The thresholds in the tests are for this flat
// average. Alpha is ignored.
Share Measure(const std::vector<uint8_t>& rgba) {
    Share s;
    const float n = static_cast<float>(rgba.size() / 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const Vec3 c(rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f);
        s.mean += c / n;
        // For example (0.1, 0.2, 0.4) counts as blue: 0.4 is above 0.1 + 0.15 and above 0.2 +
        // 0.05.
        s.blue += (c.z > c.x + 0.15f && c.z > c.y + 0.05f) ? 1.0f / n : 0.0f;
        s.green += (c.y > c.x + 0.04f && c.y > c.z + 0.04f) ? 1.0f / n : 0.0f;
        const float spread = glm::max(glm::max(c.x, c.y), c.z) - glm::min(glm::min(c.x, c.y), c.z);
        // A sum above 2.5 means an average channel above about 0.83, and the small spread keeps
        // out bright but tinted texels.
        s.white += (c.x + c.y + c.z > 2.5f && spread < 0.12f) ? 1.0f / n : 0.0f;
    }
    return s;
}

/// The texel that lies toward `direction` from the centre (the paint package's UV sphere layout).
Vec3 TexelToward(const std::vector<uint8_t>& rgba, int w, int h, Vec3 direction) {
    // Unit length is needed because asin below takes d.y as the sine of the latitude.
    const Vec3 d = glm::normalize(direction);
    const float lon = std::atan2(d.z, d.x);
    float u = lon / (2.0f * 3.14159265f);
    // atan2 gives negative angles for half of the circle; taking the floor away moves them into 0
    // to 1. Toward -z the angle is -90 degrees, so u goes from -0.25 to 0.75, which is column 144
    // of 192.
    u -= std::floor(u);
    const float v = std::asin(d.y) / 3.14159265f + 0.5f;
    // The clamps catch the upper edge: straight along +y, v is 1 and the row would be h, one past
    // the last.
    const int x = glm::clamp(static_cast<int>(u * static_cast<float>(w)), 0, w - 1);
    const int y = glm::clamp(static_cast<int>(v * static_cast<float>(h)), 0, h - 1);
    const size_t i = static_cast<size_t>(y * w + x) * 4;
    return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
}

TEST(PlanetSkinLook, EachPlanetHasItsHueAndNoTwoAreAlike) {
    // A small size keeps this quick; the painters sample the sphere, so their colours do not depend on it.
    constexpr int kW = 192;
    constexpr int kH = 96;
    // Indexed by the enum's value, so the nine planets have to be numbered 0 to 8.
    std::array<Share, 9> shares;
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        shares[static_cast<size_t>(type)] = Measure(PaintSkin(type, kW, kH));
    }
    const auto& at = [&](PlanetType t) { return shares[static_cast<size_t>(t)]; };

    const Share earth = at(PlanetType::Earth);
    EXPECT_GT(earth.blue, 0.3f) << "Earth is mostly ocean";
    // The absolute shares alone would allow nearly as much land as sea; this asks for more than
    // three times as much.
    EXPECT_GT(earth.blue, 3.0f * earth.green);
    EXPECT_GT(earth.green, 0.04f) << "Earth has green land";
    EXPECT_GT(earth.white, 0.08f) << "Earth has ice and clouds";
    const Vec3 mars = at(PlanetType::Mars).mean;
    EXPECT_GT(mars.x, 1.4f * mars.y) << "Mars is rust red";
    EXPECT_GT(mars.x, 2.0f * mars.z);
    const Vec3 mercury = at(PlanetType::Mercury).mean;
    // Compares red with blue, the pair that a warm or a cold tint pulls apart.
    EXPECT_LT(glm::max(mercury.x, mercury.z) - glm::min(mercury.x, mercury.z), 0.06f) << "Mercury is grey";
    const Vec3 neptune = at(PlanetType::Neptune).mean;
    EXPECT_GT(neptune.z, 2.0f * neptune.x) << "Neptune is deep blue";
    EXPECT_GT(neptune.z, 1.5f * neptune.y);
    const Vec3 uranus = at(PlanetType::Uranus).mean;
    EXPECT_GT(uranus.y, uranus.x + 0.12f) << "Uranus is pale cyan";
    EXPECT_GT(uranus.z, uranus.x + 0.12f);
    EXPECT_GT(uranus.x, 0.5f);
    for (const PlanetType warm :
         {PlanetType::Jupiter, PlanetType::Saturn, PlanetType::Venus, PlanetType::Pluto}) {
        const Vec3 c = at(warm).mean;
        EXPECT_GT(c.x, c.z + 0.12f) << static_cast<int>(warm) << " is warm: cream, gold, yellow or tan";
        EXPECT_GT(c.y, c.z) << static_cast<int>(warm);
    }
    EXPECT_GT(at(PlanetType::Venus).mean.x + at(PlanetType::Venus).mean.y,
              at(PlanetType::Pluto).mean.x + at(PlanetType::Pluto).mean.y)
        << "Venus's clouds are brighter than Pluto's ground";

    // Starting b after a checks each of the 36 pairs once and never a planet against itself. The
    // distance is between mean colours, so two skins with different patterns but the same average
    // would still fail.
    for (size_t a = 0; a < shares.size(); ++a) {
        for (size_t b = a + 1; b < shares.size(); ++b) {
            const Vec3 d = shares[a].mean - shares[b].mean;
            EXPECT_GT(glm::length(d), 0.03f) << "planets " << a << " and " << b << " look alike";
        }
    }
}

TEST(PlanetSkinLook, NorthIsNearModelUpWithTheCapsOnIt) {
    constexpr int kW = 192;
    constexpr int kH = 96;
    // The surfaces' rest rotation turns model +z to the world's up: the caps sit near it.
    for (const PlanetType planet : {PlanetType::Earth, PlanetType::Mars}) {
        SCOPED_TRACE(static_cast<int>(planet));
        const std::vector<uint8_t> skin = PaintSkin(planet, kW, kH);
        const Vec3 axis = planets::PlanetNorth(planet);
        // The z part of a unit vector is the cosine of its angle to +z, so acos gives the tilt of
        // the axis.
        EXPECT_LT(glm::degrees(std::acos(axis.z)), 15.0f) << "north stays near model +z";
        const Vec3 north = TexelToward(skin, kW, kH, axis);
        // The darkest channel is tested, so all three must be high; a bright but coloured texel
        // would not pass as ice.
        EXPECT_GT(glm::min(glm::min(north.x, north.y), north.z), 0.8f) << "a white cap at the north pole";
    }
    const std::vector<uint8_t> mars = PaintSkin(PlanetType::Mars, kW, kH);
    // In this layout +y is the last row of the texture, a different place from the planet's north
    // near +z. White there would need a high blue, so a low blue is enough to rule out a cap.
    const Vec3 textureNorth = TexelToward(mars, kW, kH, Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_LT(textureNorth.z, 0.5f) << "no cap at the texture's own pole, which faces the camera";
}

TEST(PlanetSkinLook, SaturnsRingHasGapsAndItsBandsLeanWithIt) {
    const std::vector<uint8_t> ring = planets::PaintRing(planets::kRingWidth, 4);
    int gaps = 0;
    bool inGap = false;
    for (int x = 0; x < planets::kRingWidth; ++x) {
        // Reads the alpha of the first row; less than half opaque counts as gap.
        const bool gap = ring[static_cast<size_t>(x) * 4 + 3] < 128;
        // Counts entries into a gap rather than its texels, so a wide gap counts once: alphas 255,
        // 0, 0, 255, 0 give two.
        gaps += gap && !inGap ? 1 : 0;
        inGap = gap;
    }
    EXPECT_GE(gaps, 2) << "the wide gap and the thin one";
    const Vec3 north = planets::PlanetNorth(PlanetType::Saturn);
    EXPECT_NEAR(glm::degrees(std::acos(north.z)), 20.0f, 0.5f);
}

// ---- in the game -----------------------------------------------------------------------------------

class PlanetSkins : public PlanetScene {
  protected:
    // The baker is looked up on the node that holds the surfaces, so it can be reached only after
    // a scene has been started.
    planets::PlanetSkinBaker& baker() {
        auto* b = planet().trContainSurface->GetComponent<planets::PlanetSkinBaker>();
        EXPECT_NE(b, nullptr);
        return *b;
    }
    // Surfaces are indexed by the planet's enum value. The texture is fetched through the
    // component at each call, so the tests see whatever the planet wears at that moment.
    PaintableTexture& skin(PlanetType type) {
        return *surface(static_cast<int>(type)).GetComponent<PaintableTextureComponent>()->texture;
    }
    // The ring is the first child of Saturn's surface with a paintable texture of its own.
    PaintableTexture& ring() {
        Node& saturn = surface(static_cast<int>(PlanetType::Saturn));
        for (int i = 0; i < saturn.ChildCount(); ++i) {
            if (auto* paintable = saturn.Child(i)->GetComponent<PaintableTextureComponent>()) {
                return *paintable->texture;
            }
        }
        ADD_FAILURE() << "Saturn has no ring";
        // A reference has to come back even when the search fails. The failure is already
        // recorded, and Saturn's own skin lets the test run on.
        return skin(PlanetType::Saturn);
    }
    // Pixels is what shows now, burns included, and Original is the look without them, so equality
    // means that nothing is burnt.
    static bool SameAsOriginal(const PaintableTexture& t) {
        return std::equal(t.Pixels().begin(), t.Pixels().end(), t.Original().begin());
    }
    // Looks at Original, so a burn does not change the answer. The size is compared first, which
    // keeps std::equal from running past the end of a texture of another size.
    static bool Shows(const PaintableTexture& t, const std::vector<uint8_t>& rgba) {
        return t.Original().size() == rgba.size() &&
               std::equal(rgba.begin(), rgba.end(), t.Original().begin());
    }
    /// The full skin baked in the shared test cache (painted and baked there first when it is missing).
    static std::vector<uint8_t> Baked(PlanetType type) {
        // Uses the enum value as an index into the name table, so the table has to list the
        // planets in enum order.
        const std::string name(EnumNames<PlanetType>::values[static_cast<size_t>(type)].first);
        return BakedOrPainted(name, planets::kSkinWidth, planets::kSkinHeight,
                              [type] { return PaintSkin(type, planets::kSkinWidth, planets::kSkinHeight); });
    }
    // Runs the same shrinking on the full skin as the expected value, so the display-only skins
    // can be compared byte for byte.
    static std::vector<uint8_t> Small(const std::vector<uint8_t>& full) {
        return planets::ShrinkSkin(full, planets::kSkinWidth, planets::kSkinHeight,
                                   planets::kSmallSkinFactor);
    }
    /// Whether `t` is a display-only skin at the small size showing `full` shrunk.
    static void ExpectSmall(const PaintableTexture& t, const std::vector<uint8_t>& full) {
        EXPECT_FALSE(t.Paintable()) << "no paint data off the centre";
        EXPECT_EQ(t.Width(), planets::kSmallSkinWidth);
        EXPECT_EQ(t.Height(), planets::kSmallSkinHeight);
        EXPECT_TRUE(Shows(t, Small(full))) << "the baked skin, shrunk";
    }
    static void ExpectFull(const PaintableTexture& t, const std::vector<uint8_t>& full) {
        EXPECT_TRUE(t.Paintable());
        EXPECT_EQ(t.Width(), planets::kSkinWidth);
        EXPECT_EQ(t.Height(), planets::kSkinHeight);
        EXPECT_TRUE(Shows(t, full)) << "the baked skin at full size";
    }
    /// A burn on a few texels of row 300, the way a brush leaves one.
    static void Burn(PaintableTexture& t) {
        // Four bytes a texel, row by row, starting at column 40. The skin has to be more than 300
        // rows high, so burn a planet while it wears its full skin.
        const size_t at = static_cast<size_t>(300 * t.Width() + 40) * 4;
        for (size_t i = 0; i < 8; ++i) {
            // Offset 3 is the alpha byte: a burn clears alpha and leaves the colour, for eight
            // texels in a row.
            t.MutablePixels()[at + i * 4 + 3] = 0;
        }
        // The rectangle covers exactly the eight texels written above: x 40, y 300, eight wide and
        // one high. Pixels changed by hand have to be reported like this before the next upload.
        t.MarkDirty({40, 300, 8, 1});
    }
};

TEST_F(PlanetSkins, ThePlanetEnteredWearsItsPaintedSkinAndItsBurnsStayUntilAReset) {
    // Fetched before the game starts, so the skin is already in the cache when the planet is
    // entered and does not have to be painted during the test.
    const std::vector<uint8_t> baked = Baked(PlanetType::Mars);
    StartGameplay(PlanetType::Mars);
    PaintableTexture& mars = skin(PlanetType::Mars);
    ExpectFull(mars, baked);

    planet().ForceDestroyAtPos(Vec3(0.0f, 0.0f, -8.0f), 2.0f, 1, 0, PaintType::PaintShape, 2.0f, 1.0f);
    Step(1);
    ASSERT_FALSE(SameAsOriginal(mars)) << "the hit burnt the skin";
    // A copy, since the texture goes on changing its own buffer and a view of it would be compared
    // with itself.
    const std::vector<uint8_t> burnt(mars.Pixels().begin(), mars.Pixels().end());
    // Frames go by and the settings open and close: the planet in play keeps what it wears.
    Step(30);
    // A zero time scale stands in for the open settings, while frames still run. It is set back to
    // 1 before the comparison, so both the pause and the return from it are covered.
    Engine::Get().time.timeScale = 0.0f;
    Step(10);
    Engine::Get().time.timeScale = 1.0f;
    Step(10);
    EXPECT_TRUE(std::equal(burnt.begin(), burnt.end(), mars.Pixels().begin())) << "the burn is still there";
    ExpectFull(mars, baked);

    planet().ResetPlanet(static_cast<int>(PlanetType::Mars));
    // The reset has to clear the burn and also keep the baked look; the second comparison would
    // catch a reset to some other skin.
    EXPECT_TRUE(SameAsOriginal(mars));
    EXPECT_TRUE(std::equal(mars.Pixels().begin(), mars.Pixels().end(), baked.begin()));
}

TEST_F(PlanetSkins, OnlyThePlanetOnShowHoldsPaintDataAndBrushesPassTheOthersBy) {
    // All nine are baked before Home starts, so the game finds each one in the cache. That is why
    // nothing may be pending further down.
    std::array<std::vector<uint8_t>, 9> baked;
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        baked[static_cast<size_t>(type)] = Baked(type);
    }
    StartHome();
    PassStartUpPanel();
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        SCOPED_TRACE(std::string(name));
        // Home opens with Earth at the centre, so Earth holds the full skin and the other eight
        // the small one.
        if (type == PlanetType::Earth) {
            ExpectFull(skin(type), baked[static_cast<size_t>(type)]);
        } else {
            ExpectSmall(skin(type), baked[static_cast<size_t>(type)]);
        }
    }
    EXPECT_FALSE(ring().Paintable()) << "Saturn's ring is display-only with its planet";
    EXPECT_EQ(baker().Pending(), 0);

    // A side planet in reach of a brush (as in a swipe, when three are shown) takes no paint.
    Node& mars = surface(static_cast<int>(PlanetType::Mars));
    // An inactive surface could be passed over for that reason alone. Making it active leaves the
    // missing paint data as the reason the brush passes it by.
    mars.SetActive(true);
    const std::vector<uint8_t> before(skin(PlanetType::Mars).Pixels().begin(),
                                      skin(PlanetType::Mars).Pixels().end());
    const Vec3 onMars = mars.TransformPoint(Vec3(0.0f, 0.0f, -1.5f));
    // Zero is the brush's own report, and the pixel comparison after it checks that nothing was
    // changed unreported.
    EXPECT_EQ(planet().sphereBrush->Paint(onMars), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), skin(PlanetType::Mars).Pixels().begin()));
    const std::vector<PaintTarget> targets = PaintableTextureComponent::ActiveTargets();
    for (const PaintTarget& target : targets) {
        // A display-only texture may be listed as a target, but one that can be painted has to be
        // Earth's.
        EXPECT_TRUE(!target.texture->Paintable() || target.texture == &skin(PlanetType::Earth));
    }
}

TEST_F(PlanetSkins, SwitchingMakesTheNewPlanetPaintableWithItsBakedSkinAndShrinksTheOld) {
    // The three expected skins are fetched first, so the switches below find them in the cache.
    const std::vector<uint8_t> earth = Baked(PlanetType::Earth);
    const std::vector<uint8_t> saturn = Baked(PlanetType::Saturn);
    const std::vector<uint8_t> venus = Baked(PlanetType::Venus);
    StartGameplay(PlanetType::Earth);
    Burn(skin(PlanetType::Earth));

    planet().SwitchPlanet(static_cast<int>(PlanetType::Saturn));
    Step(1);
    ExpectFull(skin(PlanetType::Saturn), saturn);
    ExpectSmall(skin(PlanetType::Earth), earth);
    // The small skin is a fresh one made from the bake, so a burn on the full skin is not carried
    // over to it.
    EXPECT_TRUE(SameAsOriginal(skin(PlanetType::Earth))) << "Earth's burn went with its paint data";
    ASSERT_TRUE(ring().Paintable()) << "the ring comes into play with Saturn";
    // Copied before the hit below, to compare with once Saturn has left the centre.
    const std::vector<uint8_t> ringLook(ring().Original().begin(), ring().Original().end());
    Node& ringNode =
        *TransformUltil::FindTransformRecursive(&surface(static_cast<int>(PlanetType::Saturn)), "Ring");
    // The point lies 1.6 skin radii from the centre along the ring's own x axis, outside the
    // sphere, so the hit lands on the ring. Going through the node's transform takes in its tilt.
    planet().ForceDestroyAtPos(ringNode.TransformPoint(Vec3(planets::kSkinRadius * 1.6f, 0.0f, 0.0f)), 2.0f,
                               1, 0, PaintType::PaintSphere, 2.0f, 1.0f);
    Step(1);
    ASSERT_FALSE(SameAsOriginal(ring())) << "a hit on the ring burns it";

    planet().SwitchPlanet(static_cast<int>(PlanetType::Venus));
    Step(1);
    ExpectFull(skin(PlanetType::Venus), venus);
    ExpectSmall(skin(PlanetType::Saturn), saturn);
    EXPECT_FALSE(ring().Paintable());
    // Checks Pixels rather than Original, so a burn still on show would be found.
    EXPECT_TRUE(std::equal(ringLook.begin(), ringLook.end(), ring().Pixels().begin()))
        << "the ring shows its unburnt look";

    // Back home and along the carousel: the planet that comes to the centre is the paintable one.
    planet().BackToHome();
    Step(1);
    // From Venus, this slide brings Earth to the centre. The assertion after the step guards that,
    // because the expectations below name both planets.
    planet().SlidePlanet(false, false);
    Step(1);
    ASSERT_EQ(planet().currentPlanet, PlanetType::Earth);
    ExpectFull(skin(PlanetType::Earth), earth);
    ExpectSmall(skin(PlanetType::Venus), venus);
    // Counts over all nine, which would also catch a planet left paintable by one of the earlier
    // switches.
    int full = 0;
    for (int i = 0; i < 9; ++i) {
        full += skin(static_cast<PlanetType>(i)).Paintable() ? 1 : 0;
    }
    EXPECT_EQ(full, 1) << "one full skin at a time";
}

TEST_F(PlanetSkins, AfterManySwitchesEachPlanetShowsItsOwnSkinAndOneFullSkinIsHeld) {
    // The full skin's buffers and engine texture pass from planet to planet: none may still show another's.
    StartGameplay(PlanetType::Earth);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 9; ++i) {
            // Steps of 4 around 9 reach each planet once per round: 0, 4, 8, 3, 7, 2, 6, 1, 5,
            // then 1, 5, 0, 4, 8, 3, 7, 2, 6. No planet follows itself, even between the rounds,
            // so after the first each switch really changes the planet.
            planet().SwitchPlanet((i * 4 + round) % 9);
            Step(1);
            // Burning each planet in turn marks the buffers that are passed on, so a leftover from
            // the previous owner would show on the next one.
            Burn(skin(planet().currentPlanet));
            Step(1);
        }
    }
    int fullTextures = 0;
    // The pointers serve as identities only, to find two planets holding the same texture; they
    // are never followed.
    std::vector<const Texture2D*> shown;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        Node& node = surface(i);
        const PaintableTexture& t = skin(static_cast<PlanetType>(i));
        auto* renderer = node.GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer != nullptr && renderer->settings.material);
        const std::shared_ptr<Texture2D> texture = renderer->settings.material->GetTexture("_MainTex");
        ASSERT_TRUE(texture);
        // The material and the painted surface have to hold the same object. After a swap that
        // updated just one of them, the planet would go on drawing the old texture.
        EXPECT_EQ(texture, node.GetComponent<PaintedSurface>()->Texture());
        // Asserted before the pixels are compared: equal sizes first, then equal content.
        ASSERT_EQ(texture->Width(), t.Width());
        ASSERT_EQ(texture->Height(), t.Height());
        // Compares with Pixels, burns included, so the last upload has to have taken place as
        // well.
        EXPECT_TRUE(std::ranges::equal(texture->GetPixels32(), t.Pixels())) << "the engine shows the skin";
        EXPECT_EQ(std::ranges::count(shown, texture.get()), 0) << "no two planets share an engine texture";
        shown.push_back(texture.get());
        fullTextures += texture->Width() == planets::kSkinWidth ? 1 : 0;
    }
    EXPECT_EQ(fullTextures, 1) << "one full-size engine texture at a time";
    ExpectFull(skin(planet().currentPlanet), Baked(planet().currentPlanet));
    // The last planet was burnt after its final switch, so its burn must still be there;
    // ExpectFull above looks at Original and would not notice a loss.
    EXPECT_FALSE(SameAsOriginal(skin(planet().currentPlanet))) << "the burn shows on the planet in play";
}

TEST_F(PlanetSkins, EveryPlanetPutsOnItsPaintedSkinAndItsThumbnailShowsIt) {
    StartHome();
    PassStartUpPanel();
    // Waits for the outstanding skins instead of stepping until they arrive, which keeps the test
    // independent of the speed of the workers.
    baker().FinishAll();
    Step(1);
    EXPECT_EQ(baker().Pending(), 0);
    const auto& sprites = GameMgr::instance->spriteMgr->spritePlanets;
    // Drawn now from the surfaces as they stand. Thumbnails that the game had drawn earlier, from
    // other skins, would differ from these.
    const auto fresh = ui::PlanetThumbnails(*planet().trContainSurface);
    ASSERT_EQ(sprites.size(), fresh.size());
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        SCOPED_TRACE(std::string(name));
        const auto baked =
            ReadBakedSkin(planets::SkinCacheFolder(), name, planets::kSkinWidth, planets::kSkinHeight);
        ASSERT_TRUE(baked);
        const auto small = ReadBakedSkin(planets::SkinCacheFolder(), std::string(name) + "-small",
                                         planets::kSmallSkinWidth, planets::kSmallSkinHeight);
        ASSERT_TRUE(small) << "the small skin is baked too";
        // The small file has to be the full one shrunk, not a separate painting at the small size,
        // or a planet would change its look when it comes to the centre.
        EXPECT_EQ(*small, Small(*baked));
        if (type == planet().currentPlanet) {
            ExpectFull(skin(type), *baked);
        } else {
            ExpectSmall(skin(type), *baked);
        }
        const size_t i = static_cast<size_t>(type);
        // Sprites are stored in enum order, like the surfaces.
        EXPECT_EQ(sprites[i]->image->pixels, fresh[i]->image->pixels) << "the thumbnail was drawn again";
    }
}

/// A bake cache of its own holding every planet's skins but the ones named, so that a case sees a
/// first run for those without painting all nine.
class PlanetSkinsFirstRun : public PlanetSkins {
  protected:
    void Leave(std::initializer_list<PlanetType> missing) {
        // Collected in memory first, while the variable still names the shared cache. After the
        // switch below, Baked would look in the new empty folder and paint each skin again.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        for (const auto& [name, type] : EnumNames<PlanetType>::values) {
            if (std::find(missing.begin(), missing.end(), type) == missing.end()) {
                files.emplace_back(std::string(name), Baked(type));
            }
        }
        // From here on the cache folder is the new one, so it has to happen before the writes and
        // before the scene starts.
        cache_.emplace();
        const std::filesystem::path folder = planets::SkinCacheFolder();
        for (const auto& [name, full] : files) {
            // A failed ASSERT leaves only this helper, not the test that called it; the failure is
            // recorded all the same.
            ASSERT_TRUE(WriteBakedSkin(folder, name, planets::kSkinWidth, planets::kSkinHeight, full));
            ASSERT_TRUE(WriteBakedSkin(folder, name + "-small", planets::kSmallSkinWidth,
                                       planets::kSmallSkinHeight, Small(full)));
        }
    }
    // Held by the fixture rather than by Leave, so the folder lasts for the whole test. It is
    // empty until Leave is called, and the shared cache is in use until then.
    std::optional<CacheFolder> cache_;
};

TEST_F(PlanetSkinsFirstRun, HomeShowsAStandInThatGivesWayToThePaintedSkinWithItsBurn) {
    // The expected skins have to come from the shared cache, so they are fetched before Leave
    // turns to one without them.
    const std::vector<uint8_t> earth = Baked(PlanetType::Earth);
    const std::vector<uint8_t> pluto = Baked(PlanetType::Pluto);
    Leave({PlanetType::Earth, PlanetType::Pluto});
    planets::PlanetSkinBaker::HoldWorkers(true);
    StartHome();
    // The reference is kept through the whole test, so the painted skin has to arrive in this same
    // texture object and not in a new one.
    PaintableTexture& t = skin(PlanetType::Earth);
    ASSERT_TRUE(t.Paintable());
    EXPECT_TRUE(Shows(t, planets::StandInSkin(PlanetType::Earth, planets::kSkinWidth, planets::kSkinHeight)))
        << "Home does not wait for Earth to be painted";
    EXPECT_TRUE(
        Shows(skin(PlanetType::Pluto),
              planets::StandInSkin(PlanetType::Pluto, planets::kSmallSkinWidth, planets::kSmallSkinHeight)));
    EXPECT_GE(baker().Pending(), 1);
    Burn(t);
    // The alpha of the first texel Burn clears: row 300, column 40, byte 3.
    const uint8_t burnt = t.Pixels()[static_cast<size_t>(300 * t.Width() + 40) * 4 + 3];

    // Released before FinishAll, which waits for work that held workers would not do.
    planets::PlanetSkinBaker::HoldWorkers(false);
    baker().FinishAll();
    Step(1);
    EXPECT_EQ(baker().Pending(), 0);
    ASSERT_TRUE(t.Paintable());
    EXPECT_TRUE(Shows(t, earth)) << "the painted skin came";
    EXPECT_EQ(t.Pixels()[static_cast<size_t>(300 * t.Width() + 40) * 4 + 3], burnt) << "the burn stays";
    ExpectSmall(skin(PlanetType::Pluto), pluto);
    // Read from the test's own folder, from which Leave had kept Earth out, so this file can only
    // have been written during the run.
    EXPECT_TRUE(ReadBakedSkin(planets::SkinCacheFolder(), "Earth", planets::kSkinWidth, planets::kSkinHeight))
        << "baked for the next run";
}

TEST_F(PlanetSkinsFirstRun, ThePlanetInPlayWaitsForItsPaintedSkin) {
    const std::vector<uint8_t> pluto = Baked(PlanetType::Pluto);
    Leave({PlanetType::Pluto});
    // Play pressed at the first frame of Home, as `--gameplay` does: the worker has only just begun.
    StartHome();
    // The planet is set directly, without sliding the carousel, so no frames pass in which the
    // skin could be finished unnoticed.
    planet().currentPlanet = PlanetType::Pluto;
    planet().EnterGameplay();
    Step(1);
    ExpectFull(skin(PlanetType::Pluto), pluto);
}

TEST(PlanetSkinStandIn, ABurnOnAStandInStaysWhenThePaintedSkinArrives) {
    constexpr int kW = 32;
    constexpr int kH = 16;
    PaintableTexture t =
        PaintableTexture::UvSphere(kW, kH, 1.0f, planets::StandInSkin(PlanetType::Pluto, kW, kH));
    // A burn on a few texels of one row.
    const size_t burnt = static_cast<size_t>(5 * kW + 7) * 4;
    t.MutablePixels()[burnt + 3] = 0;
    t.MarkDirty({7, 5, 1, 1});
    const std::vector<uint8_t> painted = PaintSkin(PlanetType::Pluto, kW, kH);
    // Has to merge rather than overwrite: unburnt texels take the new colours and the burnt one
    // keeps its alpha.
    t.ReplaceOriginal(painted);
    EXPECT_EQ(t.Pixels()[burnt + 3], 0) << "the burn stays";
    EXPECT_EQ(t.Pixels()[burnt + 4], painted[burnt + 4]) << "its unburnt neighbour shows the painted skin";
    // Before the exchange the dirty area was the single burnt texel; now each texel may have a new
    // colour, so it has to grow to the full 32 by 16.
    EXPECT_EQ(t.DirtyRect(), (TexelRect{0, 0, kW, kH})) << "the whole skin goes up again";
    t.Clear();
    EXPECT_TRUE(std::equal(t.Pixels().begin(), t.Pixels().end(), painted.begin()))
        << "a reset shows the painted skin";
}

}  // namespace
}  // namespace wb::test
