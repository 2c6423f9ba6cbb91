/*
 * Animates node transforms and plain numbers over time, and measures Catmull-Rom splines for
 * motion along a path. Each builder puts a TweenCore, which knows how to change one kind of value,
 * into a shared TweenState and hands it to the manager, whose list owns it while handles hold weak
 * references. Advance moves the live states on by one frame: it waits out the delay, lets the core
 * capture its start, counts loops, eases the progress and applies it. Ending a tween only marks it
 * dead; Compact drops dead states once no pass is running, so list indices hold during a pass.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace wb {

/// What a kind of tween does: capture its start, measure its distance, apply an eased progress.
class TweenCore {
  public:
    virtual ~TweenCore() = default;
    // Must run before Distance, Apply or NextIncrementalLoop, since most cores read their start
    // value from the node here. It runs when the delay is over, not when the tween is created.
    virtual void Startup(Node* node) = 0;
    /// Units (or degrees) covered by one loop, for speed-based tweens.
    virtual float Distance() const = 0;
    // `t` is already eased, so it can leave [0, 1] with an overshooting ease or a curve.
    virtual void Apply(Node* node, float t) = 0;
    /// Shifts start and end by one loop's change (incremental loops).
    virtual void NextIncrementalLoop() {}
};

// Settings and progress of one tween. The handle's setters write the settings, Advance writes the
// progress, and both use `dead` to end it.
struct TweenState {
    NodeRef target;
    // Tells a tween that never had a node from one whose node was destroyed; `target` gives null
    // for both.
    bool hasTarget = false;
    std::unique_ptr<TweenCore> core;
    // Seconds per loop, or units per second when speed-based; `duration` is worked out from it at
    // the start.
    float durationArgument = 0.0f;
    float duration = 0.0f;
    bool speedBased = false;
    float delay = 0.0f;
    Ease ease = kDefaultEase;
    // Takes precedence over `ease` while set.
    std::optional<AnimationCurve> curve;
    // Negative means endless; SetLoops never stores 0.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    int64_t createdFrame = 0;
    bool started = false;
    double delayElapsed = 0.0;
    // Seconds into the current loop, without the delay; each finished loop is subtracted from it.
    double elapsed = 0.0;
    int completedLoops = 0;
    bool dead = false;  // killed or completed
};

namespace {

// Slack in seconds for rounding in summed frame times, so that a delay or loop falling just short
// of its end doesn't cost another frame.
constexpr double kEpsilon = 1e-6;

/// One step of an incremental loop: the next loop starts where this one ended and covers the same change.
template <class T>
void ContinueFromEnd(T& from, T& to) {
    // The change is taken before `from` is overwritten: 2 to 5 becomes 5 to 8, then 8 to 11.
    const T change = to - from;
    from = to;
    to += change;
}

class MoveCore final : public TweenCore {
  public:
    MoveCore(Vec3 to, bool local) : to_(to), local_(local) {}
    // The start is read in the same space that Apply writes, or the first step would jump under a
    // moved parent.
    void Startup(Node* node) override { from_ = local_ ? node->localPosition : node->Position(); }
    float Distance() const override { return glm::length(to_ - from_); }
    void Apply(Node* node, float t) override {
        const Vec3 p = Lerp(from_, to_, t);
        if (local_) {
            node->localPosition = p;
        } else {
            node->SetPosition(p);
        }
    }
    void NextIncrementalLoop() override { ContinueFromEnd(from_, to_); }

  private:
    Vec3 from_{0.0f};
    Vec3 to_;
    bool local_;
};

class ScaleCore final : public TweenCore {
  public:
    explicit ScaleCore(Vec3 to) : to_(to) {}
    void Startup(Node* node) override { from_ = node->localScale; }
    float Distance() const override { return glm::length(to_ - from_); }
    void Apply(Node* node, float t) override { node->localScale = Lerp(from_, to_, t); }
    void NextIncrementalLoop() override { ContinueFromEnd(from_, to_); }

  private:
    Vec3 from_{1.0f};
    Vec3 to_;
};

class RotateCore final : public TweenCore {
  public:
    // Euler angles are kept as given, because turning them into a quaternion here would lose whole
    // turns.
    RotateCore(Vec3 euler, RotateMode mode, bool local) : euler_(euler), mode_(mode), local_(local) {}
    RotateCore(Quat to, bool local) : toQuat_(to), mode_(RotateMode::Fast), local_(local), hasQuat_(true) {}

    void Startup(Node* node) override {
        start_ = local_ ? node->localRotation : node->Rotation();
        startEuler_ = wb::EulerAngles(start_);
        if (mode_ == RotateMode::Fast) {
            end_ = hasQuat_ ? toQuat_ : Euler(euler_);
            // q and -q are the same orientation; a negative dot product means `end_` is the far
            // one of the two, so its sign is flipped to blend along the shorter arc.
            if (glm::dot(start_, end_) < 0.0f) {
                end_ = -end_;
            }
        }
    }
    // Degrees for one loop, measured the way each mode travels: Fast takes the angle between the
    // orientations, while the other two count full turns, so adding (0, 0, 720) at speed 90 lasts
    // 8 seconds.
    float Distance() const override {
        switch (mode_) {
            case RotateMode::Fast:
                return Angle(start_, end_);
            case RotateMode::FastBeyond360:
                return glm::length(euler_ - startEuler_);
            case RotateMode::LocalAxisAdd:
                return glm::length(euler_);
        }
        return 0.0f;
    }
    void Apply(Node* node, float t) override {
        Quat q = start_;
        switch (mode_) {
            case RotateMode::Fast:
                q = glm::slerp(start_, end_, t);
                break;
            case RotateMode::FastBeyond360:
                // Interpolating the angles themselves keeps full turns: from (0, 0, 0) to (0, 0,
                // 360), t = 0.5 gives 180 degrees about z.
                q = Euler(Lerp(startEuler_, euler_, t));
                break;
            case RotateMode::LocalAxisAdd:
                // The angles are scaled before conversion, so turns beyond 360 degrees survive,
                // and multiplying on the right applies them in the node's own axes.
                q = start_ * Euler(euler_ * t);
                break;
        }
        q = glm::normalize(q);
        if (local_) {
            node->localRotation = q;
        } else {
            node->SetRotation(q);
        }
    }
    void NextIncrementalLoop() override {
        switch (mode_) {
            case RotateMode::Fast: {
                // The turn from start to end, in the start's local axes. A loop from 0 to 30
                // degrees about one axis is followed by one from 30 to 60. Normalizing keeps
                // rounding errors from building up over many loops.
                const Quat delta = glm::inverse(start_) * end_;
                start_ = end_;
                end_ = glm::normalize(end_ * delta);
                break;
            }
            case RotateMode::FastBeyond360:
                ContinueFromEnd(startEuler_, euler_);
                break;
            case RotateMode::LocalAxisAdd:
                // Only the start moves on, because `euler_` is already a relative turn.
                start_ = glm::normalize(start_ * Euler(euler_));
                break;
        }
    }

  private:
    Vec3 euler_{0.0f};
    Quat toQuat_ = kIdentity;
    Quat start_ = kIdentity;
    Quat end_ = kIdentity;
    Vec3 startEuler_{0.0f};
    RotateMode mode_;
    bool local_;
    bool hasQuat_ = false;
};

class FloatCore final : public TweenCore {
  public:
    FloatCore(float from, float to, std::function<void(float)> setter)
        : from_(from), to_(to), setter_(std::move(setter)) {}
    // Nothing to capture, as the start value is given by the caller. The node is ignored
    // throughout and may be null.
    void Startup(Node*) override {}
    float Distance() const override { return std::abs(to_ - from_); }
    void Apply(Node*, float t) override {
        if (setter_) {
            setter_(Lerp(from_, to_, t));
        }
    }
    void NextIncrementalLoop() override { ContinueFromEnd(from_, to_); }

  private:
    float from_;
    float to_;
    std::function<void(float)> setter_;
};

// Moves a node along a spline. It keeps the default NextIncrementalLoop, so incremental loops run
// the same path again.
class PathCore final : public TweenCore {
  public:
    PathCore(std::vector<Vec3> points, PathOptions options) : points_(std::move(points)), options_(options) {}
    void Startup(Node* node) override {
        const Vec3 start = options_.local ? node->localPosition : node->Position();
        // The node's position at the start becomes the first control point. Points that coincide
        // with the last one kept are dropped, since they would make segments without length or
        // direction.
        std::vector<Vec3> all{start};
        for (const Vec3& p : points_) {
            if (glm::length(p - all.back()) > 1e-5f) {
                all.push_back(p);
            }
        }
        path_.emplace(std::move(all), std::max(options_.subdivisionsPerSegment, 1), options_.closed);
    }
    float Distance() const override { return path_ ? path_->Length() : 0.0f; }
    void Apply(Node* node, float t) override {
        // Progress is a share of the arc length, so linear progress gives an even speed however
        // unevenly the points are spaced. An overshooting ease is held at the ends, because
        // PointAtDistance clamps.
        const float distance = t * path_->Length();
        const Vec3 p = path_->PointAtDistance(distance);
        if (options_.local) {
            node->localPosition = p;
        } else {
            node->SetPosition(p);
        }
        if (options_.orientToPath) {
            Vec3 direction;
            if (options_.lookAhead > 0.0f) {
                // Past the end the look-ahead point is clamped to the end point, so the direction
                // shrinks to zero as the node arrives there.
                direction = path_->PointAtDistance(distance + options_.lookAhead * path_->Length()) - p;
            } else {
                direction = path_->TangentAtDistance(distance);
            }
            // A local path yields directions in the parent's space, while SetRotation below works
            // in world space.
            if (options_.local && node->Parent() != nullptr) {
                direction = node->Parent()->TransformDirection(direction);
            }
            // With no usable direction the node keeps the rotation it has.
            if (glm::length(direction) > 1e-6f) {
                node->SetRotation(LookRotation(direction, options_.up.value_or(kUp)));
            }
        }
    }

  private:
    std::vector<Vec3> points_;
    PathOptions options_;
    std::optional<CatmullRomPath> path_;
};

TweenHandle AddTween(Node* node, std::unique_ptr<TweenCore> core, float duration) {
    auto state = std::make_shared<TweenState>();
    state->target = NodeRef(node);
    state->hasTarget = node != nullptr;
    state->core = std::move(core);
    state->durationArgument = duration;
    return TweenManager::Get().Add(std::move(state));
}

}  // namespace

// ---------------------------------------------------------------- TweenHandle

bool TweenHandle::IsActive() const {
    auto s = state_.lock();
    return s && !s->dead;
}

// Does nothing on an expired handle or a tween that has already ended. The state stays in the
// manager's list, marked dead, until a later Compact.
void TweenHandle::Kill(bool complete) {
    auto s = state_.lock();
    if (!s || s->dead) {
        return;
    }
    // Set before the callback runs, so a Kill from within it returns at once and Advance doesn't
    // complete the tween a second time.
    s->dead = true;
    if (complete) {
        Node* node = s->target.Get();
        // A tween still in its delay has no start value yet, and Apply needs one.
        if (!s->started && (node != nullptr || !s->hasTarget)) {
            s->core->Startup(node);
        }
        if (node != nullptr || !s->hasTarget) {
            s->core->Apply(node, 1.0f);
        }
        // Runs even when the node is gone and there was nothing left to apply.
        if (s->onComplete) {
            s->onComplete();
        }
    }
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto s = state_.lock()) {
        s->ease = ease;
        // Without this, a curve set earlier would keep overriding the ease.
        s->curve.reset();
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(AnimationCurve curve) {
    if (auto s = state_.lock()) {
        s->curve = std::move(curve);
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto s = state_.lock()) {
        s->delay = std::max(seconds, 0.0f);
    }
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto s = state_.lock()) {
        // Zero counts as a single loop; negative values pass through as endless.
        s->loops = loops == 0 ? 1 : loops;
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetSpeedBased(bool speedBased) {
    if (auto s = state_.lock()) {
        s->speedBased = speedBased;
    }
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    if (auto s = state_.lock()) {
        s->onUpdate = std::move(callback);
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto s = state_.lock()) {
        s->onComplete = std::move(callback);
    }
    return *this;
}

// Zero for an expired handle, and for a speed-based tween before its start, when its distance is
// not yet known.
float TweenHandle::Duration() const {
    auto s = state_.lock();
    return s ? (s->started || !s->speedBased ? (s->started ? s->duration : s->durationArgument) : 0.0f)
             : 0.0f;
}

float TweenHandle::Elapsed() const {
    auto s = state_.lock();
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    auto s = state_.lock();
    return s ? s->completedLoops : 0;
}

// ---------------------------------------------------------------- constructors

namespace tween {

// In the builders below, the core's last flag picks the space: false for world, true for local.
TweenHandle Move(Node& node, Vec3 to, float duration) {
    return AddTween(&node, std::make_unique<MoveCore>(to, false), duration);
}
TweenHandle MoveLocal(Node& node, Vec3 to, float duration) {
    return AddTween(&node, std::make_unique<MoveCore>(to, true), duration);
}
TweenHandle Rotate(Node& node, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return AddTween(&node, std::make_unique<RotateCore>(eulerDegrees, mode, false), duration);
}
TweenHandle Rotate(Node& node, Quat to, float duration) {
    return AddTween(&node, std::make_unique<RotateCore>(to, false), duration);
}
TweenHandle RotateLocal(Node& node, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return AddTween(&node, std::make_unique<RotateCore>(eulerDegrees, mode, true), duration);
}
TweenHandle RotateLocal(Node& node, Quat to, float duration) {
    return AddTween(&node, std::make_unique<RotateCore>(to, true), duration);
}
TweenHandle Scale(Node& node, Vec3 to, float duration) {
    return AddTween(&node, std::make_unique<ScaleCore>(to), duration);
}
// With a null `target` the tween depends on no node and runs until it finishes or its handle kills
// it.
TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter, Node* target) {
    return AddTween(target, std::make_unique<FloatCore>(from, to, std::move(setter)), duration);
}
TweenHandle Path(Node& node, std::vector<Vec3> points, float duration, PathOptions options) {
    return AddTween(&node, std::make_unique<PathCore>(std::move(points), options), duration);
}
int Kill(Node& node, bool complete) {
    return TweenManager::Get().Kill(node, complete);
}
int Count(const Node& node) {
    return TweenManager::Get().Count(node);
}

}  // namespace tween

// ---------------------------------------------------------------- manager

TweenHandle TweenManager::Add(std::shared_ptr<TweenState> state) {
    // Lets Advance recognize the creation frame and give the tween a step of zero in it.
    state->createdFrame = time_.frameCount;
    TweenHandle handle{std::weak_ptr<TweenState>(state)};
    tweens_.push_back(std::move(state));
    return handle;
}

void TweenManager::Advance(float deltaTime) {
    // Holds off Compact while callbacks run, even if one of them kills tweens through the manager,
    // so index `i` keeps its meaning.
    ++passDepth_;
    // Tweens added by callbacks land behind this count and wait for the next pass.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy of the pointer, because a callback may add tweens and so reallocate the list.
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->dead) {
            continue;
        }
        Node* node = s->target.Get();
        if (s->hasTarget && node == nullptr) {
            s->dead = true;  // its node is gone
            continue;
        }
        // A tween starts counting from the frame after the one that created it.
        double step = s->createdFrame == time_.frameCount ? 0.0 : static_cast<double>(deltaTime);
        if (!s->started) {
            s->delayElapsed += step;
            if (s->delayElapsed + kEpsilon < s->delay) {
                continue;
            }
            // Time beyond the delay counts towards the first loop. With a delay of 0.5 and frames
            // of 0.2, the third frame reaches 0.6 and the tween starts 0.1 seconds in.
            step = std::max(0.0, s->delayElapsed - s->delay);
            s->started = true;
            s->core->Startup(node);
            // A speed-based tween can be timed only now that Startup has fixed its distance: 10
            // units at speed 4 take 2.5 seconds.
            s->duration =
                s->speedBased
                    ? (s->durationArgument > 0.0f ? s->core->Distance() / s->durationArgument : 0.0f)
                    : s->durationArgument;
        }
        s->elapsed += step;
        const double duration = s->duration;
        if (duration > 0.0) {
            // One long frame may finish several loops. With duration 1, three loops and 2.3
            // seconds elapsed, two are counted and 0.3 remains. The last loop is never subtracted,
            // so the check for the end still sees its full time.
            while (s->elapsed + kEpsilon >= duration && (s->loops < 0 || s->completedLoops + 1 < s->loops)) {
                s->elapsed = std::max(0.0, s->elapsed - duration);
                ++s->completedLoops;
                if (s->loopType == LoopType::Incremental) {
                    s->core->NextIncrementalLoop();
                }
            }
        }
        const bool lastLoop = s->loops >= 0 && s->completedLoops + 1 >= s->loops;
        const bool finished = lastLoop && (duration <= 0.0 || s->elapsed + kEpsilon >= duration);
        float raw = finished ? 1.0f : static_cast<float>(s->elapsed / duration);
        // Loops with an odd index run backwards, so a yoyo of two loops finishes at its start
        // value.
        if (s->loopType == LoopType::Yoyo && s->completedLoops % 2 == 1) {
            raw = 1.0f - raw;
        }
        const float eased = s->curve ? s->curve->Evaluate(raw) : Evaluate(s->ease, raw);
        s->core->Apply(node, eased);
        if (s->onUpdate) {
            s->onUpdate();
        }
        // The update callback may have killed the tween, in which case its completion must not run
        // here.
        if (finished && !s->dead) {
            s->dead = true;
            if (s->onComplete) {
                s->onComplete();
            }
        }
    }
    --passDepth_;
    // Tweens may also have died through their handles, which can't set this flag, so each pass
    // asks for a cleanup.
    dirty_ = true;
    Compact();
}

int TweenManager::Kill(const Node& node, bool complete) {
    int killed = 0;
    // Tweens that completion callbacks add to the node come after this count and are left alone.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenState> s = tweens_[i];
        if (!s->dead && s->hasTarget && s->target.Get() == &node) {
            TweenHandle(std::weak_ptr<TweenState>(s)).Kill(complete);
            ++killed;
        }
    }
    if (killed > 0) {
        dirty_ = true;
        Compact();
    }
    return killed;
}

// Dead tweens can linger in the list until the next Compact, so they are skipped here.
int TweenManager::Count(const Node& node) const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& s) {
        return !s->dead && s->hasTarget && s->target.Get() == &node;
    }));
}

size_t TweenManager::Count() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->dead; }));
}

void TweenManager::Compact() {
    if (!dirty_ || passDepth_ > 0) {
        return;
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->dead; });
    dirty_ = false;
}

// ---------------------------------------------------------------- Catmull-Rom

CatmullRomPath::CatmullRomPath(std::vector<Vec3> points, int subdivisionsPerSegment, bool closed)
    : points_(std::move(points)), closed_(closed), subdivisions_(std::max(subdivisionsPerSegment, 1)) {
    const int n = static_cast<int>(points_.size());
    // Four points make three segments when open and four when closed, the last leading back to the
    // first point.
    segments_ = n < 2 ? 0 : (closed_ ? n : n - 1);
    // The leading zero makes samples_[k] the length up to parameter k / subdivisions_, which
    // ParameterAtDistance relies on.
    samples_.assign(1, 0.0f);
    Vec3 previous = points_.empty() ? Vec3(0.0f) : points_.front();
    for (int s = 0; s < segments_; ++s) {
        for (int k = 1; k <= subdivisions_; ++k) {
            const Vec3 p = PointAtParameter(static_cast<float>(s) + static_cast<float>(k) / subdivisions_);
            length_ += glm::length(p - previous);
            samples_.push_back(length_);
            previous = p;
        }
    }
}

// Control point for any index a segment asks for, including the neighbours beyond either end. An
// open path needs at least two points here.
Vec3 CatmullRomPath::Control(int index) const {
    const int n = static_cast<int>(points_.size());
    if (closed_) {
        // The second modulo handles negative indices: with four points, -1 gives 3.
        return points_[static_cast<size_t>(((index % n) + n) % n)];
    }
    // Open ends continue in a straight line, mirrored through the end point.
    if (index < 0) {
        return 2.0f * points_[0] - points_[1];
    }
    if (index >= n) {
        return 2.0f * points_[static_cast<size_t>(n - 1)] - points_[static_cast<size_t>(n - 2)];
    }
    return points_[static_cast<size_t>(index)];
}

Vec3 CatmullRomPath::PointAtParameter(float u) const {
    if (points_.empty()) {
        return Vec3(0.0f);
    }
    if (segments_ == 0) {
        return points_.front();
    }
    u = std::clamp(u, 0.0f, static_cast<float>(segments_));
    // The end of the path belongs to the last segment: with three segments, u = 3 gives segment 2
    // and t = 1.
    int segment = std::min(static_cast<int>(std::floor(u)), segments_ - 1);
    const float t = u - static_cast<float>(segment);
    const Vec3 p0 = Control(segment - 1);
    const Vec3 p1 = Control(segment);
    const Vec3 p2 = Control(segment + 1);
    const Vec3 p3 = Control(segment + 2);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Uniform Catmull-Rom: 0.5 * (2 p1 + (-p0 + p2) t + (2 p0 - 5 p1 + 4 p2 - p3) t² + (-p0 + 3 p1 - 3 p2 +
    // p3) t³)
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Inverts the length table: finds the two samples around the distance and interpolates between
// them.
float CatmullRomPath::ParameterAtDistance(float distance) const {
    if (samples_.size() < 2 || length_ <= 0.0f) {
        return 0.0f;
    }
    distance = std::clamp(distance, 0.0f, length_);
    auto it = std::lower_bound(samples_.begin(), samples_.end(), distance);
    if (it == samples_.begin()) {
        return 0.0f;
    }
    const size_t k = static_cast<size_t>(it - samples_.begin());
    const float a = samples_[k - 1];
    const float b = samples_[k];
    const float f = b > a ? (distance - a) / (b - a) : 0.0f;
    // With 10 subdivisions, a distance halfway between samples 12 and 13 gives (12 + 0.5) / 10 =
    // 1.25, a quarter into the second segment.
    return (static_cast<float>(k - 1) + f) / static_cast<float>(subdivisions_);
}

Vec3 CatmullRomPath::PointAtDistance(float distance) const {
    if (points_.empty()) {
        return Vec3(0.0f);
    }
    // The ends bypass the table, so rounding can't leave a finished move slightly off its target.
    // A closed path ends on its first point.
    if (distance >= length_) {
        return closed_ ? points_.front() : points_.back();
    }
    if (distance <= 0.0f) {
        return points_.front();
    }
    return PointAtParameter(ParameterAtDistance(distance));
}

Vec3 CatmullRomPath::TangentAtDistance(float distance) const {
    const float u = ParameterAtDistance(distance);
    const float h = 1e-3f;
    // The direction comes from two points close on either side; at the ends of the path one of
    // them is clamped, leaving a one-sided difference.
    const float a = std::max(0.0f, u - h);
    const float b = std::min(static_cast<float>(segments_), u + h);
    return SafeNormalize(PointAtParameter(b) - PointAtParameter(a));
}

}  // namespace wb
