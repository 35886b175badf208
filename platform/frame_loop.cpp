#include "platform/frame_loop.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace skyrace::platform {

void FrameLoop::UpdateBehaviours() {
    // Collect first: behaviours may add or remove nodes while they run. A behaviour whose node
    // went during this pass is not called.
    auto& list = behaviourScratch_;
    list.clear();
    VisitActiveBehaviours(root_, [&](Behaviour& b) { list.emplace_back(&b, b.node().life()); });
    for (auto& [b, life] : list) {
        if (!b->started_ && !life.expired()) {
            b->started_ = true;
            b->Start();
        }
    }
    for (auto& [b, life] : list) {
        if (!life.expired()) b->Update();
    }
}

void FrameLoop::Frame(Micros dt) {
    clock_.Advance(dt);
    RunFrame();
}

void FrameLoop::Frame() {
    clock_.Tick();
    RunFrame();
}

void FrameLoop::RunFrame() {
    ++framesRun_;
    woken_ = false;
    if (root_.behavioursInTree() > 0) UpdateBehaviours();
    // Tweens first: a task waiting for an animation to end goes on in the frame it ends.
    tweens_.Step();
    scheduler_.Step();
    if (onDraw) onDraw();
    scheduler_.StepEndOfFrame();
}

std::uint64_t FrameLoop::RunPaced(double speed, const std::function<bool()>& done,
                                  std::uint64_t maxFrames,
                                  const std::function<void()>& beforeFrame) {
    using Wall = std::chrono::steady_clock;
    constexpr std::chrono::microseconds kRealFrame(1'000'000 / kPacedFrameRate);
    const std::uint64_t first = clock_.frame();
    const Micros startTime = clock_.now();
    const Wall::time_point start = Wall::now();
    for (std::int64_t tick = 1; clock_.frame() - first < maxFrames && !done(); ++tick) {
        if (beforeFrame) beforeFrame();
        const double real = std::chrono::duration<double, std::micro>(Wall::now() - start).count();
        // Frames up to the last one at or before the paced time.
        const std::uint64_t last =
            clock_.FirstFrameAt(startTime + static_cast<Micros>(real * speed) + 1) - 1;
        if (last > clock_.frame()) {
            const std::uint64_t due =
                std::min(last - clock_.frame(), maxFrames - (clock_.frame() - first));
            for (std::uint64_t ran = RunVirtual(done, due); ran < due && !done(); ++ran)
                Frame();
        }
        std::this_thread::sleep_until(start + tick * kRealFrame);
    }
    return clock_.frame() - first;
}

std::uint64_t FrameLoop::SkippableFrames() const {
    // Behaviours run every frame; otherwise only tasks, delayed calls and tweens change state,
    // and they say when they next can.
    if (woken_ || root_.behavioursInTree() > 0) return 0;
    Micros next = tweens_.nextEndTime();
    if (scheduler_.NeedsNextFrame(next) || next == kNever) return 0;
    // Skip the frames before the first one at or after `next`.
    return clock_.FirstFrameAt(next) - clock_.frame() - 1;
}

bool FrameLoop::SkipIdleFrames(std::uint64_t limit) {
    const std::uint64_t skip = std::min<std::uint64_t>(SkippableFrames(), limit);
    if (skip == 0) return false;
    clock_.Skip(skip);
    return true;
}

}  // namespace skyrace::platform
