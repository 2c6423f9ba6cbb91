#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "ScreenScene.h"
#include "content/ui/SpriteHolderFill.h"
#include "content/ui/WeaponIcons.h"
#include "content/weapons/WeaponLook.h"
#include "content/weapons/WeaponMeshes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/util/TransformUltil.h"

namespace wb::test {
namespace {

// Weapon table rows.
constexpr size_t kLaser = 0;
constexpr size_t kBigRocket = 1;

/// The rows whose templates this build always has: big rocket, meteorite, small rockets, warship, bomb.
constexpr std::array<size_t, 5> kModelled{1, 3, 4, 7, 8};
/// The rows of the weapons whose templates may come later: laser ship, beam ship, shield ship, dragon.
constexpr std::array<std::pair<size_t, const char*>, 4> kLater{{{2, "Weapons/Lasership1"},
                                                                {5, "Weapons/Lasership2"},
                                                                {6, "Weapons/ShipShield2"},
                                                                {9, "Weapons/Cyber Twin Dragon"}}};

TemplatePtr BoxModel() {
    auto tmpl = std::make_shared<Template>("box");
    weaponmesh::MeshBuilder mesh;
    mesh.Box(Vec3(0.0f), Vec3(1.0f), Color(0.6f, 0.6f, 0.7f, 1.0f));
    weaponlook::AddMesh(tmpl->Root(), "Box", mesh.Build("box"), weaponlook::Metal());
    return tmpl;
}

TEST(WeaponIcons, AWeaponWithoutAModelKeepsItsDrawnIconAndOneWithAModelIsRepaintedInPlace) {
    const auto drawn = ui::WeaponIcons();
    ASSERT_EQ(drawn.size(), 10u);
    auto meshless = std::make_shared<Template>("meshless");
    meshless->Root().CreateChild("Exhaust");
    weaponlook::AddMesh(meshless->Root(), "Smoke",
                        BoxModel()->Root().Child(0)->GetComponent<MeshFilter>()->settings.mesh,
                        weaponlook::Smoke());
    const TemplatePtr box = BoxModel();
    struct Case {
        const char* what;
        size_t row;
        ui::WeaponTemplateLookup lookup;
        bool repainted;
    };
    const Case cases[] = {
        {"the template is missing", kBigRocket, [](PrefabName) { return TemplatePtr(); }, false},
        {"the template has no mesh", kBigRocket, [&](PrefabName) { return meshless; }, false},
        {"no lookup at all", kBigRocket, {}, false},
        {"the laser has no model, whatever the lookup says", kLaser, [&](PrefabName) { return box; }, false},
        {"a template with a mesh", kBigRocket, [&](PrefabName) { return box; }, true},
    };
    for (const Case& c : cases) {
        auto icons = ui::WeaponIcons();
        Sprite& icon = *icons[c.row];
        const UiImage* image = icon.image.get();
        const uint64_t version = image->version;
        EXPECT_EQ(ui::PaintWeaponIcon(icon, c.row, c.lookup), c.repainted) << c.what;
        EXPECT_EQ(icon.image.get(), image)
            << c.what << ": the same image, so every holder of the sprite sees it";
        EXPECT_EQ(image->pixels != drawn[c.row]->image->pixels, c.repainted) << c.what;
        EXPECT_EQ(image->version != version, c.repainted) << c.what << ": the GPU copy follows a new version";
        EXPECT_EQ(image->width, 128) << c.what;
    }
}

TEST(WeaponIcons, SmallRocketsShowThreeRocketsWhereTheLaunchHasOne) {
    const TemplatePtr box = BoxModel();
    const auto one = ui::RenderWeaponIcon(kBigRocket, [&](PrefabName) { return box; });
    const auto three = ui::RenderWeaponIcon(4, [&](PrefabName name) {
        EXPECT_EQ(name, PrefabName::SmallRocket);
        return box;
    });
    ASSERT_TRUE(one && three);
    const auto opaque = [](const UiImage& image) {
        int n = 0;
        for (size_t i = 3; i < image.pixels.size(); i += 4) {
            n += image.pixels[i] == 255 ? 1 : 0;
        }
        return n;
    };
    // Three boxes framed together each come out smaller than one alone.
    EXPECT_LT(opaque(*three), opaque(*one));
}

class WeaponIconsAtHome : public ScreenScene {
  protected:
    std::vector<std::shared_ptr<Sprite>>& Icons() { return GameMgr::instance->spriteMgr->spriteWeapons; }
    bool Repainted(size_t row) { return Icons()[row]->image->pixels != drawn[row]->image->pixels; }
    int RepaintedCount() {
        int n = 0;
        for (size_t row = 0; row < Icons().size(); ++row) {
            n += Repainted(row) ? 1 : 0;
        }
        return n;
    }
    const std::vector<std::shared_ptr<Sprite>> drawn = ui::WeaponIcons();
};

TEST_F(WeaponIconsAtHome, TheModelsReplaceTheDrawnIconsOneAFrameAfterHomeIsUpAndTheTrayShowsThem) {
    world().LoadScene("Home");
    Step(1);
    ASSERT_NE(GameMgr::instance, nullptr);
    ASSERT_EQ(Icons().size(), 10u);
    EXPECT_EQ(RepaintedCount(), 0) << "Home's first frame does not wait for the icons";
    int last = RepaintedCount();
    for (int frame = 0; frame < 12; ++frame) {
        Step(1);
        const int now = RepaintedCount();
        EXPECT_LE(now - last, 1) << "one model a frame";
        last = now;
    }
    for (const size_t row : kModelled) {
        EXPECT_TRUE(Repainted(row)) << "row " << row;
    }
    EXPECT_FALSE(Repainted(kLaser)) << "the laser keeps its beam";
    for (const auto& [row, path] : kLater) {
        EXPECT_EQ(Repainted(row), Resources::Registry().HasTemplate(path)) << path;
    }
    const Node& holder = GameMgr::instance->spriteMgr->GetNode();
    EXPECT_FALSE(holder.GetComponent<SpriteHolderFill>()->Enabled()) << "done, it stops looking";

    StepSeconds(0.45);  // the start-up panel
    Tap("bt_play");
    StepSeconds(0.3);
    ASSERT_NE(Shown("UIGameplay"), nullptr);
    for (size_t row = 0; row < Icons().size(); ++row) {
        Node* image = TransformUltil::FindTransformRecursive(&Entry("containWeapons", static_cast<int>(row)),
                                                             "img_weapon");
        ASSERT_NE(image, nullptr);
        const Sprite* shown = image->GetComponent<Image>()->settings.sprite.get();
        EXPECT_EQ(shown, Icons()[row].get()) << "row " << row;
        EXPECT_EQ(shown->image->pixels, Icons()[row]->image->pixels);
    }
}

/// Share of the picture covered by the model itself (fully opaque pixels), and the height over the width
/// of what it covers.
struct Coverage {
    float share = 0.0f;
    float aspect = 0.0f;
};

Coverage Covered(const UiImage& image) {
    int n = 0;
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixels[static_cast<size_t>((y * image.width + x) * 4 + 3)] == 255) {
                ++n;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (n == 0) {
        return {};
    }
    return {static_cast<float>(n) / static_cast<float>(image.width * image.height),
            static_cast<float>(y1 - y0 + 1) / static_cast<float>(x1 - x0 + 1)};
}

TEST_F(WeaponIconsAtHome, TheShipsAndTheDragonAreSeenSoThatTheyRead) {
    world().LoadScene("Home");
    Step(14);
    for (const auto& [row, path] : kLater) {
        if (!Resources::Registry().HasTemplate(path)) {
            GTEST_SKIP() << path << " is not in this build";
        }
        ASSERT_TRUE(Repainted(row)) << path;
    }
    // The saucer from above: a wide disc, neither a thin edge-on line nor a tall ellipse.
    const Coverage saucer = Covered(*Icons()[2]->image);
    EXPECT_GT(saucer.aspect, 0.35f);
    EXPECT_LT(saucer.aspect, 0.85f);
    // The shield ship is framed on the ship and its drones, not on its shield, which is three times the
    // ship's size and made of light: the ship covers a good share of the icon.
    EXPECT_GT(Covered(*Icons()[6]->image).share, 0.15f);
    // The dragon is framed on its heads and the first rings of its body laid out behind them, not on a
    // long body folded into one spot.
    EXPECT_GT(Covered(*Icons()[9]->image).share, 0.35f);
}

TEST(WeaponIcons, TheLasersIconIsAnEmitterAndItsGlowingBeamOnAClearBackground) {
    const auto icons = ui::WeaponIcons();
    const UiImage& image = *icons[kLaser]->image;
    ASSERT_EQ(image.width, 128);
    int solid = 0;
    int hot = 0;
    int soft = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint8_t* p = &image.pixels[i];
        solid += p[3] == 255 ? 1 : 0;
        // The core: white-hot, opaque with its own light.
        hot += p[3] == 255 && p[0] > 240 && p[1] > 220 && p[2] > 160 ? 1 : 0;
        // The falloff round the beam: see-through and warm.
        soft += p[3] > 20 && p[3] < 200 && p[0] > p[2] + 80 ? 1 : 0;
    }
    EXPECT_GT(solid, 128 * 128 / 20) << "the emitter and the beam";
    EXPECT_GT(hot, 40) << "a white-hot core";
    EXPECT_GT(soft, 200) << "a soft orange glow";
    for (const size_t corner : {size_t{0}, size_t{127}, size_t{127 * 128}, size_t{128 * 128 - 1}}) {
        EXPECT_EQ(image.pixels[corner * 4 + 3], 0) << "clear round the model";
    }
}

}  // namespace
}  // namespace wb::test
