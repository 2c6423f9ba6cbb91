/*
 * Exercises object pooling and the components that end an instance's life by timer or limit it to
 * one per process. Tests spawn from a template, return or destroy the node, then spawn again and
 * read the pool's state from outside: the same address means a free instance was reused, while a
 * new number in a name such as "Rocket (3)" means one was built.
 */
#include <gmock/gmock.h>

#include <utility>

#include "EngineFixture.h"
#include "LifecycleRecorder.h"
#include "game/util/AutoDeSpawn.h"
#include "game/util/AutoDisable.h"
#include "game/util/PoolMember.h"
#include "game/util/SimplePool.h"
#include "game/util/SpawnOnceGameobject.h"

namespace wb::test {
namespace {

using ::testing::ElementsAre;

class Pooling : public EngineFixture {
  protected:
    // Google Test constructs a new fixture for each test, so each test has its own template here,
    // and the names expected below start again at "Rocket (1)".
    TemplatePtr rocket = std::make_shared<Template>("Rocket");
};

TEST_F(Pooling, FirstSpawnsAreNamedAndCounted) {
    Node& first = SimplePool::Spawn(rocket, Vec3(1, 2, 3), Euler(0, 90, 0));
    Node& second = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    EXPECT_EQ(first.name, "Rocket (1)");
    EXPECT_EQ(second.name, "Rocket (2)");
    EXPECT_TRUE(first.ActiveSelf());
    EXPECT_EQ(first.Position(), Vec3(1, 2, 3));
    EXPECT_EQ(first.Parent(), nullptr);
    ASSERT_NE(first.GetComponent<PoolMember>(), nullptr);
}

TEST_F(Pooling, ReuseIsLastInFirstOutAndPlacesBeforeActivating) {
    Node& a = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    Node& b = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    SimplePool::Despawn(a);
    // a goes back before b, so the next spawn must yield b and the one after it a; a third finds
    // nothing free and builds number 3.
    SimplePool::Despawn(b);
    EXPECT_FALSE(a.ActiveSelf());

    struct PoseAtEnable : Cloneable<PoseAtEnable, Behaviour> {
        Vec3 seen{0.0f};
        // seen starts at zero, so it can hold (5, 0, 0) only if the node was moved before it was
        // activated. In the other order, components would start from the place where the instance
        // was last used.
        void OnEnable() override { seen = GetNode().Position(); }
    };
    b.AddComponent<PoseAtEnable>();
    b.GetComponent<PoseAtEnable>()->SetEnabled(true);
    EXPECT_EQ(&SimplePool::Spawn(rocket, Vec3(5, 0, 0), kIdentity), &b);
    EXPECT_EQ(b.GetComponent<PoseAtEnable>()->seen, Vec3(5, 0, 0));
    EXPECT_EQ(&SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity), &a);
    EXPECT_EQ(SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity).name, "Rocket (3)");
}

TEST_F(Pooling, ReturningTwiceLeavesOneEntryEvenWhenForced) {
    Node& a = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    SimplePool::Despawn(a);
    SimplePool::Despawn(a);
    // If a repeated return added another entry, the second spawn below would hand out a while it
    // is already in use, instead of building number 2.
    SimplePool::Despawn(a, true);
    EXPECT_EQ(&SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity), &a);
    EXPECT_EQ(SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity).name, "Rocket (2)");
}

TEST_F(Pooling, LastActiveIsClearedByAnyReturn) {
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket), nullptr);  // never spawned
    Node& a = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket), &a);
    Node& b = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket), &b);
    // a is not the latest spawn, yet returning it clears the record. A null result therefore does
    // not mean that no instance is out.
    SimplePool::Despawn(a);
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket), nullptr);  // b is still out
}

TEST_F(Pooling, ForeignNodeIsLoggedAndDestroyed) {
    Node& box = world().CreateNode("Box");
    const NodeRef ref(box);
    LogCapture log;
    SimplePool::Despawn(box);
    EXPECT_THAT(log.Lines(), ElementsAre("Object 'Box' wasn't spawned from a pool. Destroying it instead."));
    EXPECT_FALSE(ref);
}

TEST_F(Pooling, NewInstanceReturnedInItsEnableGoesBackToItsPoolAndUsedToReadFreedMemory) {
    struct ReturnOnFirstEnable : Cloneable<ReturnOnFirstEnable, Behaviour> {
        bool returned = false;
        void OnEnable() override {
            // The flag is set before Despawn is called and stays with the pooled instance, so its
            // second enable leaves it active.
            if (!std::exchange(returned, true)) {
                SimplePool::Despawn(GetNode());
            }
        }
    };
    rocket->Root().AddComponent<ReturnOnFirstEnable>();
    LogCapture log;
    // The instance goes back while Spawn is still running. The reference stays valid but names a
    // free, inactive node, and the last active record must not be set again as Spawn finishes.
    Node& first = SimplePool::Spawn(rocket, Vec3(1, 2, 3), kIdentity);
    EXPECT_FALSE(first.IsDestroyed());
    EXPECT_FALSE(first.ActiveSelf());  // back in its pool, as any instance returned in its enable step
    EXPECT_EQ(first.name, "Rocket (1)");
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket), nullptr);
    EXPECT_FALSE(log.Contains("wasn't spawned from a pool"));
    Step(2);  // the destroyed instance used to be freed here and read again
    Node& again = SimplePool::Spawn(rocket, Vec3(4, 5, 6), kIdentity);
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.ActiveSelf());
    EXPECT_EQ(again.Position(), Vec3(4, 5, 6));
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket), &again);
}

TEST_F(Pooling, SpawnNeverHandsBackAnInstanceDestroyedAsItWoke) {
    struct DestroyOnEnable : Cloneable<DestroyOnEnable, Behaviour> {
        void OnEnable() override { Destroy(GetNode()); }
    };
    rocket->Root().AddComponent<DestroyOnEnable>();
    EXPECT_THROW(SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity), AssertionError);
    Step(2);
    EXPECT_EQ(FindNode("Rocket (1)"), nullptr);
}

TEST_F(Pooling, DestroyedFreeInstanceIsSkipped) {
    Node& a = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    SimplePool::Despawn(a);
    Destroy(a);  // as a scene change would
    Node& fresh = SimplePool::Spawn(rocket, Vec3(0.0f), kIdentity);
    EXPECT_EQ(fresh.name, "Rocket (2)");
    EXPECT_TRUE(fresh.ActiveSelf());
}

TEST_F(Pooling, AutoDeSpawnWaitsGameTimeUnlessToldToIgnoreIt) {
    struct Case {
        bool ignoreTimescale;
        bool returnedWhilePaused;
    };
    // A delay of 2 seconds is tested against 2.05 seconds at time scale 0. The game-time timer
    // gains nothing from them and needs the 2.05 seconds after the pause; the other one has
    // already fired by then.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        auto tmpl = std::make_shared<Template>("Fx");
        auto& auto_ = tmpl->Root().AddComponent<AutoDeSpawn>();
        auto_.settings.timeDelay = 2.0f;
        auto_.settings.ignoreTimescale = c.ignoreTimescale;
        Node& fx = SimplePool::Spawn(tmpl, Vec3(0.0f), kIdentity);
        Time().timeScale = 0.0f;
        StepSeconds(2.05);
        EXPECT_EQ(!fx.ActiveSelf(), c.returnedWhilePaused) << c.ignoreTimescale;
        Time().timeScale = 1.0f;
        StepSeconds(2.05);
        EXPECT_FALSE(fx.ActiveSelf());
    }
}

TEST_F(Pooling, AutoDeSpawnNeverReturnsWithPositiveProbabilityAndRestartsOnReuse) {
    auto keep = std::make_shared<Template>("Keep");
    auto& k = keep->Root().AddComponent<AutoDeSpawn>();
    k.settings.timeDelay = 0.5f;
    // A value of 0.3 does not act as a 30 percent chance: the node must still be out after 2
    // seconds, four times its delay.
    k.settings.probalityNoDespawn = 0.3f;
    Node& kept = SimplePool::Spawn(keep, Vec3(0.0f), kIdentity);
    StepSeconds(2.0);
    EXPECT_TRUE(kept.ActiveSelf());

    auto fx = std::make_shared<Template>("Fx");
    fx->Root().AddComponent<AutoDeSpawn>().settings.timeDelay = 2.0f;
    Node& node = SimplePool::Spawn(fx, Vec3(0.0f), kIdentity);
    // Counting from the first spawn, the node is returned at 1.5 s and reused at 2.0 s. Its new
    // delay ends at 4.0 s, so it is active at 3.5 s and gone at 4.05 s. A timer that resumed its
    // remaining half second would fire at 2.5 s.
    StepSeconds(1.5);
    SimplePool::Despawn(node);  // returned early by other code
    StepSeconds(0.5);
    EXPECT_EQ(&SimplePool::Spawn(fx, Vec3(0.0f), kIdentity), &node);
    StepSeconds(1.5);  // the stale timer would have fired by now
    EXPECT_TRUE(node.ActiveSelf());
    StepSeconds(0.55);
    EXPECT_FALSE(node.ActiveSelf());
}

TEST_F(Pooling, AutoDisableDeactivatesWithoutFreeingTheInstance) {
    auto fx = std::make_shared<Template>("Flash");
    fx->Root().AddComponent<AutoDisable>().settings.timeDelay = 0.25f;
    Node& node = SimplePool::Spawn(fx, Vec3(0.0f), kIdentity);
    StepSeconds(0.3);
    EXPECT_FALSE(node.ActiveSelf());
    SimplePool::Despawn(node);  // inactive already: ignored, so it is not free
    EXPECT_NE(&SimplePool::Spawn(fx, Vec3(0.0f), kIdentity), &node);
}

TEST_F(Pooling, SpawnOnceGameobjectRunsOncePerProcess) {
    // The flag is static and outlives a single test, so it is reset to keep the result independent
    // of what ran before.
    SpawnOnceGameobject::isSpawned = false;
    auto prefab = std::make_shared<Template>("Manager");
    prefab->Root().localPosition = Vec3(0, 3, 0);
    for (int i = 0; i < 2; ++i) {
        world().CreateNode("Spawner").AddComponent<SpawnOnceGameobject>().settings.prefabs = {prefab};
    }
    Step();
    Node* made = FindNode("Manager");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Position(), Vec3(0, 3, 0));
    // Two spawners ran. With the found node destroyed, a second copy would turn up in the next
    // search, so finding none shows that one was made.
    Destroy(*made);
    EXPECT_EQ(FindNode("Manager"), nullptr);
}

}  // namespace
}  // namespace wb::test
