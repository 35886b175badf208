#include "platform/frame_loop.hpp"

#include <algorithm>
#include <vector>

namespace skyrace::platform {

bool FrameLoop::UpdateBehaviours() {
    // Collect first: behaviours may add or remove nodes while they run.
    std::vector<Behaviour*> list;
    VisitActiveBehaviours(root_, [&](Behaviour& b) { list.push_back(&b); });
    bool perFrame = false;
    for (Behaviour* b : list) {
        if (!b->started_) {
            b->started_ = true;
            b->Start();
            perFrame = true;
        }
    }
    for (Behaviour* b : list) {
        if (b->WantsUpdate()) {
            b->Update();
            perFrame = true;
        }
    }
    return perFrame;
}

void FrameLoop::Frame(Micros dt) {
    clock_.Advance(dt);
    ++framesRun_;
    bool active = woken_;
    woken_ = false;
    if (root_.behavioursInTree() > 0) active |= UpdateBehaviours();
    scheduler_.Step();
    active |= scheduler_.active();
    active |= tweens_.Step() > 0;
    if (onDraw) onDraw();
    scheduler_.StepEndOfFrame();
    active |= scheduler_.active();
    lastFrameActive_ = active;
}

std::uint64_t FrameLoop::SkippableFrames() const {
    if (lastFrameActive_ || woken_ || scheduler_.needsNextFrame()) return 0;
    std::optional<Micros> next = scheduler_.nextWakeTime();
    if (auto t = tweens_.nextEndTime(); t && (!next || *t < *next)) next = t;
    if (!next) return 0;
    const Micros step = clock_.frameStep();
    const Micros gap = *next - clock_.now();
    if (gap <= step) return 0;
    // The first frame at or after `next` is ceil(gap / step) frames ahead; skip the ones before.
    return static_cast<std::uint64_t>((gap + step - 1) / step) - 1;
}

std::uint64_t FrameLoop::RunVirtual(const std::function<bool()>& done, std::uint64_t maxFrames) {
    const std::uint64_t start = clock_.frame();
    while (clock_.frame() - start < maxFrames && !done()) {
        if (idle() && !woken_) break;
        const std::uint64_t skip =
            std::min<std::uint64_t>(SkippableFrames(), maxFrames - (clock_.frame() - start));
        if (skip > 0) {
            clock_.Skip(skip);
            continue;
        }
        Frame(clock_.frameStep());
    }
    return clock_.frame() - start;
}

}  // namespace skyrace::platform
