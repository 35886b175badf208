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
//   }
//   scheduler.Start(Walk(...), &ownerNode);
//
// Started tasks run at once until their first wait, then once per frame in the order they were
// started. A task owned by a node dies (is destroyed without resuming) when the node goes.
// Conditions given to WaitUntil must depend only on state that tasks, tweens, delayed calls or
// outside input change, never on the clock: that lets virtual time jump over idle frames.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/scene.hpp"

namespace skyrace::platform {

class Scheduler;
using TaskId = std::uint64_t;

namespace detail {

enum class WaitKind : std::uint8_t { None, Frame, Time, Until, EndOfFrame, Task };

/// State of one started (top-level) task, shared by every coroutine it runs inline.
struct TaskRoot {
    Scheduler* scheduler = nullptr;
    TaskId id = 0;
    std::coroutine_handle<> leaf;  // the innermost suspended coroutine, resumed next
    WaitKind wait = WaitKind::None;
    std::uint64_t minFrame = 0;  // not before this frame
    Micros wakeAt = 0;
    TaskId waitTask = 0;
    std::function<bool()> until;
    WeakLife owner;
    bool owned = false;
    bool stopped = false;
};

}  // namespace detail

/// The coroutine type of every task. Move-only; owns its frame until started or awaited.
class [[nodiscard]] Task {
  public:
    struct promise_type {
        detail::TaskRoot* root = nullptr;
        std::coroutine_handle<> continuation;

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
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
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

    /// Starts a task: it runs now until its first wait. With an owner it dies with that node.
    /// Returns its id (0 if it ended at once).
    TaskId Start(Task task, const Node* owner = nullptr);
    /// Calls fn once, `seconds` from now (on the first frame at or after that time).
    void Delay(double seconds, std::function<void()> fn, const Node* owner = nullptr);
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
    void StepEndOfFrame();

    /// True when some task must run on the very next frame: next-frame or end-of-frame waits,
    /// a condition that holds already, or an awaited task that has ended.
    [[nodiscard]] bool needsNextFrame() const;
    /// Earliest time a timed wait or delayed call is due, if any.
    [[nodiscard]] std::optional<Micros> nextWakeTime() const;

  private:
    friend struct WaitSeconds;
    friend struct NextFrame;
    friend struct EndOfFrame;
    friend struct WaitUntil;
    friend struct WaitFor;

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
        bool owned;
    };

    [[nodiscard]] bool Ready(const detail::TaskRoot& root, bool endOfFrame) const;
    void Resume(std::size_t index);
    void Reap();

    Clock& clock_;
    std::vector<Running> tasks_;
    std::vector<Delayed> delayed_;
    std::vector<Delayed> dueScratch_;  // reused between steps
    TaskId nextId_ = 1;
    std::uint64_t nextSeq_ = 0;
    bool stepping_ = false;    // inside a resumed task: removal waits for Reap
    bool reapNeeded_ = false;  // some task ended, stopped or lost its owner
};

}  // namespace skyrace::platform
