// Resumable tasks, delayed calls and the frame loop's virtual time.
#include "platform/task.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/frame_loop.hpp"

namespace skyrace::platform {
namespace {

// One frame loop on virtual time. Tasks are free functions taking their state by reference or
// pointer: a coroutine lambda's captures die with the temporary closure.
struct Loop {
    /// A clock of `step` microseconds per frame; 0 for the default clock (exactly 30 per second).
    explicit Loop(Micros step = 0) : clock(step == 0 ? Clock() : Clock(step)) {}
    Clock clock;
    Scheduler scheduler{clock};
    Tweens tweens{clock};
    Node root{"Root"};
    FrameLoop loop{clock, scheduler, tweens, root};

    /// Runs plain frames (no skipping) until nothing is left, at most `max`.
    void FramesUntilIdle(int max = 100'000) {
        for (int i = 0; i < max && !loop.idle(); ++i)
            loop.Frame();
    }
};

Task WaitThenMark(double seconds, const Clock* clock, std::uint64_t* frame, Micros* at = nullptr) {
    co_await WaitSeconds(seconds);
    *frame = clock->frame();
    if (at != nullptr) *at = clock->now();
}

struct WaitCase {
    const char* name;
    Micros step;  // 0: the default clock
    double seconds;
    std::uint64_t frame;  // the first frame whose time is at or after the wait's end
};

// Names the row in failure messages.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitSecondsTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitSecondsTest, ResumesOnTheFirstFrameAtOrAfterItsEnd) {
    const WaitCase& c = GetParam();
    Loop l(c.step);
    std::uint64_t frame = 0;
    Micros at = 0;
    l.scheduler.Start(WaitThenMark(c.seconds, &l.clock, &frame, &at), l.root);
    l.FramesUntilIdle();
    EXPECT_EQ(frame, c.frame);
    EXPECT_GE(at, ToMicros(c.seconds));
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, WaitSecondsTest,
    ::testing::Values(WaitCase{"Zero", 20'000, 0.0, 1}, WaitCase{"Negative", 20'000, -1.0, 1},
                      WaitCase{"LessThanAFrame", 20'000, 0.005, 1},
                      WaitCase{"ExactlyOneFrame", 20'000, 0.02, 1},
                      WaitCase{"JustOverOneFrame", 20'000, 0.020001, 2},
                      WaitCase{"ExactFrames", 20'000, 0.3, 15},
                      WaitCase{"RoundsUp", 20'000, 0.31, 16},
                      // 30 frames of a whole 33 333 us step are 999 990 us, just short of 1 s;
                      // the default clock keeps exactly 30 frames to the second.
                      WaitCase{"OneSecondWholeStep", Clock::kDefaultFrameStep, 1.0, 31},
                      WaitCase{"OneSecondDefaultClock", 0, 1.0, 30},
                      WaitCase{"PointThreeDefaultClock", 0, 0.3, 9},
                      WaitCase{"JustOverAFrameDefaultClock", 0, 0.034, 2}),
    [](const auto& info) { return std::string(info.param.name); });

Task Record(std::vector<std::string>* log, const Clock* clock) {
    log->push_back("start " + std::to_string(clock->frame()));
    co_await NextFrame();
    log->push_back("next " + std::to_string(clock->frame()));
    co_await EndOfFrame();
    log->push_back("end " + std::to_string(clock->frame()));
    co_await NextFrame();
    log->push_back("next " + std::to_string(clock->frame()));
}

TEST(Task, NextFrameAndEndOfFrameKeepTheirPlaceInTheFrame) {
    Loop l;
    std::vector<std::string> log;
    l.loop.onDraw = [&] { log.push_back("draw " + std::to_string(l.clock.frame())); };
    l.scheduler.Start(Record(&log, &l.clock), l.root);
    l.FramesUntilIdle();
    // The first frame resumes the task before drawing; its end-of-frame wait comes after.
    EXPECT_EQ(log, (std::vector<std::string>{"start 0", "next 1", "draw 1", "end 1", "next 2",
                                             "draw 2"}));
}

Task WaitForFlag(const bool* flag, const Clock* clock, std::uint64_t* frame) {
    co_await WaitUntil([flag] { return *flag; });
    *frame = clock->frame();
}

TEST(Task, WaitUntilDoesNotWaitWhenTheConditionHoldsAndOtherwiseResumesWhenItDoes) {
    Loop l(20'000);
    bool flag = true;
    std::uint64_t frame = 99;
    EXPECT_EQ(l.scheduler.Start(WaitForFlag(&flag, &l.clock, &frame), l.root), 0u);
    EXPECT_EQ(frame, 0u);

    flag = false;
    frame = 99;
    const TaskId id = l.scheduler.Start(WaitForFlag(&flag, &l.clock, &frame), l.root);
    EXPECT_NE(id, 0u);
    l.scheduler.Delay(
        0.1, [&] { flag = true; }, l.root);  // due on frame 5
    l.loop.RunUntilIdle();
    // The delayed call runs after the tasks of its frame, so the waiter sees it one frame later.
    EXPECT_EQ(frame, 6u);
    EXPECT_FALSE(l.scheduler.IsRunning(id));
}

// Conditions of every shape: a capture too big to keep in place and a mutable one that counts
// its own calls. (Captures that are not trivially copied are left out: GCC 12 copies the
// closure of a co_await's temporary lambda bytewise, whatever holds the condition.)
Task WaitForBig(const bool* a, const bool* b, const bool* c, const bool* d, int* resumed) {
    co_await WaitUntil([a, b, c, d] { return *a && *b && *c && *d; });
    ++*resumed;
}

Task WaitForThirdCall(int* resumed) {
    co_await WaitUntil([calls = 0]() mutable { return ++calls >= 3; });
    ++*resumed;
}

TEST(Task, WaitUntilTakesConditionsOfEveryShape) {
    Loop l(20'000);
    bool flags[4] = {true, true, true, false};
    int resumed = 0;
    l.scheduler.Start(WaitForBig(&flags[0], &flags[1], &flags[2], &flags[3], &resumed), l.root);
    l.scheduler.Start(WaitForThirdCall(&resumed), l.root);
    EXPECT_EQ(l.scheduler.taskCount(), 2u);
    for (int i = 0; i < 5; ++i)
        l.loop.Frame();
    EXPECT_EQ(resumed, 1);  // the counting one
    flags[3] = true;
    l.loop.Frame();
    EXPECT_EQ(resumed, 2);
    EXPECT_TRUE(l.scheduler.idle());
}

Task Leaf(int depth, std::vector<int>* order, const Clock* clock) {
    order->push_back(depth);
    co_await NextFrame();
    order->push_back(100 + depth + static_cast<int>(clock->frame()) * 1000);
}

Task Middle(std::vector<int>* order, const Clock* clock) {
    co_await Leaf(2, order, clock);
    order->push_back(-2);
    co_await Leaf(3, order, clock);
    order->push_back(-3);
}

Task Outer(std::vector<int>* order, const Clock* clock) {
    co_await Middle(order, clock);
    order->push_back(-1);
}

TEST(Task, NestedTasksRunInlineAndResumeTheirCallerInTheSameFrame) {
    Loop l;
    std::vector<int> order;
    const TaskId id = l.scheduler.Start(Outer(&order, &l.clock), l.root);
    EXPECT_TRUE(l.scheduler.IsRunning(id));
    EXPECT_EQ(l.scheduler.taskCount(), 1u);  // children are part of their task, not tasks
    l.FramesUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{2, 1102, -2, 3, 2103, -3, -1}));
    EXPECT_EQ(l.clock.frame(), 2u);
}

Task Chain(int depth, int* leaves) {
    if (depth == 0) {
        co_await NextFrame();
        ++*leaves;
        co_return;
    }
    co_await Chain(depth - 1, leaves);
}

TEST(Task, DeepChainOfNestedTasksResumesItsLeafAndUnwindsInOneFrame) {
    // Nesting resumes by symmetric transfer; builds without tail calls (the sanitizer build)
    // spend stack per level, so the depth stays modest.
    Loop l;
    int leaves = 0;
    l.scheduler.Start(Chain(2'000, &leaves), l.root);
    l.FramesUntilIdle();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(l.clock.frame(), 1u);
}

Task OneFrameChild(int* count) {
    co_await NextFrame();
    ++*count;
}

Task ManyChildren(int n, int* count) {
    for (int i = 0; i < n; ++i)
        co_await OneFrameChild(count);
}

TEST(Task, LongChainOfChildTasksOneAfterAnother) {
    Loop l;
    int count = 0;
    l.scheduler.Start(ManyChildren(20'000, &count), l.root);
    l.FramesUntilIdle(30'000);
    EXPECT_EQ(count, 20'000);
    EXPECT_EQ(l.clock.frame(), 20'000u);
    EXPECT_TRUE(l.scheduler.idle());
}

Task ManyFrames(int frames, int* count) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        ++*count;
    }
}

TEST(Task, LongSequentialChainResumesOncePerFrame) {
    Loop l;
    int count = 0;
    l.scheduler.Start(ManyFrames(5000, &count), l.root);
    l.FramesUntilIdle();
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(l.clock.frame(), 5000u);
}

Task Finish(double seconds, std::vector<std::string>* log, std::string name) {
    co_await WaitSeconds(seconds);
    log->push_back(name);
}

Task WaitForTask(TaskId other, const Clock* clock, std::uint64_t* frame) {
    co_await WaitFor(other);
    *frame = clock->frame();
}

TEST(Task, WaitForResumesWhenTheOtherTaskHasEnded) {
    Loop l(10'000);
    std::vector<std::string> log;
    const TaskId other = l.scheduler.Start(Finish(0.05, &log, "other"), l.root);
    std::uint64_t frame = 0;
    const TaskId waiter = l.scheduler.Start(WaitForTask(other, &l.clock, &frame), l.root);
    EXPECT_NE(waiter, 0u);
    l.FramesUntilIdle();
    // Started later, the waiter is stepped after the task it waits for: same frame.
    EXPECT_EQ(frame, 5u);
    EXPECT_EQ(log, std::vector<std::string>{"other"});
}

TEST(Task, WaitForATaskThatIsNotRunningDoesNotWait) {
    Loop l;
    std::uint64_t frame = 99;
    EXPECT_EQ(l.scheduler.Start(WaitForTask(0, &l.clock, &frame), l.root), 0u);
    EXPECT_EQ(frame, 0u);

    frame = 99;
    const TaskId ended = 12345;  // never started
    EXPECT_EQ(l.scheduler.Start(WaitForTask(ended, &l.clock, &frame), l.root), 0u);
    EXPECT_EQ(frame, 0u);
}

// Counts live instances, so a test sees whether a task's frame (and its locals) was destroyed.
struct Guard {
    explicit Guard(int* live) : live_(live) { ++*live_; }
    ~Guard() { --*live_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    int* live_;
};

Task Guarded(int* live, int* resumed) {
    Guard g(live);
    co_await NextFrame();
    ++*resumed;
    co_await WaitSeconds(10.0);
    ++*resumed;
}

TEST(Task, TaskOwnedByANodeDiesWithItWithoutResuming) {
    Loop l;
    int live = 0, resumed = 0;
    Node& owner = l.root.AddChild("Owner");
    Node& child = owner.AddChild("Child");
    l.scheduler.Start(Guarded(&live, &resumed), child);
    l.scheduler.Start(Guarded(&live, &resumed), l.root);  // the root stays: keeps running
    EXPECT_EQ(live, 2);
    l.loop.Frame();
    EXPECT_EQ(resumed, 2);
    l.root.DestroyChild(owner);  // takes the child, and the child's task, with it
    l.loop.Frame();
    EXPECT_EQ(live, 1);
    l.loop.RunUntilIdle();
    EXPECT_EQ(resumed, 3);
    EXPECT_EQ(live, 0);
}

struct Flag : Behaviour {
    bool value = false;
};

Task WaitForBehaviourFlag(const Flag* flag, int* resumed) {
    co_await WaitUntil([flag] { return flag->value; });
    ++*resumed;
}

TEST(Task, ConditionOfATaskWhoseOwnerDiedIsNeverEvaluatedAgain) {
    Loop l;
    int resumed = 0;
    Node& owner = l.root.AddChild("Owner");
    const Flag& flag = owner.AddBehaviour<Flag>();
    l.scheduler.Start(WaitForBehaviourFlag(&flag, &resumed), owner);
    l.scheduler.Delay(
        1.0, [] {}, l.root);
    l.loop.Frame();
    l.root.DestroyChild(owner);  // the condition now points at freed memory (ASan would say)
    l.loop.RunUntilIdle();
    EXPECT_EQ(resumed, 0);
    EXPECT_TRUE(l.scheduler.idle());
}

TEST(Task, DelayedCallOwnedByANodeIsDroppedWithIt) {
    Loop l;
    int calls = 0;
    Node& owner = l.root.AddChild("Owner");
    l.scheduler.Delay(
        0.1, [&] { ++calls; }, owner);
    l.scheduler.Delay(
        0.1, [&] { calls += 10; }, l.root);
    l.root.DestroyChild(owner);
    l.loop.RunUntilIdle();
    EXPECT_EQ(calls, 10);
}

TEST(Task, DelayedCallWhoseOwnerDiesEarlierInTheSameFrameDoesNotRun) {
    Loop l;
    Node* owner = &l.root.AddChild("Owner");
    int calls = 0;
    // Both due on the same frame; the first destroys the owner of the second.
    l.scheduler.Delay(
        0.1, [&] { l.root.DestroyChild(*owner); }, l.root);
    l.scheduler.Delay(
        0.1, [&] { ++calls; }, *owner);
    l.loop.RunUntilIdle();
    EXPECT_EQ(calls, 0);
}

Task StopsItself(Scheduler* scheduler, const TaskId* self, int* after, int* live) {
    Guard g(live);
    co_await NextFrame();
    scheduler->Stop(*self);
    co_await NextFrame();
    ++*after;
}

Task StopsOther(Scheduler* scheduler, const TaskId* other) {
    co_await NextFrame();
    scheduler->Stop(*other);
}

TEST(Task, StopFromInsideATaskEndsItAtItsNextWait) {
    Loop l;
    int after = 0, live = 0;
    TaskId self = 0;
    self = l.scheduler.Start(StopsItself(&l.scheduler, &self, &after, &live), l.root);
    l.FramesUntilIdle();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(l.scheduler.IsRunning(self));
}

TEST(Task, StopOfALaterTaskFromInsideATaskKeepsItFromRunningThatFrame) {
    Loop l;
    int live = 0, resumed = 0;
    TaskId victim = 0;
    l.scheduler.Start(StopsOther(&l.scheduler, &victim), l.root);
    victim = l.scheduler.Start(Guarded(&live, &resumed), l.root);
    l.loop.Frame();
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(l.scheduler.idle());
}

TEST(Task, DelayedCallsRunInTimeOrderThenInTheOrderTheyWereMade) {
    Loop l(50'000);
    std::vector<std::string> log;
    l.scheduler.Delay(
        0.2, [&] { log.push_back("a"); }, l.root);  // frame 4
    l.scheduler.Delay(
        0.14, [&] { log.push_back("c"); }, l.root);  // frame 3
    l.scheduler.Delay(
        0.1, [&] { log.push_back("b"); }, l.root);  // frame 2
    l.scheduler.Delay(
        0.1,
        [&] {
            log.push_back("d");
            // Due at once (0.1 s, before c) but not before the next frame.
            l.scheduler.Delay(
                0.0, [&] { log.push_back("e@" + std::to_string(l.clock.frame())); }, l.root);
        },
        l.root);
    l.FramesUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d", "e@3", "c", "a"}));
}

TEST(Task, DestroyingTheSchedulerFreesSuspendedTasksAndTheirChildren) {
    int live = 0, leaves = 0;
    {
        Clock clock;
        Node owner;
        Scheduler scheduler(clock);
        scheduler.Start(Guarded(&live, &leaves), owner);
        scheduler.Start(Chain(1000, &leaves), owner);
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
    EXPECT_EQ(leaves, 0);
}

// Holds the handle of another task in its frame: destroying this frame stops that one.
Task HoldsHandle([[maybe_unused]] TaskHandle other, int* live) {
    Guard g(live);
    co_await WaitSeconds(1.0);
}

TEST(TaskHandle, DroppingOrReplacingTheHandleStopsItsTask) {
    Loop l;
    int live = 0, resumed = 0;
    {
        TaskHandle h = l.scheduler.StartOwned(Guarded(&live, &resumed), l.root);
        EXPECT_TRUE(h.running());
        TaskHandle moved = std::move(h);
        EXPECT_FALSE(h.running());
        EXPECT_TRUE(moved.running());
        EXPECT_EQ(live, 1);
        moved = l.scheduler.StartOwned(Guarded(&live, &resumed), l.root);  // stops the first
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
    l.loop.RunUntilIdle();
    EXPECT_EQ(resumed, 0);
}

TEST(TaskHandle, ATaskEndingWithAHandleInItsFrameStopsTheHeldTask) {
    // The held task is stopped while the scheduler is destroying frames; neither may be missed.
    Loop l;
    int live = 0, resumed = 0;
    l.scheduler.Start(HoldsHandle(l.scheduler.StartOwned(Guarded(&live, &resumed), l.root), &live),
                      l.root);
    EXPECT_EQ(live, 2);
    l.loop.RunUntilIdle();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(resumed, 1);  // the held task ran until its holder ended
    EXPECT_TRUE(l.scheduler.idle());
}

TEST(TaskHandle, HandleThatOutlivesItsSchedulerDoesNothing) {
    int live = 0, resumed = 0;
    TaskHandle h;
    {
        Loop l;
        h = l.scheduler.StartOwned(Guarded(&live, &resumed), l.root);
        // A frame destroyed with the scheduler holds a handle too.
        l.scheduler.Start(
            HoldsHandle(l.scheduler.StartOwned(Guarded(&live, &resumed), l.root), &live), l.root);
        EXPECT_EQ(live, 3);
    }
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(h.running());
    h.Stop();
}

Task WaitWithTimeOut(const bool* flag, double seconds, int* result, std::uint64_t* frame,
                     const Clock* clock) {
    *result = (co_await WaitUntil([flag] { return *flag; }, seconds)) ? 1 : 0;
    *frame = clock->frame();
}

struct TimeOutCase {
    const char* name;
    double flagAt;  // when a delayed call sets the flag (seconds)
    int result;     // 1: the condition held, 0: timed out
    std::uint64_t frame;
};

class WaitUntilTimeOut : public ::testing::TestWithParam<TimeOutCase> {};

TEST_P(WaitUntilTimeOut, GivesUpOnTheFirstFrameAtOrAfterItsTimeOut) {
    const TimeOutCase& c = GetParam();
    for (bool skip : {false, true}) {
        Loop l;
        bool flag = false;
        int result = -1;
        std::uint64_t frame = 0;
        l.scheduler.Start(WaitWithTimeOut(&flag, 1.0, &result, &frame, &l.clock), l.root);
        l.scheduler.Delay(
            c.flagAt, [&] { flag = true; }, l.root);
        if (skip) {
            l.loop.RunUntilIdle();
            EXPECT_LE(l.loop.framesRun(), 4u) << "virtual time jumps to the time-out";
        } else {
            l.FramesUntilIdle();
        }
        EXPECT_EQ(result, c.result) << (skip ? "skipping" : "stepping");
        EXPECT_EQ(frame, c.frame) << (skip ? "skipping" : "stepping");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitUntilTimeOut,
                         ::testing::Values(TimeOutCase{"HoldsBefore", 0.5, 1,
                                                       16},  // set on frame 15, seen on 16
                                           TimeOutCase{"NeverHolds", 5.0, 0, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

Task EndsFromAChild(int* live, int* after) {
    Guard g(live);
    co_await NextFrame();
    co_await [](int* l) -> Task {
        Guard inner(l);
        co_await EndTask();
    }(live);
    ++*after;  // never reached
}

TEST(Task, EndTaskFromAChildEndsTheWholeTaskAndFreesItsFrames) {
    Loop l;
    int live = 0, after = 0;
    const TaskId id = l.scheduler.Start(EndsFromAChild(&live, &after), l.root);
    EXPECT_TRUE(l.scheduler.IsRunning(id));
    l.loop.Frame();
    EXPECT_FALSE(l.scheduler.IsRunning(id));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(l.scheduler.idle());
}

TEST(Task, UnstartedTaskIsFreedAndNeverRuns) {
    int live = 0, resumed = 0;
    {
        Task t = Guarded(&live, &resumed);
        Task moved = std::move(t);
        EXPECT_FALSE(t.valid());  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(moved.valid());
    }
    EXPECT_EQ(live, 0);
    EXPECT_EQ(resumed, 0);
}

// ---- Virtual time: skipping idle frames must not change when anything happens. ----

struct Event {
    std::string what;
    std::uint64_t frame;
    Micros time;
    friend bool operator==(const Event&, const Event&) = default;
};

struct Script {
    std::vector<Event> log;
    bool flag = false;
    int count = 0;
};

void Note(Script* s, const Clock* c, std::string what) {
    s->log.push_back({std::move(what), c->frame(), c->now()});
}

Task Walker(Script* s, const Clock* c, Tweens* tweens, Node* node) {
    Note(s, c, "walk");
    for (int i = 0; i < 3; ++i) {
        bool moving = true;
        tweens->Move(*node, glm::vec3(static_cast<float>(i + 1), 0, 0), 0.25, Ease::EaseOutCubic,
                     [&moving] { moving = false; });
        co_await WaitUntil([&moving] { return !moving; });
        Note(s, c, "step");
    }
    co_await WaitSeconds(1.0);
    Note(s, c, "paused");
    s->flag = true;
}

Task Waiter(Script* s, const Clock* c) {
    co_await WaitUntil([s] { return s->flag; });
    Note(s, c, "flag seen");
    co_await EndOfFrame();
    Note(s, c, "end of frame");
    co_await WaitSeconds(0.3);
    co_await NextFrame();
    Note(s, c, "next frame");
}

Task Parent(Script* s, const Clock* c, TaskId walker, Scheduler* scheduler, const Node* owner) {
    co_await WaitFor(walker);
    Note(s, c, "walker done");
    scheduler->Delay(
        0.15, [s, c] { Note(s, c, "delayed"); }, *owner);
    co_await WaitSeconds(2.5);
    Note(s, c, "late");
}

std::vector<Event> PlayScript(bool skip, std::uint64_t* framesRun) {
    Loop l;
    Script s;
    Node& piece = l.root.AddChild("Piece");
    const TaskId walker = l.scheduler.Start(Walker(&s, &l.clock, &l.tweens, &piece), l.root);
    l.scheduler.Start(Waiter(&s, &l.clock), l.root);
    l.scheduler.Start(Parent(&s, &l.clock, walker, &l.scheduler, &l.root), l.root);
    l.scheduler.Delay(
        0.7, [&] { Note(&s, &l.clock, "timer"); }, l.root);
    if (skip) {
        l.loop.RunUntilIdle();
    } else {
        l.FramesUntilIdle();
    }
    Note(&s, &l.clock, "idle");
    *framesRun = l.loop.framesRun();
    return s.log;
}

TEST(FrameLoop, SkippingIdleFramesGivesTheSameFramesAndTimesAsSteppingEveryFrame) {
    std::uint64_t plainFrames = 0, skippedFrames = 0;
    const std::vector<Event> plain = PlayScript(false, &plainFrames);
    const std::vector<Event> skipped = PlayScript(true, &skippedFrames);
    ASSERT_EQ(plain.size(), 13u);
    EXPECT_EQ(skipped, plain);
    EXPECT_LT(skippedFrames * 3, plainFrames);  // the point of skipping
}

TEST(FrameLoop, LongWaitIsReachedInAFewFramesOnTheSameClock) {
    Loop l;
    std::uint64_t frame = 0;
    l.scheduler.Start(WaitThenMark(600.0, &l.clock, &frame), l.root);
    l.loop.RunUntilIdle();
    EXPECT_EQ(frame, 18'000u);  // 600 s at exactly 30 frames a second
    EXPECT_EQ(l.clock.frame(), frame);
    EXPECT_LE(l.loop.framesRun(), 3u);
}

TEST(FrameLoop, RunVirtualStopsWhenDoneOrAfterMaxFrames) {
    Loop l;
    int count = 0;
    l.scheduler.Start(ManyFrames(100, &count), l.root);
    EXPECT_EQ(l.loop.RunVirtual([&] { return count == 10; }, 1000), 10u);
    EXPECT_EQ(l.loop.RunVirtual([] { return false; }, 5), 5u);
    EXPECT_EQ(count, 15);

    Loop idle;
    std::uint64_t frame = 0;
    idle.scheduler.Start(WaitThenMark(100.0, &idle.clock, &frame), idle.root);
    EXPECT_EQ(idle.loop.RunVirtual([] { return false; }, 50), 50u);  // skipped frames count too
    EXPECT_LE(idle.loop.framesRun(), 2u);
    EXPECT_EQ(frame, 0u);
}

TEST(FrameLoop, WakeRunsTheNextFrameForOutsideInput) {
    Loop l;
    bool input = false;
    std::uint64_t frame = 0;
    l.scheduler.Start(WaitForFlag(&input, &l.clock, &frame), l.root);
    l.scheduler.Delay(
        10.0, [] {}, l.root);
    l.loop.RunVirtual([] { return false; }, 30);  // nothing happens: jumps over idle frames
    const std::uint64_t arrived = l.clock.frame();
    input = true;  // changed from outside any task
    l.loop.Wake();
    l.loop.RunVirtual([&] { return frame != 0; }, 1000);
    EXPECT_EQ(frame, arrived + 1);
}

// Paced time passes the frames of virtual time at `speed` times the wall clock, and what the hook
// brings in before a real frame is seen by the first frame after it.
TEST(FrameLoop, PacedTimeRunsTheVirtualFramesOnTheWallClockAfterTheHook) {
    Loop l;
    bool input = false;
    std::uint64_t resumed = 0, arrived = 0, fired = 0;
    l.scheduler.Start(WaitForFlag(&input, &l.clock, &resumed), l.root);
    l.scheduler.Delay(
        1.0, [&] { fired = l.clock.frame(); }, l.root);
    int hooks = 0;
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t passed = l.loop.RunPaced(
        10, [] { return false; }, 45,
        [&] {
            if (++hooks != 3) return;
            input = true;
            arrived = l.clock.frame();
            l.loop.Wake();
        });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(passed, 45u);
    EXPECT_EQ(resumed, arrived + 1);
    EXPECT_EQ(fired, 30u);          // the frame of virtual time
    EXPECT_GE(took.count(), 0.14);  // 45 frames are 1.5 s, at ten times real time
    EXPECT_GE(hooks, 8);            // about 60 real frames a second
}

// A behaviour that destroys another node (with a behaviour) on its first update.
struct Destroyer : Behaviour {
    Node* victim = nullptr;
    int updates = 0;
    bool WantsUpdate() const override { return true; }
    void Update() override {
        ++updates;
        if (victim != nullptr) {
            victim->parent()->DestroyChild(*victim);
            victim = nullptr;
        }
    }
};

struct Counter : Behaviour {
    int* starts;
    int* updates;
    Counter(int* s, int* u) : starts(s), updates(u) {}
    bool WantsUpdate() const override { return true; }
    void Start() override { ++*starts; }
    void Update() override { ++*updates; }
};

TEST(FrameLoop, BehavioursStartOnceUpdateEachFrameAndSkipInactiveNodes) {
    Loop l;
    int starts = 0, updates = 0;
    Node& a = l.root.AddChild("A");
    a.AddBehaviour<Counter>(&starts, &updates);
    Node& off = l.root.AddChild("Off");
    off.AddChild("Inner").AddBehaviour<Counter>(&starts, &updates);
    off.SetActive(false);
    l.loop.Frame();
    l.loop.Frame();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 2);
    off.SetActive(true);
    l.loop.Frame();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(updates, 4);
}

TEST(FrameLoop, BehaviourRemovedByAnEarlierOneInTheSameFrameIsNotCalled) {
    Loop l;
    int starts = 0, updates = 0;
    auto& destroyer = l.root.AddChild("First").AddBehaviour<Destroyer>();
    Node& victim = l.root.AddChild("Second");
    victim.AddBehaviour<Counter>(&starts, &updates);
    l.loop.Frame();  // both start and update
    destroyer.victim = &victim;
    l.loop.Frame();  // the first removes the second before its update
    EXPECT_EQ(destroyer.updates, 2);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(l.root.childCount(), 1u);
}

}  // namespace
}  // namespace skyrace::platform
