// Tweens: easing curves, paths, completion and lifetime.
#include "platform/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/frame_loop.hpp"

namespace skyrace::platform {
namespace {

// Checks the easing curves and the arc path as plain functions first, then runs real tweens on a
// clock stepped by hand and compares node transforms and completion counts. Starting a tween moves
// nothing by itself: values change and completions run only while frames are stepped, so the tests
// start tweens, step a number of frames and then look. Tests that use a TweenLoop build their own,
// so no tween or clock time carries over between them.
constexpr float kEps = 1e-5f;

struct EaseCase {
    const char* name;
    Ease ease;
    float half;     // value at t = 0.5
    float quarter;  // value at t = 0.25
};

// Names the row in failure messages.
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

class EasingTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasingTest, StartsAtZeroEndsAtOneAndFollowsItsCurve) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, 0.0f), 0.0f, kEps);
    EXPECT_NEAR(Evaluate(c.ease, 1.0f), 1.0f, kEps);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, kEps);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.quarter, kEps);
    // Outside [0, 1] the curve holds its end values.
    EXPECT_NEAR(Evaluate(c.ease, -0.5f), 0.0f, kEps);
    EXPECT_NEAR(Evaluate(c.ease, 1.5f), 1.0f, kEps);
    // Every curve rises monotonically.
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
        const float v = Evaluate(c.ease, static_cast<float>(i) / 100.0f);
        // kEps goes on the newer sample, so a rounding dip between neighbours passes while a drop
        // of more than 1e-5 fails.
        EXPECT_GE(v + kEps, last) << "t = " << i / 100.0;
        last = v;
    }
}

// Values come from the formulas beside them: EaseInExpo at 0.25 is 2^(-7.5) = 0.0055243. At t = 0
// that formula gives 2^(-10), about 0.00098, which is far more than kEps, so the start check
// passes only if the curve is pinned to 0 there. EaseOutExpo needs the same at t = 1.
INSTANTIATE_TEST_SUITE_P(
    Curves, EasingTest,
    ::testing::Values(
        EaseCase{"Linear", Ease::Linear, 0.5f, 0.25f},
        EaseCase{"EaseInExpo", Ease::EaseInExpo, 0.03125f, 0.0055243f},      // 2^(10t-10)
        EaseCase{"EaseInSine", Ease::EaseInSine, 0.2928932f, 0.0761205f},    // 1-cos(t pi/2)
        EaseCase{"EaseOutCubic", Ease::EaseOutCubic, 0.875f, 0.578125f},     // 1-(1-t)^3
        EaseCase{"EaseOutExpo", Ease::EaseOutExpo, 0.96875f, 0.8232233f},    // 1-2^(-10t)
        EaseCase{"EaseInOutQuint", Ease::EaseInOutQuint, 0.5f, 0.015625f}),  // 16t^5 first half
    [](const auto& info) { return std::string(info.param.name); });

// An eps of 0 demands exact equality; the tests use it where a tween must land on its target and
// not merely close to it.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(PathPoint, PassesItsThreePointsAtTheStartMiddleAndEnd) {
    const glm::vec3 a{0, 0.65f, 0}, b{2, 3.5f, 1}, c{4, 0.65f, 2};
    ExpectNear(PathPoint(a, b, c, 0.0f), a);
    // The middle point lies on the path. Were b a Bezier control point, y here would be 0.25 *
    // 0.65 + 0.5 * 3.5 + 0.25 * 0.65 = 2.075, not 3.5.
    ExpectNear(PathPoint(a, b, c, 0.5f), b);
    ExpectNear(PathPoint(a, b, c, 1.0f), c);
    // Symmetric ends: the middle point is the top of the arc.
    for (int i = 0; i <= 20; ++i) {
        EXPECT_LE(PathPoint(a, b, c, static_cast<float>(i) / 20.0f).y, 3.5f + 1e-4f);
    }
}

// Members are built in the order written, so the clock comes before the parts constructed from it
// and the loop comes last. Keep that order when adding one.
struct TweenLoop {
    Clock clock{10'000};  // 100 frames per second: times land on frames exactly
    Scheduler scheduler{clock};
    Tweens tweens{clock};
    Node root{"Root"};
    FrameLoop loop{clock, scheduler, tweens, root};

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            loop.Frame();
    }
};

TEST(Tweens, MoveReachesItsTargetAndCallsItsCompletionOnceOnTheLastFrame) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    n.SetLocalPosition({1, 0, 0});
    int done = 0;
    std::uint64_t doneFrame = 0;
    l.tweens.Move(n, {3, 2, 0}, 0.1, Ease::Linear, [&] {
        ++done;
        doneFrame = l.clock.frame();
    });
    l.Frames(5);
    // Five of ten frames is progress 0.5, halfway from (1, 0, 0) to (3, 2, 0).
    ExpectNear(n.WorldPosition(), {2, 1, 0});
    EXPECT_EQ(done, 0);
    l.Frames(5);
    EXPECT_EQ(done, 1);
    // The completion reads the frame counter itself, which shows that it runs within the tenth
    // frame and not on the one after.
    EXPECT_EQ(doneFrame, 10u);
    ExpectNear(n.WorldPosition(), {3, 2, 0}, 0.0f);
    l.Frames(5);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(l.tweens.idle());
}

TEST(Tweens, MoveUsesWorldPositionsUnderATransformedParent) {
    TweenLoop l;
    Node& parent = l.root.AddChild("Parent");
    parent.SetLocalPosition({5, 0, 0});
    parent.SetLocalRotation(Yaw(90));
    parent.SetLocalScale(glm::vec3(2.0f));
    Node& n = parent.AddChild("N");
    // The target is in world space. Taken as a local position, the parent's scale of 2 would put y
    // at 4 instead of 2.
    l.tweens.Move(n, {1, 2, 3}, 0.05, Ease::EaseOutCubic);
    l.Frames(5);
    ExpectNear(n.WorldPosition(), {1, 2, 3});
}

TEST(Tweens, PathTweenPassesItsMiddlePointHalfwayThrough) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    n.SetLocalPosition({0, 0.65f, 0});
    int done = 0;
    l.tweens.MovePath(n, {2, 3.5f, 0}, {4, 0.65f, 0}, 0.2, Ease::Linear, [&] { ++done; });
    // Ten of twenty frames with a linear ease is t = 0.5, where the path meets its middle point.
    l.Frames(10);
    ExpectNear(n.WorldPosition(), {2, 3.5f, 0});
    l.Frames(10);
    ExpectNear(n.WorldPosition(), {4, 0.65f, 0}, 0.0f);
    EXPECT_EQ(done, 1);
}

TEST(Tweens, EaseIsAppliedToTheProgress) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    l.tweens.Move(n, {1, 0, 0}, 0.1, Ease::EaseOutCubic);
    l.Frames(5);
    // 1 - (1 - 0.5)^3 = 0.875; without the ease x would be 0.5.
    EXPECT_NEAR(n.WorldPosition().x, 0.875f, 1e-4f);
}

// Same rotation, whichever quaternion sign.
void ExpectSameRotation(glm::quat a, glm::quat b) {
    // A quaternion and its negative turn a node alike, hence the absolute value. The dot product
    // is the cosine of half the angle between the two, so this tolerance accepts about 1.6 degrees
    // of difference.
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, 1e-4f);
}

TEST(Tweens, RotateToTurnsTheShortWayAndEndsOnTheTarget) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    n.SetLocalRotation(Yaw(350));
    l.tweens.RotateTo(n, {0, 20, 0}, 0.1, Ease::Linear);
    l.Frames(5);
    // The short way is 30 degrees, so halfway is 350 + 15 = 365, which is 5.
    ExpectSameRotation(n.WorldRotation(), Yaw(5));  // through 0, not back through 180
    l.Frames(5);
    ExpectSameRotation(n.WorldRotation(), Yaw(20));
}

TEST(Tweens, RotateToUpsideDownAndBackToAYaw) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    n.SetLocalRotation(Yaw(270));
    l.tweens.RotateTo(n, {180, 0, 0}, 0.1, Ease::Linear);
    l.Frames(10);
    // The start and target are exactly half a turn apart, so neither way round is shorter; only
    // the end is checked.
    ExpectSameRotation(n.WorldRotation(), QuatFromEuler({180, 0, 0}));
    l.tweens.RotateTo(n, {0, 90, 0}, 0.1, Ease::Linear);
    l.Frames(10);
    ExpectSameRotation(n.WorldRotation(), Yaw(90));
}

TEST(Tweens, RotateByFullTurnsSpinsAndEndsWhereItStarted) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    n.SetLocalRotation(Yaw(90));
    int done = 0;
    l.tweens.RotateBy(n, {5 * 360.0f, 2 * 360.0f, 360.0f}, 1.0, Ease::Linear, [&] { ++done; });
    l.Frames(25);  // a quarter: 450, 180 and 90 degrees turned
    // Whole turns make the end rotation equal to the start, so blending between those two would
    // never move the node. This check fails unless the angles themselves are advanced.
    EXPECT_LT(std::abs(glm::dot(n.localRotation(), Yaw(90))), 0.99f);
    l.Frames(75);
    EXPECT_EQ(done, 1);
    ExpectSameRotation(n.localRotation(), Yaw(90));
}

TEST(Tweens, ScaleToReachesItsTarget) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    l.tweens.ScaleTo(n, glm::vec3(0.0f), 0.1, Ease::EaseOutExpo);
    l.Frames(10);
    // The bare EaseOutExpo formula would leave about a thousandth of the starting scale, so exact
    // zero needs the end value to be set outright.
    ExpectNear(n.localScale(), glm::vec3(0.0f), 0.0f);
}

TEST(Tweens, ZeroDurationCompletesOnTheNextFrame) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    int done = 0;
    l.tweens.Move(n, {1, 1, 1}, 0.0, Ease::Linear, [&] { ++done; });
    // Even with no duration the completion does not run inside Move, so a caller can finish its
    // own work first.
    EXPECT_EQ(done, 0);
    l.Frames(1);
    EXPECT_EQ(done, 1);
    ExpectNear(n.WorldPosition(), {1, 1, 1}, 0.0f);
}

TEST(Tweens, TweensOfADestroyedNodeAreDroppedWithoutCompletion) {
    TweenLoop l;
    Node& doomed = l.root.AddChild("Doomed");
    Node& inner = doomed.AddChild("Inner");
    Node& kept = l.root.AddChild("Kept");
    int done = 0;
    // Each completion adds a different power of ten, so the sum tells which ones ran: 100 means
    // only the kept node's.
    l.tweens.Move(doomed, {1, 0, 0}, 0.1, Ease::Linear, [&] { done += 1; });
    l.tweens.RotateBy(inner, {0, 360, 0}, 0.1, Ease::Linear, [&] { done += 10; });
    l.tweens.Move(kept, {1, 0, 0}, 0.1, Ease::Linear, [&] { done += 100; });
    l.Frames(3);
    // Inner goes with its parent, so its tween must be dropped too, although only Doomed is named
    // here.
    l.root.DestroyChild(doomed);
    l.Frames(10);
    EXPECT_EQ(done, 100);
    EXPECT_TRUE(l.tweens.idle());
}

TEST(Tweens, CompletionThatDestroysANodeDropsThatNodesFinishingTween) {
    TweenLoop l;
    Node& a = l.root.AddChild("A");
    Node& b = l.root.AddChild("B");
    int done = 0;
    l.tweens.Move(a, {1, 0, 0}, 0.05, Ease::Linear, [&] {
        ++done;
        // Both tweens end on frame five, and A's completion runs first. B's is already due by then
        // and must still be skipped; done would be 11 if it ran.
        l.root.DestroyChild(b);
    });
    l.tweens.Move(b, {1, 0, 0}, 0.05, Ease::Linear, [&] { done += 10; });
    l.Frames(10);
    EXPECT_EQ(done, 1);
}

TEST(Tweens, CompletionMayStartTheNextTweenAndCancelDropsWithoutCompletion) {
    TweenLoop l;
    Node& n = l.root.AddChild("N");
    int done = 0;
    l.tweens.Move(n, {1, 0, 0}, 0.05, Ease::Linear, [&] {
        ++done;
        l.tweens.Move(n, {2, 0, 0}, 0.05, Ease::Linear, [&] { ++done; });
    });
    // The first tween ends on frame five and the second, started inside its completion, has
    // exactly five frames left to finish.
    l.Frames(10);
    EXPECT_EQ(done, 2);
    ExpectNear(n.WorldPosition(), {2, 0, 0}, 0.0f);

    const TweenId id = l.tweens.Move(n, {3, 0, 0}, 0.05, Ease::Linear, [&] { ++done; });
    l.tweens.ScaleTo(n, glm::vec3(2.0f), 0.05, Ease::Linear, [&] { ++done; });
    // Cancelling by id leaves the scale tween on the same node running; CancelAll drops it two
    // frames later, before its five are up.
    l.tweens.Cancel(id);
    l.Frames(2);
    l.tweens.CancelAll(n);
    l.Frames(10);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(l.tweens.idle());
}

// Completions run after the tweens that end on their frame were taken out of the running ones:
// cancelling one of those leaves its completion to run, cancelling a running tween drops it for
// good, and the count follows.
TEST(Tweens, CompletionThatCancelsOthersSparesThoseEndingOnTheSameFrame) {
    TweenLoop l;
    Node& a = l.root.AddChild("A");
    Node& b = l.root.AddChild("B");
    Node& c = l.root.AddChild("C");
    int done = 0;
    // The ids are declared ahead of the completion that captures them by reference. They are
    // filled in below, before any frame runs, so it reads the real values.
    TweenId sameFrame = 0;
    TweenId running = 0;
    l.tweens.Move(a, {1, 0, 0}, 0.05, Ease::Linear, [&] {
        done += 1;
        l.tweens.Cancel(sameFrame);
        l.tweens.Cancel(running);
        // The two tweens ending now have already left the count, and the cancel above removed the
        // third.
        EXPECT_EQ(l.tweens.count(), 0u);
    });
    sameFrame = l.tweens.Move(b, {2, 0, 0}, 0.05, Ease::Linear, [&] { done += 10; });
    running = l.tweens.Move(c, {3, 0, 0}, 0.2, Ease::Linear, [&] { done += 100; });
    EXPECT_EQ(l.tweens.count(), 3u);
    l.Frames(5);
    EXPECT_EQ(done, 11);
    ExpectNear(b.WorldPosition(), {2, 0, 0}, 0.0f);
    const glm::vec3 stopped = c.WorldPosition();
    // Thirty frames is more than the cancelled tween's full twenty, so it would have moved and
    // completed by now had it survived.
    l.Frames(30);
    EXPECT_EQ(done, 11);
    ExpectNear(c.WorldPosition(), stopped, 0.0f);
    EXPECT_TRUE(l.tweens.idle());
}

}  // namespace
}  // namespace skyrace::platform
