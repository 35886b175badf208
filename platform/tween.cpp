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
    const int seg = std::min(static_cast<int>(scaled), 1);
    const float u = scaled - static_cast<float>(seg);
    const glm::vec3 p0 = pts[seg], p1 = pts[seg + 1], p2 = pts[seg + 2], p3 = pts[seg + 3];
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
}

TweenId Tweens::Add(Kind kind, Node& node, glm::vec3 from, glm::vec3 mid, glm::vec3 to,
                    double seconds, Ease ease, std::function<void()> done) {
    const Micros start = clock_.now();
    const Micros end = start + std::max<Micros>(0, ToMicros(seconds));
    tweens_.push_back(
        Tween{nextId_, kind, ease, &node, node.life(), start, end, from, mid, to, std::move(done)});
    nextEnd_ = std::min(nextEnd_, end);
    return nextId_++;
}

TweenId Tweens::Move(Node& node, glm::vec3 to, double seconds, Ease ease,
                     std::function<void()> done) {
    return Add(Kind::Move, node, node.WorldPosition(), {}, to, seconds, ease, std::move(done));
}

TweenId Tweens::MovePath(Node& node, glm::vec3 mid, glm::vec3 to, double seconds, Ease ease,
                         std::function<void()> done) {
    return Add(Kind::Path, node, node.WorldPosition(), mid, to, seconds, ease, std::move(done));
}

TweenId Tweens::RotateTo(Node& node, glm::vec3 to, double seconds, Ease ease,
                         std::function<void()> done) {
    const TweenId id = Add(Kind::RotateTo, node, {}, {}, to, seconds, ease, std::move(done));
    tweens_.back().fromRotation = node.WorldRotation();
    tweens_.back().toRotation = QuatFromEuler(to);
    return id;
}

TweenId Tweens::RotateBy(Node& node, glm::vec3 by, double seconds, Ease ease,
                         std::function<void()> done) {
    const glm::vec3 from = EulerFromQuat(node.localRotation());
    return Add(Kind::RotateBy, node, from, {}, from + by, seconds, ease, std::move(done));
}

TweenId Tweens::ScaleTo(Node& node, glm::vec3 to, double seconds, Ease ease,
                        std::function<void()> done) {
    return Add(Kind::Scale, node, node.localScale(), {}, to, seconds, ease, std::move(done));
}

void Tweens::Cancel(TweenId id) {
    std::erase_if(tweens_, [id](const Tween& t) { return t.id == id; });
    RecomputeNextEnd();
}

void Tweens::CancelAll(const Node& node) {
    std::erase_if(tweens_, [&node](const Tween& t) { return t.node == &node; });
    RecomputeNextEnd();
}

void Tweens::RecomputeNextEnd() {
    nextEnd_ = kNever;
    for (const auto& t : tweens_)
        nextEnd_ = std::min(nextEnd_, t.end);
}

float Tweens::Progress(const Tween& t, Micros now) {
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

std::size_t Tweens::Step() {
    if (tweens_.empty()) return 0;
    const Micros now = clock_.now();
    if (now < nextEnd_) {
        // Nothing ends this frame (the usual case): apply in place, no tween moves.
        bool dropped = false;
        for (const Tween& t : tweens_) {
            if (t.life.expired()) {
                dropped = true;
                continue;
            }
            Apply(t, Evaluate(t.ease, Progress(t, now)));
        }
        if (dropped) {
            std::erase_if(tweens_, [](const Tween& t) { return t.life.expired(); });
            RecomputeNextEnd();
        }
        return 0;
    }
    // Completions may start new tweens; take the finished ones out first. Tweens of destroyed
    // nodes go without a word.
    std::vector<Tween>& finished = finished_;
    finished.clear();
    std::erase_if(tweens_, [&](Tween& t) {
        if (t.life.expired()) return true;
        if (now >= t.end) {
            finished.push_back(std::move(t));
            return true;
        }
        Apply(t, Evaluate(t.ease, Progress(t, now)));
        return false;
    });
    RecomputeNextEnd();
    const std::size_t count = finished.size();
    // Completions may start and finish other tweens, so run them from a list of our own.
    std::vector<Tween> run = std::move(finished);
    for (auto& t : run) {
        if (t.life.expired()) continue;
        Apply(t, 1.0f);
        if (t.done) t.done();
    }
    run.clear();
    if (finished_.capacity() < run.capacity()) finished_ = std::move(run);
    return count;
}

}  // namespace skyrace::platform
