#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "content/sandbox/Sandbox.h"
#include "content/sandbox/SandboxPlanet.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"

namespace wb::test {
namespace {

HeadlessSettings Window() {
    HeadlessSettings settings;
    settings.screenSize = Vec2(800.0f, 600.0f);
    return settings;
}

class Sandbox : public EngineFixture {
  protected:
    Sandbox() : EngineFixture(Window()) {
        engine().AddSystem<RenderSystem>(engine().GetRenderWorld(), engine().time, false);
        // A 128³ body and a smaller skin: quick under the sanitizers.
        BuildSandbox(engine(), SandboxOptions{.voxelDepth = 7, .skinWidth = 256});
        Step(1);
        planet = FindNode("Planet")->GetComponent<sandbox::SandboxPlanet>();
    }
    void Click(Vec2 at) {
        platform().Queue([at](InputState& in) { in.PointerDown(0, at); });
        Step(1);
        platform().Queue([at](InputState& in) { in.PointerUp(0, at); });
        Step(1);
    }
    /// Alpha of the skin where the ray through the pixel meets the planet.
    sandbox::PlanetHit HitAt(Vec2 pixel) {
        auto hit = planet->Raycast(Camera::main()->ScreenPointToRay(pixel), 500.0f);
        EXPECT_TRUE(hit.has_value());
        return hit.value_or(sandbox::PlanetHit{});
    }
    sandbox::SandboxPlanet* planet = nullptr;
};

TEST_F(Sandbox, ClickCarvesWhereTheRayMeetsThePlanetAndResetRestores) {
    ASSERT_NE(planet, nullptr);
    const Vec2 centre(400.0f, 300.0f);
    const sandbox::PlanetHit hit = HitAt(centre);
    // The centre ray meets the planet on the side facing the camera, on the line to the planet's centre.
    const Vec3 centreWorld = planet->GetNode().Position();
    const Vec3 eye = Camera::main()->GetNode().Position();
    EXPECT_NEAR(glm::length(hit.point - centreWorld), planet->settings.radius, 0.5f);
    const Vec3 toCentre = glm::normalize(centreWorld - eye);
    EXPECT_LT(glm::length(glm::cross(hit.point - eye, toCentre)), 0.01f);
    EXPECT_LT(glm::dot(hit.normal, toCentre), -0.9f);
    EXPECT_FALSE(planet->IsBurnt(hit.point));
    const Vec3 below = hit.point - hit.normal * 0.5f;
    EXPECT_GT(planet->BodyValueAt(below), 200.0f);
    Click(centre);
    EXPECT_TRUE(planet->IsBurnt(hit.point));
    EXPECT_LT(planet->BodyValueAt(below), 128.0f);  // carved out
    EXPECT_FALSE(planet->IsBurnt(-hit.point));      // the far side is untouched
    platform().Queue([](InputState& in) { in.KeyEvent(Key::R, true); });
    Step(1);
    EXPECT_FALSE(planet->IsBurnt(hit.point));
}

TEST_F(Sandbox, CratersThrowPooledDebrisThatComesBack) {
    Click(Vec2(400.0f, 300.0f));
    Step(10);
    Node* first = FindNode("Debris (1)");
    ASSERT_NE(first, nullptr);
    EXPECT_GT(glm::length(first->Position()), planet->settings.radius + 0.5f);  // flying out of the crater
    Step(60);  // its plume's lifetime (0.8 s) is over: back in the pool
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->GetComponent<TrailRenderer>()->PositionCount(), 0);
}

TEST_F(Sandbox, DragOrbitsWithoutCarving) {
    Node& camera = Camera::main()->GetNode();
    const Vec3 before = camera.Position();
    const sandbox::PlanetHit hit = HitAt(Vec2(400.0f, 300.0f));
    platform().Queue([](InputState& in) { in.PointerDown(0, Vec2(400.0f, 300.0f)); });
    Step(1);
    for (int i = 1; i <= 5; ++i) {
        platform().Queue([i](InputState& in) { in.PointerMove(Vec2(400.0f + 20.0f * i, 300.0f)); });
        Step(1);
    }
    platform().Queue([](InputState& in) { in.PointerUp(0, Vec2(500.0f, 300.0f)); });
    Step(1);
    EXPECT_GT(glm::length(camera.Position() - before), 1.0f);
    // Still at the same distance from the planet, still looking at it.
    EXPECT_NEAR(glm::length(camera.Position()), glm::length(before), 1e-3f);
    EXPECT_FALSE(planet->IsBurnt(hit.point));
}

TEST_F(Sandbox, HeldSpaceFiresTheBeamAndBurns) {
    const Vec2 centre(400.0f, 300.0f);
    const sandbox::PlanetHit hit = HitAt(centre);
    const Vec3 below = hit.point - hit.normal * 0.2f;
    const float rockBefore = planet->BodyValueAt(below);
    platform().Queue([centre](InputState& in) {
        in.PointerMove(centre);
        in.KeyEvent(Key::Space, true);
    });
    Step(12);
    auto* core = FindNode("LaserCore")->GetComponent<LineRenderer>();
    ASSERT_EQ(core->PositionCount(), 2);
    EXPECT_LT(glm::length(core->GetPosition(1) - hit.point), 0.3f);
    EXPECT_TRUE(planet->IsBurnt(hit.point));
    // Every sixth frame the beam lowers the rock under it by 15: two burns in twelve frames.
    EXPECT_NEAR(planet->BodyValueAt(below), rockBefore - 30.0f, 8.0f);
    platform().Queue([](InputState& in) { in.KeyEvent(Key::Space, false); });
    Step(1);
    EXPECT_EQ(core->PositionCount(), 0);
}

TEST_F(Sandbox, ThrownRocksComeToRestOnThePlanetAndResetClearsThem) {
    const Vec2 centre(400.0f, 300.0f);
    const sandbox::PlanetHit hit = HitAt(centre);
    const auto press = [this](Key key) {
        platform().Queue([key](InputState& in) { in.KeyEvent(key, true); });
        Step(1);
        platform().Queue([key](InputState& in) { in.KeyEvent(key, false); });
        Step(1);
    };
    platform().Queue([centre](InputState& in) { in.PointerMove(centre); });
    press(Key::B);
    Node* rock = FindNode("Rock");
    ASSERT_NE(rock, nullptr);
    Step(120);
    // Resting on the surface where the pointer pointed, not inside it.
    const Vec3 resting = rock->Position();
    EXPECT_LT(glm::length(resting - hit.point), 1.5f);
    EXPECT_LT(planet->BodyValueAt(resting), 128.0f);
    Step(30);
    EXPECT_LT(glm::length(rock->Position() - resting), 0.05f);

    // Carved out from under it, it falls into the crater.
    planet->Crater(resting, 2.0f);
    Step(90);
    EXPECT_LT(glm::length(rock->Position()), glm::length(resting) - 0.8f);

    press(Key::R);
    EXPECT_EQ(FindNode("Rock"), nullptr);
}

}  // namespace
}  // namespace wb::test
