/*
 * Checks the cycle of a pooled popup: spawned, shown, hidden by animation, returned to the pool by
 * the clip's last event, and spawned again. SetUp puts the clips, the Animator and the behaviour
 * on a template, and SimplePool hands out copies of it. The event name in the Hide clip is tied to
 * PooledPopup::OnHideDone by RegisterEvent.
 */
#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "game/util/SimplePool.h"

namespace wb::test {
namespace {

/// A popup whose closing animation returns its node to the game's pool, as the screens do.
class PooledPopup final : public Cloneable<PooledPopup, Behaviour> {
  public:
    int hides = 0;
    // Called from the Animator's event, so the node is deactivated while its own animation is
    // still being advanced. The counter shows whether the event fires more than once.
    void OnHideDone() {
        ++hides;
        SimplePool::Despawn(GetNode());
    }
};

class HideToSimplePool : public EngineFixture {
  protected:
    void SetUp() override {
        Animator::RegisterEvent("OnHideDone", &PooledPopup::OnHideDone);
        auto show = std::make_shared<AnimationClip>();
        show->name = "Show";
        show->length = 0.2f;
        show->AddTrack("", AnimProperty::LocalScale).Key(0.0f, Vec3(0.0f)).Key(0.2f, Vec3(1.0f));
        auto hide = std::make_shared<AnimationClip>();
        hide->name = "Hide";
        hide->length = 0.2f;
        hide->AddTrack("", AnimProperty::LocalScale).Key(0.0f, Vec3(1.0f)).Key(0.2f, Vec3(0.0f));
        // The event sits exactly at the clip's end, so it must still fire when playback reaches or
        // jumps past 0.2 s.
        hide->AddEvent(0.2f, "OnHideDone");
        auto& animator = popup->Root().AddComponent<Animator>();
        animator.AddState(show).AddState(hide);
        animator.settings.defaultState = "Show";
        popup->Root().AddComponent<PooledPopup>();
    }
    TemplatePtr popup = std::make_shared<Template>("PopupSettting");
};

TEST_F(HideToSimplePool, TheHideEventPutsThePopupBackAndTheNextShowReusesIt) {
    Node& node = SimplePool::Spawn(popup, Vec3(0.0f), kIdentity);
    // Show takes 0.2 s, so it has finished before Hide is played.
    StepSeconds(0.3);
    node.GetComponent<Animator>()->Play("Hide");
    // The step is 25 times the clip's length, yet the event must run once. Reading node afterwards
    // relies on Despawn keeping it alive and merely deactivating it.
    node.GetComponent<Animator>()->Advance(5.0f);  // one long frame past the event
    EXPECT_FALSE(node.ActiveSelf());
    EXPECT_EQ(node.GetComponent<PooledPopup>()->hides, 1);
    EXPECT_EQ(SimplePool::GetLastActiveobj(popup), nullptr) << "nothing handed out any more";
    // While the popup waits in the pool, further frames must not fire the event again.
    StepSeconds(0.5);
    EXPECT_EQ(node.GetComponent<PooledPopup>()->hides, 1);

    Node& again = SimplePool::Spawn(popup, Vec3(0.0f), kIdentity);
    // No frame runs after this Spawn, so Show's first key, scale 0, has to be in place as soon as
    // Spawn returns.
    EXPECT_EQ(&again, &node);
    EXPECT_EQ(again.localScale, Vec3(0.0f)) << "shown again from the start";
}

}  // namespace
}  // namespace wb::test
