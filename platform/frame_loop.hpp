#pragma once
// One frame of the app: behaviours, tweens, tasks and delayed calls, drawing, end-of-frame
// tasks; virtual time that runs frames as fast as possible and jumps over frames on which
// nothing can change; and paced time that runs the same frames on the wall clock.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"

namespace skyrace::platform {

class FrameLoop {
  public:
    FrameLoop(Clock& clock, Scheduler& scheduler, Tweens& tweens, Node& root)
        : clock_(clock), scheduler_(scheduler), tweens_(tweens), root_(root) {}

    /// Called between tweens and end-of-frame tasks (the renderer draws here).
    std::function<void()> onDraw;

    /// Runs one frame that starts `dt` after the previous one (real time).
    void Frame(Micros dt);
    /// Runs one frame one fixed step after the previous one.
    void Frame();

    /// Marks the next frame as needed: outside input (a message, a command) arrived.
    void Wake() { woken_ = true; }

    /// Whether no task, delayed call or tween is left.
    [[nodiscard]] bool idle() const { return scheduler_.idle() && tweens_.idle(); }

    /// Virtual time: runs frames until `done()` holds, or nothing is left to run, or `maxFrames`
    /// frames (counting skipped ones) have passed. Frames on which nothing could change are
    /// skipped in one jump to the next timed event. Returns the number of frames that passed.
    template <class Done>
    std::uint64_t RunVirtual(const Done& done, std::uint64_t maxFrames) {
        const std::uint64_t start = clock_.frame();
        while (clock_.frame() - start < maxFrames && !done()) {
            if (idle() && !woken_) break;
            // Nothing ran in a jump, so idle() and woken_ are as they were, and the frame after
            // it is the one that may change something: it runs without asking again.
            if (SkipIdleFrames(maxFrames - (clock_.frame() - start)) &&
                (clock_.frame() - start >= maxFrames || done()))
                break;
            Frame();
        }
        return clock_.frame() - start;
    }
    /// Real frames per second of paced time.
    static constexpr int kPacedFrameRate = 60;

    /// Paced time: the frames of virtual time on the wall clock, `speed` times faster than real
    /// time. About kPacedFrameRate times per real second it calls `beforeFrame` (where an app
    /// services its network, so messages arrive before the tasks are stepped, and calls Wake() when
    /// one did), runs the frames
    /// due by then (real time passed times `speed`) as RunVirtual does, and sleeps until the next
    /// real frame. The frames and their times are those of virtual time, so a paced run behaves
    /// exactly as an unpaced one; while nothing is left to run, frames still pass. Stops when
    /// `done()` holds or `maxFrames` frames have passed; returns the frames that passed.
    std::uint64_t RunPaced(double speed, const std::function<bool()>& done, std::uint64_t maxFrames,
                           const std::function<void()>& beforeFrame = {});

    /// Runs virtual time until nothing is left to run.
    std::uint64_t RunUntilIdle(std::uint64_t maxFrames = 10'000'000) {
        return RunVirtual([this] { return idle(); }, maxFrames);
    }

    /// Frames actually run (not skipped) since creation; for measurements.
    [[nodiscard]] std::uint64_t framesRun() const { return framesRun_; }

  private:
    void UpdateBehaviours();
    void RunFrame();
    /// Frames that can be skipped before the next one that may change something (0: none).
    [[nodiscard]] std::uint64_t SkippableFrames() const;
    /// Jumps over the skippable frames, at most `limit`; whether it jumped.
    bool SkipIdleFrames(std::uint64_t limit);

    Clock& clock_;
    Scheduler& scheduler_;
    Tweens& tweens_;
    Node& root_;
    bool woken_ = false;
    std::uint64_t framesRun_ = 0;
    std::vector<std::pair<Behaviour*, WeakLife>> behaviourScratch_;
};

}  // namespace skyrace::platform
