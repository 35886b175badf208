#pragma once
// Resumable tasks: C++20 coroutines that the frame loop resumes once per frame.
//
//   Task Walk(Scheduler&, ...) {
//       co_await WaitSeconds(0.25);   // resume on the first frame at least 0.25 s later
//       co_await NextFrame();         // resume on the next frame
//       co_await EndOfFrame();        // resume after this frame has been drawn
//       co_await WaitUntil([&] { return !moving; });  // resume on the first frame it holds
//       co_await Other();             // run another task inline and wait for its end
//       co_await WaitFor(taskId);     // wait for a task started elsewhere
//       if (!co_await WaitUntil(cond, 5.0)) ...  // the same, giving up after 5 s
//       co_await EndTask();           // end the whole started task here
//   }
//   scheduler.Start(Walk(...), ownerNode);             // fire and forget, dies with the node
//   TaskHandle h = scheduler.StartOwned(Walk(...), ownerNode);  // also stops when h goes
//
// Started tasks run at once until their first wait, then once per frame in the order they were
// started. Every task and delayed call has an owner node and dies (is destroyed without resuming,
// or not called) when the node goes.
// Conditions given to WaitUntil must depend only on state that tasks, tweens, delayed calls or
// outside input change, never on the clock: that lets virtual time jump over idle frames.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/block_pool.hpp"
#include "platform/callback.hpp"
#include "platform/clock.hpp"
#include "platform/scene.hpp"

namespace skyrace::platform {

class Scheduler;
using TaskId = std::uint64_t;

namespace detail {

enum class WaitKind : std::uint8_t { None, Frame, Time, Until, EndOfFrame, Task };

/// The condition of a WaitUntil: kept in place without std::function for the small lambdas of
/// the game.
using Condition = Callback<bool>;

/// State of one started (top-level) task, shared by every coroutine it runs inline.
struct TaskRoot {
    Scheduler* scheduler = nullptr;
    TaskId id = 0;
    std::coroutine_handle<> leaf;  // the innermost suspended coroutine, resumed next
    WaitKind wait = WaitKind::None;
    std::uint64_t minFrame = 0;  // not before this frame
    Micros wakeAt = 0;
    TaskId waitTask = 0;
    Condition until;
    WeakLife owner;
    bool hasDeadline = false;  // an Until wait that gives up at wakeAt
    bool timedOut = false;     // the last Until wait gave up
    bool stopped = false;
};

}  // namespace detail

/// The coroutine type of every task. Move-only; owns its frame until started or awaited.
class [[nodiscard]] Task {
  public:
    struct promise_type {
        detail::TaskRoot* root = nullptr;
        std::coroutine_handle<> continuation;

        // Frames come from the block pool: the many short tasks of a match (a step, a pause)
        // reuse memory instead of going to the heap each time.
        static void* operator new(std::size_t size) { return PoolAllocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            PoolFree(frame, size);
        }

        Task get_return_object() {
            return Task{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

    /// Awaiting a task runs it inline as part of the awaiting task; the awaiter resumes when it
    /// ends (in the same frame).
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle child;
            bool await_ready() noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept {
                child.promise().continuation = parent;
                child.promise().root = parent.promise().root;
                return child;
            }
            void await_resume() noexcept {}
        };
        return Awaiter{handle_};
    }

  private:
    friend class Scheduler;
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Base of the wait awaiters: records the wait in the task's root and suspends.
struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct WaitSeconds : WaitAwaiter {
    explicit WaitSeconds(double s) : micros(ToMicros(s)) {}
    Micros micros;
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
};

struct NextFrame : WaitAwaiter {
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
};

struct EndOfFrame : WaitAwaiter {
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
};

/// Resumes on the first frame on which the condition holds; does not wait if it holds already.
/// With a time-out it gives up on the first frame at least that long after the wait began; the
/// co_await then yields false (true when the condition held).
struct WaitUntil {
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, WaitUntil>) explicit WaitUntil(F&& c)
        : condition(std::forward<F>(c)) {}
    template <class F>
    WaitUntil(F&& c, double timeoutSeconds)
        : condition(std::forward<F>(c)), timeout(ToMicros(timeoutSeconds)) {}
    detail::Condition condition;
    std::optional<Micros> timeout;
    detail::TaskRoot* root = nullptr;  // set while suspended
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    bool await_resume() const noexcept { return root == nullptr || !root->timedOut; }
};

/// Ends the whole started task from whichever coroutine of it awaits this: nothing after the
/// await runs, and the task's coroutines are destroyed as if it had been stopped.
struct EndTask : WaitAwaiter {
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
};

/// The one owner of a started task: dropping or reassigning it stops the task. It outlives its
/// scheduler safely (it then does nothing), so owners can be destroyed in any order.
class TaskHandle {
  public:
    TaskHandle() = default;
    TaskHandle(TaskHandle&& other) noexcept
        : scheduler_(other.scheduler_),
          schedulerLife_(std::move(other.schedulerLife_)),
          id_(std::exchange(other.id_, 0)) {}
    TaskHandle& operator=(TaskHandle&& other) noexcept {
        if (this != &other) {
            Stop();
            scheduler_ = other.scheduler_;
            schedulerLife_ = std::move(other.schedulerLife_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    ~TaskHandle() { Stop(); }

    /// The task's id (0 when it ended at once, was stopped or the handle is empty).
    [[nodiscard]] TaskId id() const { return id_; }
    /// Whether the task still runs.
    [[nodiscard]] bool running() const;
    /// Stops the task now (nothing if it ended already).
    void Stop();

  private:
    friend class Scheduler;
    TaskHandle(Scheduler& scheduler, std::weak_ptr<const bool> life, TaskId id)
        : scheduler_(&scheduler), schedulerLife_(std::move(life)), id_(id) {}
    Scheduler* scheduler_ = nullptr;
    std::weak_ptr<const bool> schedulerLife_;
    TaskId id_ = 0;
};

/// Waits until the started task `id` has ended (at once if it is not running).
struct WaitFor {
    explicit WaitFor(TaskId task) : id(task) {}
    TaskId id;
    bool await_ready() const noexcept { return id == 0; }
    /// Suspends only while the task runs (the scheduler is known only here).
    bool await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Steps tasks and delayed calls. One per app (or per simulated device in tests).
class Scheduler {
  public:
    explicit Scheduler(Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    [[nodiscard]] Clock& clock() const { return clock_; }

    /// Starts a task: it runs now until its first wait, and dies with its owner node. Returns
    /// its id (0 if it ended at once).
    TaskId Start(Task task, const Node& owner);
    /// Starts a task like Start; it also stops when the returned handle goes.
    [[nodiscard]] TaskHandle StartOwned(Task task, const Node& owner);
    /// Calls fn once, `seconds` from now (on the first frame at or after that time), unless its
    /// owner node has gone by then.
    void Delay(double seconds, std::function<void()> fn, const Node& owner);
    /// Destroys a running task without resuming it.
    void Stop(TaskId id);
    void StopAll();

    [[nodiscard]] bool IsRunning(TaskId id) const;
    [[nodiscard]] std::size_t taskCount() const { return tasks_.size(); }
    [[nodiscard]] std::size_t delayedCount() const { return delayed_.size(); }
    [[nodiscard]] bool idle() const { return tasks_.empty() && delayed_.empty(); }

    /// Resumes every task whose wait is over and runs due delayed calls (once per frame).
    void Step();
    /// Resumes the tasks waiting for the end of this frame.
    void StepEndOfFrame() {
        if (endOfFrameWaits_ > 0) StepEndOfFrameWaits();
    }

    /// When tasks and delayed calls next need a frame: true when some task must run on the very
    /// next frame (next-frame or end-of-frame waits, a condition that holds already, an awaited
    /// task that has ended); otherwise false, with `wake` lowered to the earliest time a timed
    /// wait or delayed call is due (left as it is when there is none). One pass over the tasks.
    [[nodiscard]] bool NeedsNextFrame(Micros& wake) const;
    /// Whether a task waits for a time (WaitSeconds) or a delayed call is pending: something of
    /// this scheduler's own is due later, as opposed to conditions polled frame by frame (whose
    /// deadlines do not count).
    [[nodiscard]] bool HasTimedWait() const;

  private:
    friend struct WaitSeconds;
    friend struct NextFrame;
    friend struct EndOfFrame;
    friend struct WaitUntil;
    friend struct WaitFor;
    friend struct EndTask;

    struct Running {
        std::unique_ptr<detail::TaskRoot> root;
        Task::Handle handle;
    };
    struct Delayed {
        Micros at;
        std::uint64_t minFrame;
        std::uint64_t seq;
        std::function<void()> fn;
        WeakLife owner;
    };

    void StepEndOfFrameWaits();
    /// Runs the delayed calls that are due and drops those whose owner has gone.
    void StepDelayed();
    void Resume(std::size_t index);
    /// The earliest due time of the delayed calls, kept up to date by Delay and Step.
    void RecomputeDelayedDue();
    /// Destroys the tasks that ended, were stopped or lost their owner (when any did).
    void Reap() {
        if (reapNeeded_ && !reaping_) ReapDead();
    }
    void ReapDead();
    /// A task root for Start: a recycled one (reset) when there is one.
    [[nodiscard]] std::unique_ptr<detail::TaskRoot> NewRoot();

    static constexpr std::size_t kMaxFreeRoots = 64;

    Clock& clock_;
    std::vector<Running> tasks_;
    std::vector<Delayed> delayed_;
    std::vector<Delayed> dueScratch_;   // reused between steps
    Micros delayedDue_ = kNever;        // earliest `at` of delayed_
    std::size_t endOfFrameWaits_ = 0;   // tasks waiting for the end of the frame
    std::vector<Running> deadScratch_;  // reused between reaps
    // Roots of reaped tasks, reused by Start so that a short task costs no heap allocation.
    std::vector<std::unique_ptr<detail::TaskRoot>> freeRoots_;
    // Lets handles that outlive the scheduler know it has gone.
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
    TaskId nextId_ = 1;
    std::uint64_t nextSeq_ = 0;
    bool stepping_ = false;    // inside a resumed task: removal waits for Reap
    bool reapNeeded_ = false;  // some task ended, stopped or lost its owner
    bool reaping_ = false;     // destroying frames: a frame's handle may stop another task
};

}  // namespace skyrace::platform
