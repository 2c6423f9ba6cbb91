#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Tween.h"
#include "game/util/AutoClearTrail.h"
#include "game/util/MyParticle.h"
#include "game/util/MySpawnParticle.h"
#include "game/util/SimplePool.h"
#include "game/util/UltilsFuntion.h"

namespace wb::test {
namespace {

class ParticleBehaviours : public EngineFixture {
  protected:
    ParticleBehaviours() { Random::InitState(11); }
};

TEST_F(ParticleBehaviours, MyParticleDriftsForwardAndReturnsAfterTheStartLifetime) {
    auto puff = std::make_shared<Template>("Puff");
    Node& child = puff->Root().CreateChild("Visual");
    child.AddComponent<ParticleSystem>().settings.main.startLifetime = 0.5f;
    auto& behaviour = puff->Root().AddComponent<MyParticle>();
    behaviour.minSpeed = 4.0f;
    behaviour.maxSpeed = 4.0f;

    Node& node = SimplePool::Spawn(puff, Vec3(0.0f), Euler(0.0f, 90.0f, 0.0f));  // facing +x
    // 10 units at 4 units/s take 2.5 s; with the default ease (OutQuad) a quarter second covers
    // 10 * (1 - (1 - 0.1)^2) = 1.9 units along +x.
    Step(15);
    EXPECT_NEAR(node.Position().x, 1.9f, 0.15f);
    EXPECT_NEAR(node.Position().z, 0.0f, 1e-3f);
    EXPECT_TRUE(node.ActiveSelf());
    Step(16);
    EXPECT_FALSE(node.ActiveSelf());   // returned after 0.5 s of game time
    EXPECT_EQ(tween::Count(node), 0);  // its drift was killed, not completed
    const Vec3 stopped = node.Position();
    EXPECT_LT(stopped.x, 10.0f);

    // Reused elsewhere: a fresh drift from the new pose and a full new lifetime.
    Node& again = SimplePool::Spawn(puff, Vec3(0.0f, 5.0f, 0.0f), kIdentity);
    ASSERT_EQ(&again, &node);
    Step(15);
    EXPECT_NEAR(node.Position().z, 1.9f, 0.15f);
    EXPECT_NEAR(node.Position().y, 5.0f, 1e-3f);
    EXPECT_TRUE(node.ActiveSelf());
}

TEST_F(ParticleBehaviours, MyParticleReturnedEarlyGetsNoStaleReturn) {
    auto puff = std::make_shared<Template>("Puff");
    puff->Root().AddComponent<ParticleSystem>().settings.main.startLifetime = 1.0f;
    puff->Root().AddComponent<MyParticle>();
    Node& node = SimplePool::Spawn(puff, Vec3(0.0f), kIdentity);
    Step(30);
    SimplePool::Despawn(node);
    SimplePool::Spawn(puff, Vec3(0.0f), kIdentity);
    Step(45);  // 1.25 s after the first spawn, 0.75 s after the second
    EXPECT_TRUE(node.ActiveSelf());
    Step(20);
    EXPECT_FALSE(node.ActiveSelf());
}

class SpawnParticles : public ParticleBehaviours {
  protected:
    TemplatePtr spark = std::make_shared<Template>("Spark");
    Node& emitter = world().CreateNode("Emitter");
    Node& spawnPoint = emitter.CreateChild("SpawnPoint");
    ParticleSystem& shape = emitter.AddComponent<ParticleSystem>();
    MySpawnParticle* spawner = nullptr;
    std::vector<std::pair<int64_t, Vec3>> spawned;  // frame and position of every new instance

    SpawnParticles() {
        shape.settings.main.playOnAwake = false;
        shape.settings.shape.radius = 2.0f;
        emitter.SetPosition(Vec3(10.0f, 0.0f, 0.0f));
        struct Recorder : Cloneable<Recorder, Behaviour> {
            std::vector<std::pair<int64_t, Vec3>>* log = nullptr;
            void OnEnable() override { log->emplace_back(Time().frameCount, GetNode().Position()); }
        };
        spark->Root().AddComponent<Recorder>().log = &spawned;
        spawner = &emitter.AddComponent<MySpawnParticle>();
        spawner->particlePrefab = spark;
    }
};

TEST_F(SpawnParticles, FiveEmissionsAFifthOfASecondApartThenStops) {
    spawner->minEmision = 5;
    spawner->maxEmision = 5;
    Step(1);
    spawner->Play(0.0f);
    EXPECT_TRUE(spawner->isPlaying);
    const int64_t start = Time().frameCount;
    Step(70);
    ASSERT_EQ(spawned.size(), 5u);
    for (size_t i = 0; i < spawned.size(); ++i) {
        // 0.2 s = 12 frames at 60 Hz; the first at once.
        EXPECT_NEAR(static_cast<double>(spawned[i].first - start), 12.0 * static_cast<double>(i), 1.0) << i;
        // From a point of the emission disc around the emitter (the disc lies in the emitter's xy plane).
        EXPECT_LE(glm::length(spawned[i].second - emitter.Position()), 2.0f + 1e-4f);
        EXPECT_NEAR(spawned[i].second.z, 0.0f, 1e-4f);
    }
    EXPECT_FALSE(spawner->isPlaying);  // cleared one second after Play
}

TEST_F(SpawnParticles, IsPlayingClearsOneSecondAfterPlay) {
    spawner->minEmision = 5;
    spawner->maxEmision = 5;
    spawner->Play(0.0f);
    Step(58);
    EXPECT_TRUE(spawner->isPlaying);
    Step(4);
    EXPECT_FALSE(spawner->isPlaying);
}

TEST_F(SpawnParticles, LoopStopAndReplay) {
    spawner->minEmision = 10;
    spawner->maxEmision = 11;  // upper bound excluded: always 10
    spawner->isLoop = true;
    spawner->Stop();  // before any Play: nothing changes
    EXPECT_FALSE(spawner->isPlaying);
    spawner->Play(0.5f);  // the delay replaces the 0.1 s interval
    Step(61);
    EXPECT_EQ(spawned.size(), 3u);  // at 0, 0.5 and 1.0 s
    spawner->Play(0.5f);            // restarts: an immediate emission, and the old routine is gone
    Step(1);
    EXPECT_EQ(spawned.size(), 4u);
    spawner->Stop();
    EXPECT_FALSE(spawner->isPlaying);
    Step(120);
    EXPECT_EQ(spawned.size(), 4u);
}

TEST_F(SpawnParticles, ZeroEmissionsEndAtOnceAndDisablingStops) {
    spawner->minEmision = 0;
    spawner->maxEmision = 0;
    spawner->Play(0.0f);
    EXPECT_FALSE(spawner->isPlaying);
    EXPECT_TRUE(spawned.empty());

    spawner->minEmision = 3;
    spawner->maxEmision = 3;
    spawner->isLoop = true;
    spawner->Play(0.1f);
    emitter.SetActive(false);
    EXPECT_FALSE(spawner->isPlaying);
    emitter.SetActive(true);
    Step(30);
    EXPECT_EQ(spawned.size(), 1u);  // routines do not come back by themselves
}

TEST_F(ParticleBehaviours, AutoClearTrailEmptiesTheTrailWhenReturned) {
    auto rocket = std::make_shared<Template>("Rocket");
    rocket->Root().AddComponent<TrailRenderer>().settings.minVertexDistance = 0.01f;
    rocket->Root().AddComponent<AutoClearTrail>();
    Node& node = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    auto* trail = node.GetComponent<TrailRenderer>();
    for (int i = 0; i < 5; ++i) {
        trail->Sample(static_cast<double>(i) * 0.01);
        node.SetPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
    }
    EXPECT_GT(trail->PositionCount(), 0);
    SimplePool::Despawn(node);
    EXPECT_EQ(trail->PositionCount(), 0);
    // Spawned far away, the first point is the new position: no streak back to the old one.
    SimplePool::Spawn(rocket, Vec3(100.0f, 0.0f, 0.0f), kIdentity);
    trail->Sample(1.0);
    ASSERT_EQ(trail->PositionCount(), 1);
    EXPECT_EQ(trail->Points().front().position, Vec3(100.0f, 0.0f, 0.0f));
}

TEST(ToTexture2D, CopiesEveryPixelAndLeavesTheTargetActive) {
    RenderTexture other(2, 2);
    RenderTexture target(7, 5);
    for (size_t i = 0; i < target.CpuPixels().size(); ++i) {
        target.CpuPixels()[i] = static_cast<uint8_t>((i * 31) ^ (i >> 3));
    }
    RenderTexture::active = &other;
    const std::shared_ptr<Texture2D> texture = UltilsFuntion::ToTexture2D(target);
    EXPECT_EQ(RenderTexture::active, &target);  // not restored to the previous one
    ASSERT_EQ(texture->Width(), 7);
    ASSERT_EQ(texture->Height(), 5);
    EXPECT_TRUE(texture->MipChain());
    EXPECT_TRUE(
        std::equal(target.CpuPixels().begin(), target.CpuPixels().end(), texture->GetPixels32().begin()));
    // A new texture every call: changing one copy leaves the other alone.
    const auto second = UltilsFuntion::ToTexture2D(target);
    second->SetPixel(0, 0, Color(0.0f));
    EXPECT_NE(second.get(), texture.get());
    EXPECT_EQ(texture->GetPixels32()[0], target.CpuPixels()[0]);
    RenderTexture::active = nullptr;
}

}  // namespace
}  // namespace wb::test
