/*
 * Feeds pointer and finger input to the headless game a frame at a time and checks the outcome: a
 * launch, the held laser, a turn of the rig, or nothing. The fixture puts a recorder in place of
 * each launched weapon's launch step, so a launch becomes an entry in one static list, and takes
 * the recorders out afterwards. A typical launch test enters gameplay, picks a weapon, waits out
 * its spawn delay and then presses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlanetScene.h"
#include "content/ui/UiKit.h"
#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/planet/PlanetDump.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/weapons/LaserController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

// Every launch the loop makes, recorded by a launch step the test installs for each launched weapon.
struct Launches {
    // Static, because a launch step is a plain function with no object to write to. The list
    // therefore outlives a test, and the fixture clears it on construction.
    static inline std::vector<std::pair<WeaponType, LaunchContext>> made;
    // The weapon is a template argument, so each instantiation is a function of its own that knows
    // its weapon without reading the context.
    template <WeaponType W>
    static void Record(const LaunchContext& context) {
        made.emplace_back(W, context);
    }
    static int Count(WeaponType type) {
        int n = 0;
        for (const auto& [w, context] : made) {
            n += w == type ? 1 : 0;
        }
        return n;
    }
};

template <WeaponType... Ws>
void InstallAll() {
    (WeaponLaunch::Set(Ws, &Launches::Record<Ws>), ...);
}

void InstallLaunchSteps() {
    InstallAll<WeaponType::BigRocket, WeaponType::LaserShip1, WeaponType::Meteorite, WeaponType::SmallRocket,
               WeaponType::LaserShip2, WeaponType::ShipShield, WeaponType::WarShip1, WeaponType::Bomb,
               WeaponType::MachineDragon>();
}

// Must name the same weapons as InstallLaunchSteps: one missing here would keep its recorder after
// the test. The laser is in neither list; its test watches the beam and the burn.
constexpr std::array<WeaponType, 9> kLaunched{
    WeaponType::BigRocket,   WeaponType::LaserShip1, WeaponType::Meteorite,
    WeaponType::SmallRocket, WeaponType::LaserShip2, WeaponType::ShipShield,
    WeaponType::WarShip1,    WeaponType::Bomb,       WeaponType::MachineDragon};

// A coarse body: aim rays only need to meet it.
class PlanetInput : public PlanetScene {
  protected:
    explicit PlanetInput(HeadlessSettings settings = PlanetScreen()) : PlanetScene(settings, 6) {
        Launches::made.clear();
        InstallLaunchSteps();
    }
    ~PlanetInput() override {
        for (const WeaponType w : kLaunched) {
            WeaponLaunch::Set(w, nullptr);
        }
    }
    // Takes two frames, one for the press and one for the release; frame counts between taps have
    // to allow for both.
    void Tap(Vec2 pixel) {
        Press(pixel);
        Release(pixel);
    }
};

struct DelayCase {
    const char* name;
    double stepSeconds;
    float delay;  // 0: the game's own delay for the meteorite (0.8 s)
    int gapFrames;
    int launches;
};

class SpawnDelay : public PlanetInput, public ::testing::WithParamInterface<DelayCase> {
  protected:
    SpawnDelay() : PlanetInput(Settings()) {}
    // Static, because it runs before the base is built; GetParam is static too and already set by
    // then.
    static HeadlessSettings Settings() {
        HeadlessSettings settings = PlanetScreen();
        settings.fixedStepSeconds = GetParam().stepSeconds;
        return settings;
    }
};

TEST_P(SpawnDelay, ASecondTapLaunchesOnlyWhenMoreThanTheDelayHasPassed) {
    StartGameplay();
    if (GetParam().delay > 0.0f) {
        GameMgr::instance->generalVariables->TimeDelaySpawnWeapon[WeaponType::Meteorite] = GetParam().delay;
    }
    planet().weaponSelected = WeaponType::Meteorite;
    StepSeconds(1.0);  // past the delay since the reset
    Tap(OnPlanet());
    ASSERT_EQ(Launches::Count(WeaponType::Meteorite), 1);
    // The first tap's press is frame 0 and its release frame 1, so gapFrames - 2 idle frames put
    // the second press exactly gapFrames after the first: for 48, frames 2 to 47 are idle and the
    // press falls on 48.
    Step(GetParam().gapFrames - 2);
    Tap(OnPlanet());
    EXPECT_EQ(Launches::Count(WeaponType::Meteorite), GetParam().launches);
}

// 1/64 s frames keep every time exact, so the press lands on the delay itself.
INSTANTIATE_TEST_SUITE_P(Cases, SpawnDelay,
                         ::testing::Values(DelayCase{"HalfASecond", 1.0 / 60.0, 0.0f, 30, 1},
                                           DelayCase{"NineTenths", 1.0 / 60.0, 0.0f, 54, 2},
                                           DelayCase{"ExactlyTheDelay", 1.0 / 64.0, 0.75f, 48, 1},
                                           DelayCase{"OneFramePast", 1.0 / 64.0, 0.75f, 49, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanetInput, ALaunchStartsFromTheLaunchPointTowardWhereTheAimHitThePlanet) {
    StartGameplay();
    planet().weaponSelected = WeaponType::BigRocket;
    StepSeconds(1.0);
    Tap(OnPlanet());
    ASSERT_EQ(Launches::made.size(), 1u);
    const LaunchContext& context = Launches::made[0].second;
    EXPECT_EQ(context.launchPoint, planet().trPointSpawnWeapon->Position());
    EXPECT_NEAR(glm::length(context.hitPoint - planet().targetVoxelGenerator->GetNode().Position()), 8.0f,
                0.5f);
    // The mark is set on the press, and Tap steps one more frame for the release, so the tolerance
    // has to cover a frame's length.
    EXPECT_NEAR(planet().last_mark_spawns[static_cast<size_t>(WeaponType::BigRocket)],
                static_cast<float>(engine().time.time), 0.02f);
}

TEST_F(PlanetInput, AResetLetsEveryWeaponLaunchAtOnce) {
    StartGameplay();
    StepSeconds(1.5);
    const float now = static_cast<float>(engine().time.time);
    planet().last_mark_spawns.fill(now);
    planet().weaponSelected = WeaponType::Bomb;
    Tap(OnPlanet());
    ASSERT_EQ(Launches::made.size(), 0u) << "each weapon just fired";

    planet().ResetPlanet(0);
    for (const WeaponType w : kLaunched) {
        // Marks are kept per weapon, so the launch just made by one weapon does not hold back the
        // next.
        planet().weaponSelected = w;
        Tap(OnPlanet());
        EXPECT_EQ(Launches::Count(w), 1) << static_cast<int>(w);
    }
}

struct DragCase {
    const char* name;
    WeaponType weapon;
    bool onPlanet;
    Vec2 drag;
    float yaw;    // after the drag, from the reset's 330
    float pitch;  // from the reset's 0
};

class RigDrag : public PlanetInput, public ::testing::WithParamInterface<DragCase> {};

TEST_P(RigDrag, ADragBesideThePlanetTurnsTheRigAndAPressOnItNever) {
    StartGameplay();
    planet().weaponSelected = GetParam().weapon;
    const Vec2 from = GetParam().onPlanet ? OnPlanet() : BesidePlanet();
    Press(from);
    Move(from + GetParam().drag * 0.5f);
    Move(from + GetParam().drag);
    EXPECT_NEAR(Yaw(), GetParam().yaw, 1e-3f);
    EXPECT_NEAR(Pitch(), GetParam().pitch, 1e-3f);
    Release(from + GetParam().drag);
    Move(from);  // released: nothing follows the pointer any more
    EXPECT_NEAR(Yaw(), GetParam().yaw, 1e-3f);
    EXPECT_EQ(Launches::made.size(), 0u);
}

// 200 pixels turn the rig 10 degrees, so 20 pixels make a degree. A drag of -7000 is then -350
// degrees, and 330 - 350 = -20 reads back as 340. The vertical drags are long enough to run into
// the pitch limits, and dragging up lowers the pitch.
INSTANTIATE_TEST_SUITE_P(
    Cases, RigDrag,
    ::testing::Values(
        DragCase{"RightTurnsTenDegrees", WeaponType::None, false, {200.0f, 0.0f}, 340.0f, 0.0f},
        DragCase{
            "LeftWrapsTheYaw", WeaponType::None, false, {-7000.0f, 0.0f}, 330.0f - 350.0f + 360.0f, 0.0f},
        DragCase{"LongUpStopsAtMinus90", WeaponType::None, false, {0.0f, 4000.0f}, 330.0f, -90.0f},
        DragCase{"LongDownStopsAt90", WeaponType::None, false, {0.0f, -4000.0f}, 330.0f, 90.0f},
        DragCase{"OnThePlanetWithNoWeapon", WeaponType::None, true, {200.0f, 300.0f}, 330.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanetInput, TheHeldLaserShowsItsBeamOnlyWhileItsAimMeetsThePlanet) {
    StartGameplay();
    planet().weaponSelected = WeaponType::Laser;
    Node& beam = planet().laserWeapon->GetNode();
    const int64_t whole = PlanetDump::SolidVoxelCount(volume());
    Press(OnPlanet());
    EXPECT_TRUE(beam.ActiveSelf()) << "from the first frame";
    EXPECT_EQ(beam.Position(), planet().trPointSpawnWeapon->Position());
    // The beam ends on the planet, where it burns.
    const Vec3 end = planet().laserWeapon->endLaser->Position();
    EXPECT_NEAR(glm::length(end - planet().targetVoxelGenerator->GetNode().Position()), 8.0f, 0.7f);
    Step(10);
    EXPECT_LT(PlanetDump::SolidVoxelCount(volume()), whole);
    EXPECT_GT(PlanetDump::BurntShare(*surface(0).GetComponent<PaintableTextureComponent>()->texture), 0.0);

    // The press stays down from here until the Release, so the beam goes and comes back by the aim
    // alone.
    Move(BesidePlanet());
    EXPECT_FALSE(beam.ActiveSelf()) << "the aim misses";
    // Back onto whole rock (the burn so far may have bored through the planet).
    const Vec2 elsewhere = ScreenOf(Vec3(-4.0f, -2.0f, 0.0f));
    Move(elsewhere);
    EXPECT_TRUE(beam.ActiveSelf()) << "and meets it again";
    Release(elsewhere);
    EXPECT_FALSE(beam.ActiveSelf());
    EXPECT_FALSE(planet().isUsingWeapon);
}

TEST_F(PlanetInput, APressOverAWidgetNeitherLaunchesNorDrags) {
    StartGameplay();
    Node* canvas = world().Find("CanvasHome");
    ASSERT_NE(canvas, nullptr);
    // raycastTarget is what makes the cover take the pointer, over the planet as well as beside
    // it.
    ui::Stretch(*canvas, "bt_cover").AddComponent<Image>().settings.raycastTarget = true;
    Step(1);
    planet().weaponSelected = WeaponType::Meteorite;
    // With the delay over, a missing launch is the cover's doing and not the delay's.
    StepSeconds(1.0);
    Tap(OnPlanet());
    Press(BesidePlanet());
    Move(BesidePlanet() + Vec2(300.0f, 300.0f));
    Release(BesidePlanet() + Vec2(300.0f, 300.0f));
    EXPECT_EQ(Launches::made.size(), 0u);
    // At 20 pixels to a degree, an uncovered drag of 300 pixels would have left the yaw at 345.
    EXPECT_NEAR(Yaw(), 330.0f, 1e-3f);
    EXPECT_NEAR(Pitch(), 0.0f, 1e-3f);
}

struct FingerCase {
    const char* name;
    int fingers;
    int launches;
};

class TouchPath : public PlanetInput, public ::testing::WithParamInterface<FingerCase> {
  protected:
    TouchPath() : PlanetInput(PlanetScreen(PlatformId::Android)) {}
};

TEST_P(TouchPath, OnAPhoneOnlyOneFingerActsOnTheWorld) {
    StartGameplay();
    planet().weaponSelected = WeaponType::Meteorite;
    StepSeconds(1.0);
    const Vec2 at = OnPlanet();
    if (GetParam().fingers == 1) {
        // The first finger has id 3, so the path cannot count on a finger 0.
        Touches({{3, at}});
    } else {
        Touches({{3, at}, {4, at + Vec2(200.0f, 0.0f)}});
    }
    EXPECT_EQ(Launches::Count(WeaponType::Meteorite), GetParam().launches);
    EXPECT_FALSE(planet().isRotatePlanet);
    EXPECT_EQ(planet().isUsingWeapon, GetParam().launches == 1);
    Touches({});
    EXPECT_FALSE(planet().isUsingWeapon);

    // Beside the planet two fingers do not drag either.
    const Vec2 beside = BesidePlanet();
    if (GetParam().fingers == 1) {
        // A new id begins at the first call and moves at the second, which makes the drag: 200
        // pixels, 10 degrees, 330 to 340.
        Touches({{5, beside}});
        Touches({{5, beside + Vec2(200.0f, 0.0f)}});
    } else {
        Touches({{5, beside}, {6, beside + Vec2(0.0f, 300.0f)}});
        Touches({{5, beside + Vec2(200.0f, 0.0f)}, {6, beside + Vec2(0.0f, 300.0f)}});
    }
    EXPECT_NEAR(Yaw(), GetParam().fingers == 1 ? 340.0f : 330.0f, 1e-3f);
    Touches({});
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchPath,
                         ::testing::Values(FingerCase{"OneFinger", 1, 1}, FingerCase{"TwoFingers", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb::test
