/*
 * Checks that the animator fires clip events and poses nodes. The event tests put an animator and
 * a receiver on one node; events are registered by name as member functions, and each call adds a
 * letter to a log the fixture owns, so the expected strings show both the order and the number of
 * calls. Most of these tests advance the animator by hand to choose the exact frame lengths, while
 * one lets the engine drive it. The track test builds a small node tree and compares its pose at
 * the start, the middle and the end of a clip.
 */
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

namespace wb::test {
namespace {

/// Writes the name of every animation event it receives.
class EventLog final : public Cloneable<EventLog, Behaviour> {
  public:
    // Points at the fixture's vector and is not checked for null, so it must be set before an
    // event can arrive.
    std::vector<std::string>* log = nullptr;
    // Optional hook that lets a test change the animator from inside an event call, in the middle
    // of an advance.
    std::function<void()> onB;
    void A() { log->push_back("a"); }
    void B() {
        log->push_back("b");
        if (onB) {
            onB();
        }
    }
    void C() { log->push_back("c"); }
};

// Builds a one-second clip with a at 0.2, b at 0.5 and c at 0.8. Since they are added as c, a, b,
// a log of "abc" shows that they fire by time and not by the order of adding.
std::shared_ptr<AnimationClip> Clip(std::string name, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = 1.0f;
    clip->loop = loop;
    clip->AddEvent(0.8f, "C").AddEvent(0.2f, "A").AddEvent(0.5f, "B");  // authored out of order
    return clip;
}

class AnimatorEvents : public EngineFixture {
  protected:
    void SetUp() override {
        Animator::RegisterEvent("A", &EventLog::A);
        Animator::RegisterEvent("B", &EventLog::B);
        Animator::RegisterEvent("C", &EventLog::C);
        Node& node = world().CreateNode("dragon");
        animator = &node.AddComponent<Animator>();
        animator->AddState(Clip("TwinDragon_Attack_1", false)).AddState(Clip("Loop", true));
        receiver = &node.AddComponent<EventLog>();
        receiver->log = &log;
    }
    std::string Joined() const {
        std::string s;
        for (const auto& e : log) {
            s += e;
        }
        return s;
    }
    Animator* animator = nullptr;
    EventLog* receiver = nullptr;
    std::vector<std::string> log;
};

TEST_F(AnimatorEvents, EachEventFiresOncePerPassInTimeOrder) {
    struct Case {
        const char* state;
        std::vector<float> frames;  // seconds advanced per frame
        const char* expected;
    };
    // 140 frames reach 2.33 s: two full passes of the looping clip and the a at 2.2, but not the b
    // at 2.5, hence "abcabca" below. The clip that does not loop stops after one "abc".
    const std::vector<float> sixtieths(140, 1.0f / 60.0f);  // 2.33 s
    const Case cases[] = {
        {"TwinDragon_Attack_1", sixtieths, "abc"},
        {"TwinDragon_Attack_1", {2.0f}, "abc"},        // one long frame spans all three
        {"TwinDragon_Attack_1", {0.5f, 0.5f}, "abc"},  // a frame ending exactly on an event fires it once
        {"Loop", sixtieths, "abcabca"},
        {"Loop", {2.5f}, "abcabcab"},   // a frame spanning two passes fires both
        {"Loop", {0.9f, 0.2f}, "abc"},  // into the next pass, short of its first event
        {"Loop", {0.9f, 0.35f}, "abca"},
    };
    for (const Case& c : cases) {
        // The cases share one animator and one log. Each needs an empty log and a Play that starts
        // at time 0, even when the state it names is already the current one.
        log.clear();
        animator->Play(c.state);
        for (float dt : c.frames) {
            animator->Advance(dt);
        }
        EXPECT_EQ(Joined(), c.expected) << c.state << " in " << c.frames.size() << " frames";
    }
}

// With events on both borders of a looping clip, time 1.0 is at once the end of one pass and the
// start of the next. Both events must fire there, each once, with the old pass's c before the new
// pass's a.
TEST_F(AnimatorEvents, EventsAtTheStartAndTheEndOfAPass) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Edges";
    clip->length = 1.0f;
    clip->loop = true;
    clip->AddEvent(0.0f, "A").AddEvent(1.0f, "C");
    animator->AddState(clip);
    animator->Play("Edges");
    // An advance of zero length still has to fire the event at 0, and the next advance must not
    // fire it again for the same pass.
    animator->Advance(0.0f);
    EXPECT_EQ(Joined(), "a") << "an event at 0 fires on the first advance";
    animator->Advance(1.0f);
    EXPECT_EQ(Joined(), "aca") << "the end of a pass, then the start of the next";
    animator->Advance(0.5f);
    EXPECT_EQ(Joined(), "aca");
}

TEST_F(AnimatorEvents, TheEngineDrivesItOnGameTime) {
    animator->Play("TwinDragon_Attack_1");
    // 0.3 s of game time lies past a at 0.2 and short of b at 0.5.
    StepSeconds(0.3);
    EXPECT_EQ(Joined(), "a");
    Time().timeScale = 0.0f;
    StepSeconds(1.0);
    EXPECT_EQ(Joined(), "a") << "paused";
    Time().timeScale = 1.0f;
    // Resumes at 0.3 s and runs to 1.3 s, so b and c follow and the clip, which does not loop,
    // ends.
    StepSeconds(1.0);
    EXPECT_EQ(Joined(), "abc");
    EXPECT_FALSE(animator->IsPlaying("TwinDragon_Attack_1"));
    animator->Play("TwinDragon_Attack_1", 0, 0.0f);
    StepSeconds(1.0);
    EXPECT_EQ(Joined(), "abcabc") << "playing again from the start fires every event again";
}

TEST_F(AnimatorEvents, AnOperationThatPlaysAnotherStateDropsTheRestOfTheOldPass) {
    // The call comes from inside Advance, while c of the old state is still due. The clips last
    // one second, so 0.9 lies past all three events of the first Loop pass.
    receiver->onB = [this] { animator->Play("Loop", 0, 0.9f); };
    animator->Play("TwinDragon_Attack_1");
    // b fires at 0.5 and switches the state. The 1.5 s left of this advance must not run on in
    // Loop, or its next a would be logged here.
    animator->Advance(2.0f);
    EXPECT_EQ(Joined(), "ab") << "c belonged to the state that was left";
    // 0.9 + 0.15 = 1.05, short of the a at 1.2.
    animator->Advance(0.15f);
    EXPECT_EQ(Joined(), "ab") << "the new state started at 0.9 and has not reached its next pass's a";
    receiver->onB = nullptr;
    // 1.05 + 0.2 = 1.25, which passes the a at 1.2 but not the b at 1.5.
    animator->Advance(0.2f);
    EXPECT_EQ(Joined(), "aba");
}

TEST_F(AnimatorEvents, UnknownStatesAndUnregisteredEventsAreReported) {
    // Must exist before the calls below, since it is what their log messages are looked up in.
    LogCapture capture;
    animator->Play("Nope");
    EXPECT_TRUE(capture.Contains("no state \"Nope\""));
    // The fixture sets no default state, so a failed Play leaves the animator with none.
    EXPECT_EQ(animator->CurrentState(), nullptr);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Odd";
    clip->AddEvent(0.1f, "NobodyHome");
    animator->AddState(clip);
    animator->Play("Odd");
    animator->Advance(1.0f);
    EXPECT_TRUE(capture.Contains("no behaviour takes the event \"NobodyHome\""));
    EXPECT_THROW(animator->Play("Odd", 1), AssertionError);
}

class AnimatorTracks : public EngineFixture {};

TEST_F(AnimatorTracks, TracksPoseTheNodesBelow) {
    Node& root = world().CreateNode("containPlanet");
    root.AddComponent<UIRect>();
    Node& badge = root.CreateChild("go_ads");
    // This is the inner node "hand", not "arm", so the tracks need the two-part path "arm/hand" to
    // reach it.
    Node& arm = root.CreateChild("arm").CreateChild("hand");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Show";
    clip->length = 1.0f;
    // Paths start at the animator's node, and an empty path is that node itself.
    clip->AddTrack("", AnimProperty::LocalScale).Key(0.0f, Vec3(0.0f)).Key(1.0f, Vec3(1.0f));
    clip->AddTrack("", AnimProperty::Alpha).Key(0.0f, 0.0f).Key(0.5f, 1.0f);
    clip->AddTrack("", AnimProperty::AnchoredPosition).Key(0.0f, Vec3(0, -400, 0)).Key(1.0f, Vec3(0, 0, 0));
    clip->AddTrack("go_ads", AnimProperty::Active).Key(0.0f, 0.0f).Key(0.75f, 1.0f);
    clip->AddTrack("arm/hand", AnimProperty::LocalPosition).Key(0.0f, Vec3(0, 0, 0)).Key(1.0f, Vec3(2, 4, 6));
    clip->AddTrack("arm/hand", AnimProperty::LocalEulerAngles)
        .Key(0.0f, Vec3(0, 0, 0))
        .Key(1.0f, Vec3(0, 90, 0));
    auto& animator = root.AddComponent<Animator>();
    animator.AddState(clip);

    // Play alone must apply the keys at time 0, before any advance; otherwise the old pose would
    // show for a frame.
    animator.Play("Show");
    EXPECT_EQ(root.localScale, Vec3(0.0f)) << "posed at once";
    EXPECT_FALSE(badge.ActiveSelf());
    // Halfway, the scale is 0.5, the anchored y goes from -400 to -200 and the yaw from 0 to 45
    // degrees. Alpha has its last key here and is already 1. The active flag is not blended: it
    // stays 0 until the key at 0.75.
    animator.Advance(0.5f);
    EXPECT_TRUE(ApproxEqual(root.localScale, Vec3(0.5f)));
    EXPECT_FLOAT_EQ(root.GetComponent<CanvasGroup>()->settings.alpha, 1.0f)
        << "a group was added for the alpha track";
    EXPECT_FLOAT_EQ(root.GetComponent<UIRect>()->anchoredPosition().y, -200.0f);
    EXPECT_FALSE(badge.ActiveSelf()) << "the active flag holds until its next key";
    EXPECT_TRUE(ApproxEqual(arm.localPosition, Vec3(1, 2, 3)));
    EXPECT_NEAR(Angle(arm.localRotation, Euler(0, 45, 0)), 0.0f, 1e-3f);
    // Reaches the clip's end at 1.0: the last keys stay applied although the state no longer
    // plays.
    animator.Advance(0.5f);
    EXPECT_TRUE(badge.ActiveSelf());
    EXPECT_EQ(root.localScale, Vec3(1.0f));
    EXPECT_FALSE(animator.IsPlaying("Show"));
}

}  // namespace
}  // namespace wb::test
