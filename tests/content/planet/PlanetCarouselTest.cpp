/*
 * Checks the home carousel, where the current planet sits in the centre slot and its neighbours
 * come in from the left and right slots. A slide changes currentPlanet at once and then moves the
 * two surfaces over the next frames, so the cases look right after the call and again after 0.3
 * seconds. A swipe drags the surfaces with the finger and slides or snaps back on release. The
 * last case goes from home to gameplay and back, following the spins, the camera, the voxel body
 * and the surfaces shown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PlanetScene.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"
#include "game/planet/PlanetDump.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/BaseWeaponController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

// Going forward from planet 0 wraps around to this index.
constexpr int kLast = 8;  // the ninth planet

// The carousel moves the surfaces only: a coarse body will do.
class Carousel : public PlanetScene {
  protected:
    Carousel() : PlanetScene(PlanetScreen(), 6) {}
    void SetUp() override {
        StartHome();
        PassStartUpPanel();
    }
    // Compares a world position and a local scale with the manager's slots, which works because
    // the container sits at the origin, unturned and at scale one.
    void ExpectAt(int index, Vec3 position, Vec3 scale) {
        EXPECT_TRUE(ApproxEqual(surface(index).Position(), position, 1e-3f))
            << surface(index).name << " at " << surface(index).Position().x;
        EXPECT_TRUE(ApproxEqual(surface(index).localScale, scale, 1e-3f)) << surface(index).name;
    }
    // Walks the children in order, so the result is ascending and expected lists must be sorted
    // too.
    std::vector<int> Shown() {
        std::vector<int> shown;
        for (int i = 0; i < planet().trContainSurface->ChildCount(); ++i) {
            if (surface(i).ActiveSelf()) {
                shown.push_back(i);
            }
        }
        return shown;
    }
    // Drags by dx pixels in two equal moves and lets go at the end point. A positive dx goes
    // right, which is forward, toward the lower index.
    void Swipe(float dx) {
        const Vec2 from(540.0f, 900.0f);
        Press(from);
        Move(from + Vec2(dx * 0.5f, 0.0f));
        Move(from + Vec2(dx, 0.0f));
        Release(from + Vec2(dx, 0.0f));
    }
};

struct SlideCase {
    const char* name;
    int from;
    bool forward;
    int to;
};

class CarouselSlide : public Carousel, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(CarouselSlide, ASlideBringsTheNeighbourInAndWrapsAroundTheRing) {
    PlanetMgr& p = planet();
    p.currentPlanet = static_cast<PlanetType>(GetParam().from);
    // Lays the surfaces out around the planet just set and hides the others, so after the slide
    // only two are shown.
    p.BackToHome();
    p.SlidePlanet(GetParam().forward, false);
    // Forward moves everything to the right: the new planet enters from the left slot and the old
    // one leaves to the right.
    const Vec3 comesFrom = GetParam().forward ? p.posLeft : p.posRight;
    const Vec3 goesTo = GetParam().forward ? p.posRight : p.posLeft;
    EXPECT_EQ(static_cast<int>(p.currentPlanet), GetParam().to);
    EXPECT_TRUE(p.isSlidingPlanet);
    // No frame has run since the call: the neighbour already waits in its side slot and the old
    // planet is still in the centre.
    ExpectAt(GetParam().to, comesFrom, p.scalePlanetLeftRight);
    ExpectAt(GetParam().from, p.posCenter, p.scalePlanetCenter);
    std::vector<int> both{GetParam().from, GetParam().to};
    // Sliding from 4 to 3 gives {4, 3}, while Shown lists {3, 4}.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(Shown(), both);

    StepSeconds(0.3);
    EXPECT_FALSE(p.isSlidingPlanet);
    ExpectAt(GetParam().to, p.posCenter, p.scalePlanetCenter);
    ExpectAt(GetParam().from, goesTo, p.scalePlanetLeftRight);
}

// With nine planets, forward is one index down and backward one up, modulo nine: 0 goes to 8, 8
// goes to 0, and 4 goes to 3 or 5.
INSTANTIATE_TEST_SUITE_P(Cases, CarouselSlide,
                         ::testing::Values(SlideCase{"ForwardFromTheFirst", 0, true, kLast},
                                           SlideCase{"BackwardFromTheLast", kLast, false, 0},
                                           SlideCase{"ForwardInTheMiddle", 4, true, 3},
                                           SlideCase{"BackwardInTheMiddle", 4, false, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the swipe snaps back, aside is the neighbour that was pulled in: a drag of 300 to the right
// brings planet 8 in from the left, and it returns to the left slot.
struct SwipeCase {
    const char* name;
    float pixels;
    int centre;  // the planet at the centre once it settled
    int aside;   // the planet that was there, and where it went
    bool toRight;
};

class CarouselSwipe : public Carousel, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(CarouselSwipe, ASwipeBelowTheThresholdSnapsBackAndOneAboveItSlides) {
    Swipe(GetParam().pixels);
    StepSeconds(0.3);
    PlanetMgr& p = planet();
    EXPECT_EQ(static_cast<int>(p.currentPlanet), GetParam().centre);
    ExpectAt(GetParam().centre, p.posCenter, p.scalePlanetCenter);
    ExpectAt(GetParam().aside, GetParam().toRight ? p.posRight : p.posLeft, p.scalePlanetLeftRight);
}

// The cases bracket the threshold, which lies above 300 pixels and at most at 400 on this screen.
INSTANTIATE_TEST_SUITE_P(Cases, CarouselSwipe,
                         ::testing::Values(SwipeCase{"ThreeHundredSnapsBack", 300.0f, 0, kLast, false},
                                           SwipeCase{"FourHundredSlidesForward", 400.0f, kLast, 0, true},
                                           SwipeCase{"FourHundredLeftSlidesBackward", -400.0f, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Carousel, ASwipeLongerThanOneSlotHoldsThePlanetsInTheNeighbouringSlots) {
    PlanetMgr& p = planet();
    const Vec2 from(540.0f, 900.0f);
    Press(from);
    // The press alone brings out both neighbours, before the finger has moved.
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, kLast}));
    Move(from + Vec2(750.0f, 0.0f));  // half a slot
    ExpectAt(0, Lerp(p.posCenter, p.posRight, 0.5f), Lerp(p.scalePlanetCenter, p.scalePlanetLeftRight, 0.5f));
    // A whole slot is 1500 pixels, so 2400 would overshoot; the surfaces stop exactly in the
    // slots.
    Move(from + Vec2(2400.0f, 0.0f));
    ExpectAt(0, p.posRight, p.scalePlanetLeftRight);
    ExpectAt(kLast, p.posCenter, p.scalePlanetCenter);
    // The drag counts from where the press began, not from the last move: 2400 pixels left of that
    // point brings in planet 1 although the finger was far to the right before.
    Move(from - Vec2(2400.0f, 0.0f));
    ExpectAt(0, p.posLeft, p.scalePlanetLeftRight);
    ExpectAt(1, p.posCenter, p.scalePlanetCenter);
    Release(from - Vec2(2400.0f, 0.0f));
    StepSeconds(0.3);
    EXPECT_EQ(static_cast<int>(p.currentPlanet), 1);
}

TEST_F(Carousel, APressDuringASlideStartsNoSwipe) {
    PlanetMgr& p = planet();
    p.SlidePlanet(true, false);
    const Vec2 from(540.0f, 900.0f);
    Press(from);
    // 600 pixels would be enough to slide again, so an accepted swipe would move the carousel on
    // from planet 8.
    Move(from + Vec2(600.0f, 0.0f));
    Release(from + Vec2(600.0f, 0.0f));
    StepSeconds(0.3);
    // Only the button's slide happened: the finger moved nothing and slid nothing further.
    EXPECT_EQ(static_cast<int>(p.currentPlanet), kLast);
    ExpectAt(kLast, p.posCenter, p.scalePlanetCenter);
    ExpectAt(0, p.posRight, p.scalePlanetLeftRight);
}

// The local rotation a home spin reaches after `seconds`: the rest rotation, then (-90 s, 0, -360 s) in
// local axes, s the share of one 185.5 s loop.
Quat SpinAfter(const PlanetMgr& p, float seconds) {
    // The turn vector is about 371 degrees long and runs at 2 degrees per second, hence 185.5
    // seconds. After one second s is about 0.0054, which gives turns of about -0.49 and -1.94
    // degrees.
    const float s = seconds / (glm::length(Vec3(-90.0f, 0.0f, -360.0f)) / 2.0f);
    return Euler(p.def_Euler_Surface) * Euler(-90.0f * s, 0.0f, -360.0f * s);
}

TEST_F(Carousel, GameplayStopsTheSpinsOnAWholePlanetAndHomeStartsThemAgain) {
    PlanetMgr& p = planet();
    // 150 pixels is below the threshold, so planet 0 stays current, but the press has brought out
    // planets 1 and 8, which EnterGameplay must then hide.
    Swipe(150.0f);  // leave the side planets out
    StepSeconds(0.3);
    // Mars is set directly while planet 0 is in the centre, so EnterGameplay also has to move Mars
    // there.
    p.currentPlanet = PlanetType::Mars;
    p.EnterGameplay();
    Step(1);
    const int mars = static_cast<int>(PlanetType::Mars);
    EXPECT_TRUE(ApproxEqual(cameraNode().localPosition, Vec3(0.0f, -4.0f, -40.9f)));
    EXPECT_NEAR(Yaw(), 330.0f, 1e-3f);
    EXPECT_NEAR(Pitch(), 0.0f, 1e-3f);
    EXPECT_TRUE(p.targetVoxelGenerator->GetNode().ActiveSelf());
    EXPECT_FALSE(p.go_core_fake->ActiveSelf());
    EXPECT_TRUE(p.routineCheckUsingWeapon);
    EXPECT_FALSE(p.routineCheckSlidePlanet);
    EXPECT_EQ(Shown(), std::vector<int>{mars});
    ExpectAt(mars, p.posCenter, p.scalePlanetCenter);
    for (int i = 0; i < p.trContainSurface->ChildCount(); ++i) {
        // No tween may be left on a surface, hidden ones included, and each must be back at its
        // rest rotation exactly, wherever its spin had got to.
        EXPECT_EQ(tween::Count(surface(i)), 0) << surface(i).name;
        EXPECT_EQ(surface(i).localRotation, Euler(p.def_Euler_Surface)) << surface(i).name;
    }
    EXPECT_GT(PlanetDump::SolidVoxelCount(volume()), 0);

    // A weapon out and a burnt skin when the player goes home.
    auto rocket = std::make_shared<Template>("Rocket");
    rocket->Root().AddComponent<BaseWeaponController>();
    Node& out = SimplePool::Spawn(rocket, Vec3(0.0f, 0.0f, -20.0f), kIdentity);
    p.ForceDestroyAtPos(Vec3(0.0f, -0.15f, -8.2f), 1.5f, 1, 0, PaintType::PaintShape, 2.0f, 1.0f);
    // This reference is read again after BackToHome, so the skin must be restored in the same
    // texture object.
    const PaintableTexture& skin = *surface(mars).GetComponent<PaintableTextureComponent>()->texture;
    // Without some burnt skin here, the zero share after going home would prove nothing.
    ASSERT_GT(PlanetDump::BurntShare(skin), 0.0);

    p.BackToHome();
    EXPECT_FALSE(out.ActiveSelf());
    EXPECT_EQ(PlanetDump::BurntShare(skin), 0.0);
    EXPECT_TRUE(ApproxEqual(cameraNode().localPosition, Vec3(0.0f, -2.5f, -40.9f)));
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
    EXPECT_NEAR(Pitch(), 15.0f, 1e-3f);
    EXPECT_FALSE(p.targetVoxelGenerator->GetNode().ActiveSelf());
    EXPECT_TRUE(p.go_core_fake->ActiveSelf());
    EXPECT_FALSE(p.routineCheckUsingWeapon);
    EXPECT_TRUE(p.routineCheckSlidePlanet);
    EXPECT_EQ(Shown(), std::vector<int>{mars});
    ExpectAt(mars, p.posCenter, p.scalePlanetCenter);
    for (int i = 0; i < p.trContainSurface->ChildCount(); ++i) {
        // Exactly one tween each: a second would mean that an older spin or slide was still
        // running beside the new one.
        EXPECT_EQ(tween::Count(surface(i)), 1) << surface(i).name << " spins";
        EXPECT_EQ(surface(i).localRotation, Euler(p.def_Euler_Surface)) << surface(i).name;
    }
    // Sixty frames make one second, the time given to SpinAfter below.
    Step(60);
    const float turned = glm::degrees(Angle(surface(mars).localRotation, SpinAfter(p, 1.0f)));
    EXPECT_LT(turned, 0.05f);
    // Guards against a spin that hardly moves: one second should turn the surface by about 2
    // degrees.
    EXPECT_GT(glm::degrees(Angle(surface(mars).localRotation, Euler(p.def_Euler_Surface))), 1.0f);
}

}  // namespace
}  // namespace wb::test
