#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/scene/NodeRef.h"
#include "engine/tween/Ease.h"

namespace wb {

class Node;
struct TweenState;

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop runs backwards
    Incremental,  // every loop continues from where the last ended
};

enum class RotateMode {
    Fast,           // the shortest way to the target orientation
    FastBeyond360,  // the full turn: Euler angles interpolated, so (0, 0, 360) turns once around
    LocalAxisAdd,   // adds the Euler angles in the node's local axes to the rotation it has at the start
};

struct PathOptions {
    int subdivisionsPerSegment = 10;
    bool closed = false;
    /// Turn the node's forward axis along the direction of travel.
    bool orientToPath = false;
    /// How far ahead (as a fraction of the path) the node looks; 0 looks along the tangent.
    float lookAhead = 0.0f;
    /// Up axis used while orienting (world up unless set).
    std::optional<Vec3> up;
    /// Move the local position instead of the world position.
    bool local = false;
};

/// A handle to a tween. Settings apply before the tween starts (it starts on its first update, after its
/// delay); reads as inactive once the tween completed or was killed.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenState> state) : state_(std::move(state)) {}

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    /// Ends the tween; with `complete` it first jumps to its end and runs its completion.
    void Kill(bool complete = false);

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetEase(AnimationCurve curve);
    TweenHandle& SetDelay(float seconds);
    /// `loops` < 0 loops without end.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The duration argument is a speed (units, or degrees, per second); the duration is fixed at start as
    /// distance ÷ speed.
    TweenHandle& SetSpeedBased(bool speedBased = true);
    TweenHandle& OnUpdate(std::function<void()> callback);
    TweenHandle& OnComplete(std::function<void()> callback);

    /// Duration of one loop in seconds (known for speed-based tweens once they started).
    float Duration() const;
    /// Seconds played in the current loop.
    float Elapsed() const;
    int CompletedLoops() const;

  private:
    std::weak_ptr<TweenState> state_;
};

/// Tween constructors. Every tween runs on game time and advances once per frame after the routines.
namespace tween {

TweenHandle Move(Node& node, Vec3 to, float duration);
TweenHandle MoveLocal(Node& node, Vec3 to, float duration);
TweenHandle Rotate(Node& node, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle Rotate(Node& node, Quat to, float duration);
TweenHandle RotateLocal(Node& node, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle RotateLocal(Node& node, Quat to, float duration);
TweenHandle Scale(Node& node, Vec3 to, float duration);
inline TweenHandle Scale(Node& node, float to, float duration) {
    return Scale(node, Vec3(to), duration);
}
/// A plain number from `from` to `to`; `setter` receives every value. A `target` ties it to a node
/// (killed with the node's tweens, and when the node is destroyed).
TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter,
                  Node* target = nullptr);
/// A Catmull-Rom path from the node's position at the start through `points`.
TweenHandle Path(Node& node, std::vector<Vec3> points, float duration, PathOptions options = {});
/// Kills every tween of the node (without completing them, unless asked). Returns how many.
int Kill(Node& node, bool complete = false);
/// Number of tweens running on the node.
int Count(const Node& node);

}  // namespace tween

/// A Catmull-Rom spline through points, measured by arc length (subdivisions per segment).
class CatmullRomPath {
  public:
    CatmullRomPath(std::vector<Vec3> points, int subdivisionsPerSegment, bool closed);
    float Length() const { return length_; }
    /// The point at `distance` along the path (clamped to [0, Length]); the ends are the exact points.
    Vec3 PointAtDistance(float distance) const;
    /// Point at spline parameter u in [0, segments].
    Vec3 PointAtParameter(float u) const;
    Vec3 TangentAtDistance(float distance) const;
    const std::vector<Vec3>& Points() const { return points_; }

  private:
    float ParameterAtDistance(float distance) const;
    Vec3 Control(int index) const;

    std::vector<Vec3> points_;
    bool closed_;
    int segments_ = 0;
    std::vector<float> samples_;  // cumulative length at each subdivision
    int subdivisions_;
    float length_ = 0.0f;
};

}  // namespace wb
