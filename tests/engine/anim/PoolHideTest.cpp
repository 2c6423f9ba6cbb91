/*
 * Checks that a popup's closing animation can hand the popup back to its pool from inside an
 * animation event. The prefab carries an animator with Show and Hide clips and a behaviour that
 * despawns its own node when Hide ends. Spawning activates the node, which starts Show; playing
 * Hide later fires the event, and the node goes inactive and onto the free list, ready for the
 * next spawn. The pool is reached through a global that the fixture sets and clears around each
 * test.
 */
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Template.h"

namespace wb::test {
namespace {

/// The engine tests cannot see the game's pool; this one keeps the same contract: Despawn deactivates
/// the node and keeps it, Spawn reactivates a kept node before it makes a new one.
struct TestPool {
    TemplatePtr prefab;
    std::vector<NodeRef> free;
    // Counts real instantiations, so a test can tell a reused node from a new one.
    int created = 0;
    Node& Spawn(World& world) {
        while (!free.empty()) {
            // A kept node may have been destroyed since; its reference then gives null, and the
            // loop drops it and tries the next.
            Node* node = free.back().Get();
            free.pop_back();
            if (node != nullptr) {
                node->SetActive(true);
                return *node;
            }
        }
        ++created;
        return world.Instantiate(*prefab);
    }
    // Adds an entry on every call without looking for the node in the list, so a hide event that
    // fired twice would show as a list of two.
    void Despawn(Node& node) {
        node.SetActive(false);
        free.emplace_back(node);
    }
};

// Instances are cloned from a template and hold no pool of their own, so they find it here.
TestPool* gPool = nullptr;

/// A popup whose closing animation returns it to its pool.
class PopupLike final : public Cloneable<PopupLike, Behaviour> {
  public:
    int hides = 0;
    // Called by the animator during its own advance, so the animator has to cope with its node
    // being deactivated under it.
    void OnHideFinished() {
        ++hides;
        gPool->Despawn(GetNode());
    }
};

class HideToPool : public EngineFixture {
  protected:
    void SetUp() override {
        Animator::RegisterEvent("OnHideFinished", &PopupLike::OnHideFinished);
        auto show = std::make_shared<AnimationClip>();
        show->name = "Show";
        show->length = 0.25f;
        show->AddTrack("", AnimProperty::LocalScale).Key(0.0f, Vec3(0.0f)).Key(0.25f, Vec3(1.0f));
        auto hide = std::make_shared<AnimationClip>();
        hide->name = "Hide";
        hide->length = 0.3f;
        hide->AddTrack("", AnimProperty::LocalScale).Key(0.0f, Vec3(1.0f)).Key(0.3f, Vec3(0.0f));
        // Sits exactly on the clip's end, so the event must fire before the finished state is
        // dropped.
        hide->AddEvent(0.3f, "OnHideFinished");
        pool.prefab = std::make_shared<Template>("PopupSettting");
        Node& root = pool.prefab->Root();
        auto& animator = root.AddComponent<Animator>();
        animator.AddState(show).AddState(hide);
        animator.settings.defaultState = "Show";
        // Popups animate while the game is paused.
        animator.settings.updateMode = Animator::UpdateMode::UnscaledTime;
        root.AddComponent<PopupLike>();
        gPool = &pool;
    }
    void TearDown() override { gPool = nullptr; }
    TestPool pool;
};

TEST_F(HideToPool, TheHideEventReturnsThePopupToItsPoolOnce) {
    // Stops game time for the whole test: the popup can only move because its animator runs on
    // unscaled time.
    Time().timeScale = 0.0f;
    Node& popup = pool.Spawn(world());
    auto& animator = *popup.GetComponent<Animator>();
    auto& behaviour = *popup.GetComponent<PopupLike>();
    EXPECT_EQ(popup.localScale, Vec3(0.0f)) << "Show starts with the node";
    // Show takes 0.25 s, so half a second is enough to finish it.
    StepSeconds(0.5);
    EXPECT_EQ(popup.localScale, Vec3(1.0f));

    animator.Play("Hide");
    StepSeconds(1.0);
    EXPECT_FALSE(popup.ActiveSelf());
    EXPECT_EQ(behaviour.hides, 1);
    // Stops the test here if the node did not come back, since the next spawn is meant to reuse
    // it.
    ASSERT_EQ(pool.free.size(), 1u);

    Node& again = pool.Spawn(world());
    EXPECT_EQ(&again, &popup) << "the same node comes back";
    EXPECT_EQ(popup.localScale, Vec3(0.0f)) << "and shows from the start";
    StepSeconds(0.5);
    animator.Play("Hide");
    // The advance runs far past the end at 0.3, and the event deactivates the node in the middle
    // of it. It must still fire just once.
    animator.Advance(10.0f);  // one very long frame
    EXPECT_EQ(behaviour.hides, 2);
    EXPECT_EQ(pool.free.size(), 1u);
    EXPECT_EQ(pool.created, 1);
    // Further frames on the inactive popup must not fire the event again.
    StepSeconds(1.0);
    EXPECT_EQ(behaviour.hides, 2);
}

TEST_F(HideToPool, AnInactivePopupIgnoresPlayAndShowsAFreshWhenActivated) {
    Node& popup = pool.Spawn(world());
    auto& animator = *popup.GetComponent<Animator>();
    StepSeconds(0.5);
    // Deactivated directly, not through the pool, so the free list plays no part in this test.
    popup.SetActive(false);
    animator.Play("Hide");  // a panel hidden while already closed
    EXPECT_EQ(animator.CurrentState(), nullptr);
    // Deactivating cleared the state and the ignored Play left nothing behind, so the default
    // state starts again from its first key.
    popup.SetActive(true);
    ASSERT_NE(animator.CurrentState(), nullptr);
    EXPECT_EQ(animator.CurrentState()->name, "Show");
    EXPECT_EQ(popup.localScale, Vec3(0.0f));
}

}  // namespace
}  // namespace wb::test
