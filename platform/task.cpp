/*
 * Runs coroutine tasks and delayed calls on one thread of control driven by a frame clock. An
 * awaiter records in the task's shared root which coroutine suspended, what it waits for and the
 * earliest frame it may go on; Step, or StepEndOfFrameWaits for end-of-frame waits, later tests
 * that record and resumes the coroutine. Stopping a task or losing its owner only makes it dead,
 * and its frame is destroyed when the scheduler reaps. Reaping removes entries from the task list,
 * so it is held back while a task is being resumed by index.
 */
#include "platform/task.hpp"

#include <algorithm>

namespace skyrace::platform {

namespace {

detail::TaskRoot& RootOf(std::coroutine_handle<Task::promise_type> h) {
    return *h.promise().root;
}

// Makes the suspending coroutine the leaf, so that Resume continues there and not at the task's
// outermost frame. A wait begun in frame 10 gets minFrame 11, which keeps Step from resuming the
// task twice in one frame.
void Suspend(std::coroutine_handle<Task::promise_type> h, detail::WaitKind kind) {
    detail::TaskRoot& root = RootOf(h);
    root.leaf = h;
    root.wait = kind;
    root.minFrame = root.scheduler->clock().frame() + 1;
}

// Counts a task as ended before it is reaped, so IsRunning and the passes agree about it while its
// entry is still in the list.
bool Dead(const detail::TaskRoot& root, Task::Handle handle) {
    return root.stopped || handle.done() || root.owner.expired();
}

}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    Suspend(h, detail::WaitKind::Time);
    detail::TaskRoot& root = RootOf(h);
    // Step needs both this time and minFrame to be reached, so a wait of zero still lasts until
    // the next frame.
    root.wakeAt = root.scheduler->clock().now() + micros;
}

void NextFrame::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    Suspend(h, detail::WaitKind::Frame);
}

void EndOfFrame::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    Suspend(h, detail::WaitKind::EndOfFrame);
    // Undoes the one-frame delay set by Suspend: the end-of-frame pass of this same frame may
    // resume the task. The counter raised below is lowered again in Resume, or in ReapDead when
    // the task dies while waiting.
    RootOf(h).minFrame = RootOf(h).scheduler->clock().frame();
    ++RootOf(h).scheduler->endOfFrameWaits_;
}

void WaitUntil::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    Suspend(h, detail::WaitKind::Until);
    detail::TaskRoot& r = RootOf(h);
    // The condition moves into the root, where Step and NeedsNextFrame can test it without
    // touching the coroutine. Clearing timedOut keeps the result of an earlier wait from leaking
    // into this one.
    r.until = std::move(condition);
    r.timedOut = false;
    r.hasDeadline = timeout.has_value();
    if (timeout) r.wakeAt = r.scheduler->clock().now() + *timeout;
    root = &r;
}

void EndTask::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    detail::TaskRoot& r = RootOf(h);
    // With wait kind None no pass finds the task ready, so it stays suspended here until reaping
    // destroys its frame.
    Suspend(h, detail::WaitKind::None);
    r.stopped = r.scheduler->reapNeeded_ = true;
}

bool TaskHandle::running() const {
    // The life token is tested before the scheduler pointer is used, because a handle may outlive
    // its scheduler.
    return id_ != 0 && !schedulerLife_.expired() && scheduler_->IsRunning(id_);
}

void TaskHandle::Stop() {
    if (id_ != 0 && !schedulerLife_.expired()) scheduler_->Stop(id_);
    id_ = 0;
}

bool WaitFor::await_suspend(std::coroutine_handle<Task::promise_type> h) const noexcept {
    // Returning false continues the coroutine at once without suspending, which covers id 0 and a
    // task that has already ended.
    if (!RootOf(h).scheduler->IsRunning(id)) return false;
    Suspend(h, detail::WaitKind::Task);
    RootOf(h).waitTask = id;
    return true;
}

Scheduler::~Scheduler() {
    // Handles held in the frames destroyed here must not call back.
    life_.reset();
    StopAll();
}

// Runs the task at once up to its first wait. Returns 0 for an invalid task and for one that ended
// or was stopped during that first run, so a nonzero id means it was still running then.
TaskId Scheduler::Start(Task task, const Node& owner) {
    if (!task.valid()) return 0;
    std::unique_ptr<detail::TaskRoot> root = NewRoot();
    root->scheduler = this;
    root->id = nextId_++;
    root->owner = owner.life();
    // Takes the frame out of the Task object, leaving the scheduler as its owner. The promise
    // keeps a plain pointer to the root, which stays valid as the list grows because each root is
    // a separate heap object.
    Task::Handle handle = std::exchange(task.handle_, {});
    handle.promise().root = root.get();
    root->leaf = handle;
    tasks_.push_back(Running{std::move(root), handle});
    const TaskId id = tasks_.back().root->id;
    Resume(tasks_.size() - 1);
    const bool running = IsRunning(id);
    if (!stepping_) Reap();
    return running ? id : 0;
}

TaskHandle Scheduler::StartOwned(Task task, const Node& owner) {
    return TaskHandle(*this, life_, Start(std::move(task), owner));
}

void Scheduler::Delay(double seconds, std::function<void()> fn, const Node& owner) {
    const Micros at = clock_.now() + ToMicros(seconds);
    // The call waits for the next frame even with a delay of zero. The sequence number keeps calls
    // with equal times in the order they were made.
    delayed_.push_back(Delayed{at, clock_.frame() + 1, nextSeq_++, std::move(fn), owner.life()});
    delayedDue_ = std::min(delayedDue_, at);
}

void Scheduler::Stop(TaskId id) {
    // Only marked here: the task may be the one running now. Reap destroys it.
    for (auto& r : tasks_) {
        if (r.root->id == id) r.root->stopped = reapNeeded_ = true;
    }
    if (!stepping_) Reap();
}

void Scheduler::StopAll() {
    for (auto& r : tasks_)
        r.root->stopped = reapNeeded_ = true;
    // Delayed calls are cleared after the reaping, so one scheduled while a frame is being
    // destroyed here is dropped too.
    if (!stepping_) Reap();
    delayed_.clear();
    delayedDue_ = kNever;
}

bool Scheduler::IsRunning(TaskId id) const {
    return id != 0 && std::any_of(tasks_.begin(), tasks_.end(), [id](const Running& r) {
               return r.root->id == id && !Dead(*r.root, r.handle);
           });
}

// Takes an index because the resumed task may start others and make the list reallocate; the entry
// is looked up again afterwards. For a nested call, such as a Start made inside a task, stepping_
// is already true and stays true, so the inner Start does not reap beneath the outer loop.
void Scheduler::Resume(std::size_t index) {
    detail::TaskRoot& root = *tasks_[index].root;
    if (root.wait == detail::WaitKind::EndOfFrame) --endOfFrameWaits_;
    root.wait = detail::WaitKind::None;
    root.until.Reset();
    std::coroutine_handle<> leaf = root.leaf;
    const bool outer = !stepping_;
    stepping_ = true;
    leaf.resume();
    if (outer) stepping_ = false;
    if (tasks_[index].handle.done()) reapNeeded_ = true;
}

std::unique_ptr<detail::TaskRoot> Scheduler::NewRoot() {
    if (freeRoots_.empty()) return std::make_unique<detail::TaskRoot>();
    std::unique_ptr<detail::TaskRoot> root = std::move(freeRoots_.back());
    freeRoots_.pop_back();
    *root = detail::TaskRoot{};
    return root;
}

void Scheduler::ReapDead() {
    // Called only when not reaping: a frame being destroyed that stops a task leaves it to the
    // loop below.
    reaping_ = true;
    while (reapNeeded_) {
        reapNeeded_ = false;
        // Take the dead out first: destroying a frame may stop other tasks (a handle in it).
        std::vector<Running>& dead = deadScratch_;
        std::erase_if(tasks_, [&dead](Running& r) {
            if (!Dead(*r.root, r.handle)) return false;
            dead.push_back(std::move(r));
            return true;
        });
        // All the frames are destroyed before any root is recycled, since each frame's promise
        // points to its root.
        for (auto& r : dead) {
            if (r.root->wait == detail::WaitKind::EndOfFrame) --endOfFrameWaits_;
            r.handle.destroy();
        }
        for (auto& r : dead) {
            r.root->until.Reset();  // may hold what died with the task
            r.root->owner.reset();
            // Roots beyond the limit stay in the list and are freed by the clear below.
            if (freeRoots_.size() < kMaxFreeRoots) freeRoots_.push_back(std::move(r.root));
        }
        dead.clear();
    }
    reaping_ = false;
}

void Scheduler::Step() {
    // Tasks started during this pass already ran up to their first wait; they wait for a later
    // frame by their minFrame, so one index pass over a growing vector is safe. Nothing in a
    // pass moves the clock.
    const std::uint64_t frame = clock_.frame();
    const Micros now = clock_.now();
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const Running& r = tasks_[i];
        detail::TaskRoot& root = *r.root;
        if (Dead(root, r.handle)) {
            reapNeeded_ = true;
            continue;
        }
        if (frame < root.minFrame) continue;
        bool ready = false;
        switch (root.wait) {
            case detail::WaitKind::Frame:
                ready = true;
                break;
            case detail::WaitKind::Time:
                ready = now >= root.wakeAt;
                break;
            case detail::WaitKind::Until:
                // The condition is tested before the deadline, so when both hold in the same frame
                // the wait counts as met and timedOut stays false.
                if (root.until()) {
                    ready = true;
                } else if (root.hasDeadline && now >= root.wakeAt) {
                    ready = root.timedOut = true;
                }
                break;
            case detail::WaitKind::Task:
                // If the awaited task ends earlier in this pass, the waiter goes on in the same
                // frame; if it comes later in the list, the waiter goes on in the next one.
                ready = !IsRunning(root.waitTask);
                break;
            case detail::WaitKind::None:
            case detail::WaitKind::EndOfFrame:
                break;
        }
        if (ready) Resume(i);
    }
    Reap();
    if (!delayed_.empty()) StepDelayed();
}

void Scheduler::StepDelayed() {
    if (clock_.now() < delayedDue_) {
        // None is due (the usual case): only drop the calls whose owner has gone.
        if (std::any_of(delayed_.begin(), delayed_.end(),
                        [](const Delayed& d) { return d.owner.expired(); })) {
            std::erase_if(delayed_, [](const Delayed& d) { return d.owner.expired(); });
            RecomputeDelayedDue();
        }
        return;
    }
    // Borrows the scratch buffer to avoid a new allocation. Calls are gathered here before any
    // runs, so a callback that uses Delay changes delayed_ and not the list being walked.
    std::vector<Delayed> due = std::move(dueScratch_);
    due.clear();
    std::erase_if(delayed_, [&](Delayed& d) {
        if (d.owner.expired()) return true;
        // A call whose time has come but whose frame has not stays in delayed_, and delayedDue_
        // then makes the next Step look again.
        if (clock_.frame() >= d.minFrame && clock_.now() >= d.at) {
            due.push_back(std::move(d));
            return true;
        }
        return false;
    });
    RecomputeDelayedDue();
    // For example, (at 500, seq 3), (at 200, seq 7) and (at 500, seq 1) run as seq 7, 1, 3.
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.at != b.at ? a.at < b.at : a.seq < b.seq;
    });
    for (auto& d : due) {
        // An earlier call of this batch may have destroyed the owner.
        if (d.owner.expired()) continue;
        d.fn();
    }
    due.clear();
    dueScratch_ = std::move(due);
}

void Scheduler::RecomputeDelayedDue() {
    delayedDue_ = kNever;
    for (const auto& d : delayed_)
        delayedDue_ = std::min(delayedDue_, d.at);
}

// A task started during this pass that waits for the end of the frame is appended and still
// reached by the loop. One that waits again after being resumed is already behind the index and is
// left for a later pass.
void Scheduler::StepEndOfFrameWaits() {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        const Running& r = tasks_[i];
        if (r.root->wait != detail::WaitKind::EndOfFrame || Dead(*r.root, r.handle)) continue;
        if (clock_.frame() >= r.root->minFrame) Resume(i);
    }
    Reap();
}

// Returns true when some task needs the very next frame; wake may then be incomplete, as the scan
// stops early. Otherwise wake is lowered to the earliest timed event: given 900, a time wait at
// 700 and a delayed call at 800, it becomes 700. An earlier value passed in is kept.
bool Scheduler::NeedsNextFrame(Micros& wake) const {
    using detail::WaitKind;
    for (const auto& r : tasks_) {
        const detail::TaskRoot& root = *r.root;
        if (root.wait == WaitKind::None) continue;
        // A dead task's condition may read what died with its owner.
        if (Dead(root, r.handle)) continue;
        switch (root.wait) {
            case WaitKind::Frame:
            case WaitKind::EndOfFrame:
                return true;
            // Conditions are pure: one that holds now lets its task go on next frame.
            case WaitKind::Until:
                if (root.until()) return true;
                if (root.hasDeadline) wake = std::min(wake, root.wakeAt);
                break;
            case WaitKind::Task:
                if (!IsRunning(root.waitTask)) return true;
                break;
            case WaitKind::Time:
                wake = std::min(wake, root.wakeAt);
                break;
            case WaitKind::None:
                break;
        }
    }
    wake = std::min(wake, delayedDue_);
    return false;
}

// Deadlines of conditional waits do not count here, while a delayed call counts until it is
// removed, even if its owner has gone.
bool Scheduler::HasTimedWait() const {
    if (!delayed_.empty()) return true;
    return std::any_of(tasks_.begin(), tasks_.end(), [](const Running& r) {
        return r.root->wait == detail::WaitKind::Time && !Dead(*r.root, r.handle);
    });
}

}  // namespace skyrace::platform
