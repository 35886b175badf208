#pragma once
// Tweens: move, rotate or scale a node, or move it along a three-point path, over a time with an
// easing curve, then call a completion. Values are applied each stepped frame; a tween ends on the
// first frame at or after its end time, snaps to its final value and calls its completion.
// Tweens of a node that is destroyed are dropped without completion.
#include <cstdint>
#include <vector>

#include "platform/callback.hpp"
#include "platform/clock.hpp"
#include "platform/scene.hpp"

namespace skyrace::platform {

enum class Ease : std::uint8_t {
    Linear,
    EaseInExpo,
    EaseInSine,
    EaseOutCubic,
    EaseOutExpo,
    EaseInOutQuint,
};

/// The easing curve at t in [0, 1]; 0 at 0 and 1 at 1 for every curve.
[[nodiscard]] float Evaluate(Ease ease, float t);

/// A point on the Catmull-Rom curve through a, b and c at t in [0, 1] (b at the middle).
[[nodiscard]] glm::vec3 PathPoint(glm::vec3 a, glm::vec3 b, glm::vec3 c, float t);

using TweenId = std::uint64_t;
/// What a tween calls when it completes (never when it is dropped).
using TweenDone = Callback<void>;

class Tweens {
  public:
    explicit Tweens(Clock& clock) : clock_(clock) {}

    /// Moves the node's world position to `to`.
    TweenId Move(Node& node, glm::vec3 to, double seconds, Ease ease, TweenDone done = {});
    /// Moves the node's world position along the curve through its position, `mid` and `to`.
    TweenId MovePath(Node& node, glm::vec3 mid, glm::vec3 to, double seconds, Ease ease,
                     TweenDone done = {});
    /// Turns the node's world rotation to the Euler angles `to` (degrees) the short way round.
    TweenId RotateTo(Node& node, glm::vec3 to, double seconds, Ease ease, TweenDone done = {});
    /// The same to the rotation `to` (for callers that keep the rotations of their angles).
    TweenId RotateTo(Node& node, glm::quat to, double seconds, Ease ease, TweenDone done = {});
    /// Turns the node by `by` degrees about its x, y and z axes (full turns allowed).
    TweenId RotateBy(Node& node, glm::vec3 by, double seconds, Ease ease, TweenDone done = {});
    /// Scales the node's local scale to `to`.
    TweenId ScaleTo(Node& node, glm::vec3 to, double seconds, Ease ease, TweenDone done = {});

    /// Drops a tween without completion.
    void Cancel(TweenId id);
    /// Drops every tween of a node without completion.
    void CancelAll(const Node& node);

    /// Applies every tween at the clock's time and completes those whose time is up, in the
    /// order they were started. Returns how many completed.
    std::size_t Step() { return tweens_.empty() ? 0 : StepSome(); }

    [[nodiscard]] bool idle() const { return live_ == 0; }
    [[nodiscard]] std::size_t count() const { return live_; }
    /// The earliest end time of a tween, kNever when there is none.
    [[nodiscard]] Micros nextEndTime() const { return nextEnd_; }

  private:
    enum class Kind : std::uint8_t { Move, Path, RotateTo, RotateBy, Scale };
    struct Tween {
        TweenId id;
        Kind kind;
        Ease ease;
        Node* node;
        WeakLife life;
        Micros start;
        Micros end;
        glm::vec3 from, mid, to;
        TweenDone done;
        glm::quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat toRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool dead = false;       // cancelled, finished or its node gone; removed by Compact
        bool finishing = false;  // ends in the step that runs now: completes once it has marked all
    };
    Tween& Add(Kind kind, Node& node, glm::vec3 from, glm::vec3 mid, glm::vec3 to, double seconds,
               Ease ease, TweenDone&& done);
    /// Marks a tween dead (cancelled or gone) and removes it at once unless Step is running.
    void Kill(Tween& t);
    /// Removes the dead tweens and recomputes the earliest end.
    void Compact();
    /// Step with at least one tween (kept out of line: most frames have none).
    std::size_t StepSome();
    static void Apply(const Tween& t, float k);
    /// The share of its time a running tween has had at `now` (below 1).
    static float Progress(const Tween& t, Micros now);
    void RecomputeNextEnd();

    Clock& clock_;
    // In start order. Step works in place: tweens that end are marked dead and removed in one
    // pass after their completions ran, so no tween moves while completions add or cancel others.
    std::vector<Tween> tweens_;
    std::size_t live_ = 0;   // tweens not dead
    bool stepping_ = false;  // inside Step: removal waits for its Compact
    TweenId nextId_ = 1;
    Micros nextEnd_ = kNever;  // earliest end of tweens_
};

}  // namespace skyrace::platform
