/*
 * Animates scene nodes by interpolating from a start value, captured when the tween is added, to a
 * target. The public starters go through Add, which appends a record to one vector; each step
 * turns the clock time into a share of the duration, bends it with the easing curve and writes the
 * result to the node. The earliest end time is cached, so a step in which nothing ends takes a
 * simple path. A step with endings marks them first, then runs completions, and removes dead
 * records last.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skyrace::platform {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::EaseInExpo:
            // At t = 0 the power would give 2^-10, about 0.001, so zero is returned explicitly;
            // EaseOutExpo treats t = 1 the same way.
            return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::EaseInSine:
            return 1.0f - std::cos(t * pi / 2.0f);
        case Ease::EaseOutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::EaseOutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::EaseInOutQuint: {
            // The halves meet at t = 0.5: 16 * 0.5^5 is 0.5, and the second half with u = -1 also
            // gives 0.5.
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u * u * u + 1.0f;
        }
    }
    return t;
}

glm::vec3 PathPoint(glm::vec3 a, glm::vec3 b, glm::vec3 c, float t) {
    // Uniform Catmull-Rom through a, b, c with the end points repeated as control points.
    const glm::vec3 pts[5] = {a, a, b, c, c};
    t = std::clamp(t, 0.0f, 1.0f);
    const float scaled = t * 2.0f;
    // Two segments share the range: t = 0.75 scales to 1.5, so segment 1 at u = 0.5. At t = 1 the
    // cap keeps segment 1 with u = 1, which yields c; segment 2 would read beyond pts.
    const int seg = std::min(static_cast<int>(scaled), 1);
    const float u = scaled - static_cast<float>(seg);
    const glm::vec3 p0 = pts[seg], p1 = pts[seg + 1], p2 = pts[seg + 2], p3 = pts[seg + 3];
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
}

Tweens::Tween& Tweens::Add(Kind kind, Node& node, glm::vec3 from, glm::vec3 mid, glm::vec3 to,
                           double seconds, Ease ease, TweenDone&& done) {
    const Micros start = clock_.now();
    // A zero or negative duration ends at the start time, so the tween completes on the next step
    // that visits it.
    const Micros end = start + std::max<Micros>(0, ToMicros(seconds));
    // Built in place: a tween is added for every step of every piece.
    Tween& t = tweens_.emplace_back();
    t.id = nextId_++;
    t.kind = kind;
    t.ease = ease;
    t.node = &node;
    t.life = node.life();
    t.start = start;
    t.end = end;
    t.from = from;
    t.mid = mid;
    t.to = to;
    t.done = std::move(done);
    ++live_;
    // Keeps the cached end no later than any live tween's end, which the quick path of StepSome
    // relies on.
    nextEnd_ = std::min(nextEnd_, end);
    return t;
}

TweenId Tweens::Move(Node& node, glm::vec3 to, double seconds, Ease ease, TweenDone done) {
    return Add(Kind::Move, node, node.WorldPosition(), {}, to, seconds, ease, std::move(done)).id;
}

TweenId Tweens::MovePath(Node& node, glm::vec3 mid, glm::vec3 to, double seconds, Ease ease,
                         TweenDone done) {
    return Add(Kind::Path, node, node.WorldPosition(), mid, to, seconds, ease, std::move(done)).id;
}

TweenId Tweens::RotateTo(Node& node, glm::vec3 to, double seconds, Ease ease, TweenDone done) {
    return RotateTo(node, QuatFromEuler(to), seconds, ease, std::move(done));
}

TweenId Tweens::RotateTo(Node& node, glm::quat to, double seconds, Ease ease, TweenDone done) {
    const glm::quat fromRotation = node.WorldRotation();
    // The reference is good only until the vector grows again, so the rotations are filled in
    // right away.
    Tween& t = Add(Kind::RotateTo, node, {}, {}, {}, seconds, ease, std::move(done));
    t.fromRotation = fromRotation;
    t.toRotation = to;
    return t.id;
}

TweenId Tweens::RotateBy(Node& node, glm::vec3 by, double seconds, Ease ease, TweenDone done) {
    // Works on angles rather than quaternions so that full turns survive: from 0 by 360 degrees
    // passes 180 halfway, where a slerp between the equal end rotations would not move.
    const glm::vec3 from = EulerFromQuat(node.localRotation());
    return Add(Kind::RotateBy, node, from, {}, from + by, seconds, ease, std::move(done)).id;
}

TweenId Tweens::ScaleTo(Node& node, glm::vec3 to, double seconds, Ease ease, TweenDone done) {
    return Add(Kind::Scale, node, node.localScale(), {}, to, seconds, ease, std::move(done)).id;
}

void Tweens::Kill(Tween& t) {
    // Callers check `dead` first, since a second call for the same tween would lower live_ twice.
    t.dead = true;
    --live_;
}

void Tweens::Cancel(TweenId id) {
    for (Tween& t : tweens_) {
        if (t.id == id && !t.dead) Kill(t);
    }
    // During a step the records must keep their places, because StepSome walks them by index and
    // holds references; only the cached end is refreshed, and the step's own Compact removes them.
    if (stepping_) {
        RecomputeNextEnd();
    } else {
        Compact();
    }
}

void Tweens::CancelAll(const Node& node) {
    for (Tween& t : tweens_) {
        if (t.node == &node && !t.dead) Kill(t);
    }
    if (stepping_) {
        RecomputeNextEnd();
    } else {
        Compact();
    }
}

void Tweens::Compact() {
    if (live_ == 0) {
        // Every tween ended (the usual case after a step's completions).
        tweens_.clear();
        nextEnd_ = kNever;
        return;
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
    RecomputeNextEnd();
}

void Tweens::RecomputeNextEnd() {
    nextEnd_ = kNever;
    for (const auto& t : tweens_) {
        if (!t.dead) nextEnd_ = std::min(nextEnd_, t.end);
    }
}

float Tweens::Progress(const Tween& t, Micros now) {
    // Reached only while now is before t.end, and the end is never before the start, so a
    // zero-length tween does not get here to divide by zero. Halfway through a 0.5 s tween this
    // gives 0.5.
    return static_cast<float>(now - t.start) / static_cast<float>(t.end - t.start);
}

void Tweens::Apply(const Tween& t, float k) {
    switch (t.kind) {
        case Kind::Move:
            t.node->SetWorldPosition(t.from + (t.to - t.from) * k);
            break;
        case Kind::Path:
            t.node->SetWorldPosition(k >= 1.0f ? t.to : PathPoint(t.from, t.mid, t.to, k));
            break;
        case Kind::RotateTo:
            t.node->SetWorldRotation(k >= 1.0f ? t.toRotation
                                               : glm::slerp(t.fromRotation, t.toRotation, k));
            break;
        case Kind::RotateBy:
            t.node->SetLocalRotation(QuatFromEuler(t.from + (t.to - t.from) * k));
            break;
        case Kind::Scale:
            t.node->SetLocalScale(t.from + (t.to - t.from) * k);
            break;
    }
}

std::size_t Tweens::StepSome() {
    const Micros now = clock_.now();
    if (now < nextEnd_) {
        // Nothing ends this frame (the usual case): apply in place.
        bool dropped = false;
        for (Tween& t : tweens_) {
            if (t.dead) continue;
            if (t.life.expired()) {
                Kill(t);
                dropped = true;
                continue;
            }
            Apply(t, Evaluate(t.ease, Progress(t, now)));
        }
        // Erasing waits until the loop is over, as it would invalidate the iteration.
        if (dropped) Compact();
        return 0;
    }
    // The tweens that end are marked dead before any completion runs: completions may start
    // tweens (appended, first applied next frame) or cancel others. Tweens of destroyed nodes
    // go without a word.
    stepping_ = true;
    const std::size_t n = tweens_.size();
    std::size_t count = 0;
    Micros nextEnd = kNever;
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        if (t.dead) continue;
        if (t.life.expired()) {
            Kill(t);
        } else if (now >= t.end) {
            Kill(t);
            t.finishing = true;
            ++count;
        } else {
            Apply(t, Evaluate(t.ease, Progress(t, now)));
            nextEnd = std::min(nextEnd, t.end);
        }
    }
    // Set before the completions run, so that a tween they add can lower it further.
    nextEnd_ = nextEnd;
    // Stops once all marked tweens are handled; tweens appended meanwhile are not marked as
    // finishing.
    for (std::size_t i = 0, left = count; left > 0; ++i) {
        // By index: a completion may grow the vector.
        Tween& t = tweens_[i];
        if (!t.finishing) continue;
        --left;
        // An earlier completion in this loop may have destroyed this node.
        if (t.life.expired()) continue;
        Apply(t, 1.0f);
        if (!t.done) continue;
        // Moved to a local because the call may add a tween and reallocate the vector, which would
        // destroy the callback while it runs; `t` is not touched afterwards.
        const TweenDone done = std::move(t.done);
        done();
    }
    stepping_ = false;
    Compact();
    return count;
}

}  // namespace skyrace::platform
