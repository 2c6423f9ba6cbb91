/*
 * Exercises tweens that move, scale and turn a node or feed a float, from their timing and loop
 * rules to how they are killed. A test builds a tween through chained setters, steps frames at 60
 * to the second and compares the node's pose, the handle's state or a callback's flag. The ease
 * functions are checked on their own, without an engine.
 */
#include <gmock/gmock.h>

#include <functional>

#include "EngineFixture.h"
#include "engine/tween/Tween.h"

namespace wb::test {
namespace {

class Tweens : public EngineFixture {
  protected:
    Node& node = world().CreateNode("N");

    // Frames until the handle completes, or -1.
    int FramesUntilDone(const TweenHandle& handle, int limit = 10000) {
        // Steps before looking, so the smallest answer is 1. The limit keeps a tween that never
        // ends from hanging the run.
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (!handle.IsActive()) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(Tweens, DurationTweenEndsExactlyOnTarget) {
    bool completed = false;
    TweenHandle h =
        tween::Move(node, Vec3(6, 0, 0), 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    // Thirty of sixty frames is half the duration, and with a linear ease x is 3 of 6.
    Step(30);
    EXPECT_TRUE(ApproxEqual(node.Position(), Vec3(3, 0, 0), 1e-3f));
    Step(30);
    EXPECT_TRUE(completed);
    // Compared exactly, unlike the halfway point: the last frame must land on the target without
    // rounding drift.
    EXPECT_EQ(node.Position(), Vec3(6, 0, 0));
}

TEST_F(Tweens, SpeedBasedDurationIsLengthOverSpeedFixedAtStart) {
    node.localPosition = Vec3(0, 0, 0);
    // With SetSpeedBased the last argument is a speed: 10 units at 5 per second take 2 s.
    TweenHandle h = tween::Move(node, Vec3(0, 0, 10), 5.0f).SetSpeedBased().SetEase(Ease::Linear);
    Step();
    EXPECT_FLOAT_EQ(h.Duration(), 2.0f);
    // The added 1 is the frame already stepped before the duration was read.
    EXPECT_EQ(FramesUntilDone(h) + 1, 120);  // 2 s at 60 frames per second
}

TEST_F(Tweens, PathEndsOnLastPointAndSpeedFollowsArcLength) {
    std::vector<Vec3> points{{5, 5, 0}, {10, 0, 0}, {15, 5, 3}};
    // A reference curve for the tween to be measured against. It lists the node's starting
    // position first, which the tween supplies itself, and must use the same 10 subdivisions for
    // the lengths to agree.
    const CatmullRomPath path({Vec3(0.0f), points[0], points[1], points[2]}, 10, false);
    const float speed = 4.0f;
    TweenHandle h = tween::Path(node, points, speed, {.subdivisionsPerSegment = 10, .orientToPath = true})
                        .SetSpeedBased()
                        .SetEase(Ease::Linear);
    Step();
    EXPECT_NEAR(h.Duration(), path.Length() / speed, 1e-4);
    // With the frame stepped above, this is at most one frame past halfway. A frame covers 4/60,
    // about 0.067 units, which fits the tolerance of 0.1 below.
    Step(static_cast<int>(60 * h.Duration() / 2));
    // Halfway in time is halfway along the path.
    EXPECT_TRUE(ApproxEqual(node.Position(), path.PointAtDistance(path.Length() / 2), 0.1f));
    // Orientation looks along the direction of travel.
    EXPECT_GT(glm::dot(node.Forward(), path.TangentAtDistance(path.Length() / 2)), 0.99f);
    FramesUntilDone(h);
    EXPECT_EQ(node.Position(), points.back());
}

TEST_F(Tweens, FullTurnRotationTurns360Degrees) {
    float accumulated = 0.0f;
    Vec3 previous = node.Right();
    TweenHandle h = tween::RotateLocal(node, Vec3(0, 0, 360), 1.0f, RotateMode::FastBeyond360)
                        .SetEase(Ease::Linear)
                        .OnUpdate([&] {
                            // Sums the turn frame by frame, about 6 degrees each, because the
                            // start and end poses are equal and could not reveal a full turn.
                            accumulated += Angle(previous, node.Right());
                            previous = node.Right();
                        });
    FramesUntilDone(h);
    EXPECT_NEAR(accumulated, 360.0f, 0.5f);
    EXPECT_LT(Angle(node.localRotation, kIdentity), 0.01f);

    // The shortest-way mode to the same angles does not turn at all.
    accumulated = 0.0f;
    h = tween::RotateLocal(node, Vec3(0, 0, 360), 1.0f, RotateMode::Fast).OnUpdate([&] {
        accumulated += Angle(previous, node.Right());
        previous = node.Right();
    });
    FramesUntilDone(h);
    EXPECT_NEAR(accumulated, 0.0f, 0.01f);
}

TEST_F(Tweens, LocalAxisAddAccumulatesOnTheStartRotation) {
    node.localRotation = Euler(0, 90, 0);
    TweenHandle h = tween::RotateLocal(node, Vec3(0, 0, 90), 0.5f, RotateMode::LocalAxisAdd);
    FramesUntilDone(h);
    // The order of the product matters: the added turn is applied about the axes of the start
    // rotation, not those of the parent.
    EXPECT_LT(Angle(node.localRotation, Euler(0, 90, 0) * Euler(0, 0, 90)), 0.01f);
}

TEST_F(Tweens, LoopsRestartAndIncrement) {
    struct Case {
        LoopType type;
        float expected;
    };
    // Three linear loops of 0 to 1: Restart ends its last pass at 1, Incremental adds 1 per pass
    // and reaches 3, and Yoyo goes 0, 1, 0, 1.
    for (const Case c :
         {Case{LoopType::Restart, 1.0f}, Case{LoopType::Incremental, 3.0f}, Case{LoopType::Yoyo, 1.0f}}) {
        float value = 0.0f;
        TweenHandle h = tween::Float(0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                            .SetEase(Ease::Linear)
                            .SetLoops(3, c.type);
        // Three loops of 0.5 s are 1.5 s, or 90 frames.
        EXPECT_EQ(FramesUntilDone(h), 90);
        EXPECT_FLOAT_EQ(value, c.expected) << static_cast<int>(c.type);
    }
}

TEST_F(Tweens, IncrementalLoopsOfEveryKindContinueFromWhereTheLastEnded) {
    struct Case {
        const char* kind;
        std::function<TweenHandle()> start;
        std::function<bool()> atEnd;  // after three loops: three times the change of one
    };
    // The expected ends are three times one loop's change added to the start: a scale from 1 to 2
    // changes by 1 and so ends at 4, and 100 degrees becomes 300.
    const Case cases[] = {
        {"move", [&] { return tween::Move(node, Vec3(1, 2, 0), 0.5f); },
         [&] { return ApproxEqual(node.Position(), Vec3(3, 6, 0), 1e-4f); }},
        {"scale", [&] { return tween::Scale(node, 2.0f, 0.5f); },
         [&] { return ApproxEqual(node.localScale, Vec3(4.0f), 1e-4f); }},
        {"full turn",
         [&] { return tween::RotateLocal(node, Vec3(0, 0, 100), 0.5f, RotateMode::FastBeyond360); },
         [&] { return Angle(node.localRotation, Euler(0, 0, 300)) < 0.01f; }},
        {"shortest way", [&] { return tween::RotateLocal(node, Vec3(0, 0, 100), 0.5f); },
         [&] { return Angle(node.localRotation, Euler(0, 0, 300)) < 0.01f; }},
    };
    for (const Case& c : cases) {
        // The cases share one node, so its pose is reset to keep one case's result out of the next
        // one's start.
        node.localPosition = Vec3(0.0f);
        node.localRotation = kIdentity;
        node.localScale = Vec3(1.0f);
        TweenHandle h = c.start().SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
        EXPECT_EQ(FramesUntilDone(h), 90) << c.kind;
        EXPECT_TRUE(c.atEnd()) << c.kind;
    }
}

TEST_F(Tweens, DelayAndKillWithoutCompletion) {
    bool completed = false;
    TweenHandle h =
        tween::Move(node, Vec3(1, 0, 0), 1.0f).SetDelay(0.5f).OnComplete([&] { completed = true; });
    // The delay of 0.5 s lasts 30 frames: 20 frames fall inside it, and 40 are 10 frames into the
    // motion.
    Step(20);
    EXPECT_EQ(node.Position(), Vec3(0.0f));  // still in its delay
    Step(20);
    EXPECT_GT(node.Position().x, 0.0f);
    // Returns how many tweens it ended. The node stays where it was, and OnComplete is not called
    // even after the full duration has passed.
    EXPECT_EQ(tween::Kill(node), 1);
    EXPECT_FALSE(h.IsActive());
    const Vec3 stopped = node.Position();
    Step(60);
    EXPECT_FALSE(completed);
    EXPECT_EQ(node.Position(), stopped);
}

TEST_F(Tweens, EndlessLoopRunsUntilKilledAndDestroyedNodeEndsItsTweens) {
    TweenHandle h = tween::RotateLocal(node, Vec3(0, 360, 0), 1.0f, RotateMode::FastBeyond360).SetLoops(-1);
    // Five full turns of 60 frames each, far beyond the length of a single loop.
    Step(300);
    EXPECT_TRUE(h.IsActive());
    Destroy(node);
    EXPECT_FALSE(h.IsActive());
    // The node's memory is released in this frame, which must pass without the tween touching it.
    Step();
}

TEST_F(Tweens, StandStillAtTimeScaleZero) {
    TweenHandle h = tween::Move(node, Vec3(1, 0, 0), 1.0f);
    Step();
    Time().timeScale = 0.0f;
    const Vec3 before = node.Position();
    // Twice the tween's length in frames, so any progress while time is frozen would show.
    Step(120);
    EXPECT_EQ(node.Position(), before);
    EXPECT_TRUE(h.IsActive());
}

TEST_F(Tweens, CompletionMayStartTheNextTweenOnTheSameNode) {
    bool second = false;
    tween::Move(node, Vec3(1, 0, 0), 0.1f).OnComplete([&] {
        // Kills the node's tweens from inside the callback of the one just completing, then adds
        // another, so the tween list changes while it is being updated. Each move lasts 6 frames,
        // and both fit into the 30 below.
        tween::Kill(node);
        tween::Move(node, Vec3(2, 0, 0), 0.1f).OnComplete([&] { second = true; });
    });
    Step(30);
    EXPECT_TRUE(second);
    EXPECT_EQ(node.Position(), Vec3(2, 0, 0));
}

TEST(Eases, EveryEaseMapsEndsToEnds) {
    // Walks the enumerators by number, so an ease declared after InOutBounce is not covered until
    // this bound moves.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f) << e;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f) << e;
    }
    // The ends are the same for every ease, so the midpoints tell in from out: about 0.293 here
    // and 0.707 for OutSine.
    EXPECT_NEAR(Evaluate(Ease::InSine, 0.5f), 1.0f - std::cos(glm::pi<float>() / 4), 1e-6);
    EXPECT_NEAR(Evaluate(Ease::OutSine, 0.5f), std::sin(glm::pi<float>() / 4), 1e-6);
}

}  // namespace
}  // namespace wb::test
