// The camera rig on the virtual clock: the opening move glides into the home view and opens the
// board to touches, the home view shows every cell and airport on screens of every shape, the
// gestures (two fingers, one finger, right-drag, wheel) move the camera only within its ranges
// and never from the button bar, and the home button glides back and reports it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/board.hpp"
#include "platform/frame_loop.hpp"
#include "platform/seeded_random.hpp"
#include "presentation/board_art.hpp"
#include "presentation/board_scene.hpp"
#include "presentation/view_camera.hpp"

namespace skyrace::presentation {
namespace {

/// The board scene with the rig attached to its match, on a virtual clock, fed by a scripted
/// gesture input one frame at a time.
struct RigFixture {
    explicit RigFixture(glm::ivec2 screen = {1280, 720}) : size(screen) {
        scene.SetScreenSize(size.x, size.y);
        rig.SetScreenSize(size.x, size.y);
        home = AddHomeViewButton(scene.uiRoot, rig).node().name();
        rig.Attach(*scene.match);
    }
    /// One frame: fresh input, then `feed` adds this frame's events, then the rig and the loop.
    template <class Feed>
    void Step(Feed feed) {
        input.now += platform::Clock::kDefaultFrameStep;
        input.BeginFrame();
        feed(input);
        rig.Update(input);
        loop.Frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Step([](platform::ScriptedInput&) {});
    }
    /// Runs frames until the rig reports the home view; how many it took.
    int UntilHome() {
        const std::size_t before = events.size();
        int n = 0;
        while (events.size() == before && n < 600) {
            Frames(1);
            ++n;
        }
        return n;
    }
    /// Two fingers about `centre`, `spread` apart, turned `degrees`; down on the first call.
    void TwoFingers(glm::vec2 centre, float spread, float degrees) {
        const float a = glm::radians(degrees);
        const glm::vec2 d = 0.5f * spread * glm::vec2(std::cos(a), std::sin(a));
        Step([&](platform::ScriptedInput& in) {
            in.FingerDown(1, centre - d, in.now);
            in.FingerDown(2, centre + d, in.now);
        });
    }
    void LiftFingers() {
        Step([](platform::ScriptedInput& in) {
            // Each where it is: lifting moves no finger.
            for (const platform::Finger& finger : in.fingers())
                in.FingerUp(finger.id, finger.position, in.now);
        });
        Frames(1);
    }
    /// Two fingers `spread` apart moved together by `by` in one frame, then lifted.
    void TwoFingerMove(glm::vec2 from, glm::vec2 by) {
        TwoFingers(from, 200.0f, 0.0f);
        TwoFingers(from + by, 200.0f, 0.0f);
        LiftFingers();
    }
    /// One finger dragged from `from` by `by` over `frames` frames, then lifted.
    void Drag(glm::vec2 from, glm::vec2 by, int frames) {
        Step([&](platform::ScriptedInput& in) { in.FingerDown(1, from, in.now); });
        for (int i = 1; i <= frames; ++i) {
            Step([&](platform::ScriptedInput& in) {
                in.FingerMove(1, from + by * (static_cast<float>(i) / frames));
            });
        }
        Step([&](platform::ScriptedInput& in) { in.FingerUp(1, from + by, in.now + 1'000'000); });
        Frames(1);
    }
    void Pinch(float ratio, int frames) {
        const glm::vec2 c = glm::vec2(size) * 0.5f;
        float spread = 200.0f;
        TwoFingers(c, spread, 0.0f);
        for (int i = 0; i < frames; ++i) {
            spread *= ratio;
            TwoFingers(c, spread, 0.0f);
        }
        LiftFingers();
    }

    glm::ivec2 size;
    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::SeededRandom random{1};
    BoardScene scene{scheduler, tweens, random, 0};
    platform::FrameLoop loop{clock, scheduler, tweens, scene.root};
    std::vector<std::string> events;
    ViewCamera rig{scene.pivot, scene.camera, scheduler, scene.lights.get(),
                   [this](std::string_view line) { events.emplace_back(line); }};
    platform::ScriptedInput input;
    std::string home;
};

struct AspectCase {
    const char* name;
    glm::ivec2 screen;
};

void PrintTo(const AspectCase& c, std::ostream* os) {
    *os << c.screen.x << "x" << c.screen.y;
}

class HomeView : public ::testing::TestWithParam<AspectCase> {};

TEST_P(HomeView, ShowsEveryCellAndAirportAfterTheOpeningMove) {
    RigFixture f(GetParam().screen);
    const glm::vec2 size(f.size);
    f.UntilHome();
    ASSERT_EQ(f.events, std::vector<std::string>{"camera home"});
    const platform::Camera& camera = f.scene.camera;
    std::vector<glm::vec3> points;
    const core::BoardInfo& board = f.scene.match->board.board;
    for (int cell = 0; cell < core::kBoardCells; ++cell) {
        const core::RoadInfo& road = board.roads[cell];
        points.push_back(road.node->WorldPosition());
        if (cell >= core::kFirstAirportCell) {
            for (int slot = 0; slot < 4; ++slot)
                points.push_back(road.ChessPosition(slot));
        } else {
            points.push_back(road.ChessPosition(0));
        }
    }
    // And the plate's corners, the near edge included.
    for (float x : {-9.6f, 9.6f}) {
        for (float z : {-9.6f, 9.6f})
            points.push_back({x, kPlateTop, z});
    }
    float reach = 0.0f;  // the farthest point's share of the half screen, either way
    for (const glm::vec3& p : points) {
        const glm::vec3 s = camera.WorldToScreenPoint(p);
        EXPECT_GT(s.z, camera.nearClip);
        EXPECT_GE(s.x, 0.0f) << "x " << p.x << " z " << p.z;
        EXPECT_LE(s.x, size.x) << "x " << p.x << " z " << p.z;
        EXPECT_GE(s.y, 0.0f) << "x " << p.x << " z " << p.z;
        EXPECT_LE(s.y, size.y) << "x " << p.x << " z " << p.z;
        const glm::vec2 off = glm::abs(glm::vec2(s) - size * 0.5f) / (size * 0.5f);
        reach = std::max({reach, off.x, off.y});
    }
    // Framed, not lost in the middle: the board spans most of the screen one way.
    EXPECT_GT(reach, 0.8f);
    // The screenshot view frames the board the same way.
    EXPECT_NEAR(camera.fieldOfView, f.rig.homeZoom, 1e-4f);
    BoardScene still(f.scheduler, f.tweens, f.random, 0);
    still.SetScreenSize(f.size.x, f.size.y);
    EXPECT_NEAR(still.camera.fieldOfView, f.rig.homeZoom, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Aspects, HomeView,
                         ::testing::Values(AspectCase{"FourByThree", {1024, 768}},
                                           AspectCase{"SixteenByNine", {1280, 720}},
                                           AspectCase{"TwentyOneByNine", {1680, 720}},
                                           AspectCase{"NineBySixteen", {720, 1280}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewCamera, TheOpeningGlidesHomeInTwoSecondsAndOpensTouchOneSecondIn) {
    RigFixture f;
    const ViewCamera& rig = f.rig;
    EXPECT_FALSE(rig.touchEnabled());
    EXPECT_EQ(f.scene.pivot.WorldPosition(), glm::vec3(2.0f, 0.0f, 2.0f));
    EXPECT_NEAR(rig.yaw(), -135.0f, 1e-3f);
    EXPECT_NEAR(rig.height(), 30.0f, 1e-3f);
    EXPECT_NEAR(rig.zoom(), std::max(rig.maxZoom - 10.0f, rig.minZoom), 1e-4f);
    // Two seconds' wait, then the 60 frames of the first home move.
    f.Frames(60 + 30);
    EXPECT_TRUE(rig.isGoingToHome);
    EXPECT_TRUE(rig.touchEnabled());
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.UntilHome(), 30);
    EXPECT_FALSE(rig.isGoingToHome);
    EXPECT_EQ(f.scene.pivot.WorldPosition(), glm::vec3(0.0f));
    EXPECT_NEAR(std::abs(rig.yaw()), kHomeAngle, 1e-3f);
    EXPECT_NEAR(rig.height(), kHomeHeight, 1e-3f);
    EXPECT_NEAR(rig.zoom(), rig.homeZoom, 1e-4f);
    EXPECT_EQ(rig.homeSpeed, 1.0f);
}

TEST(ViewCamera, GesturesMoveTheCameraOnlyWithinItsRanges) {
    RigFixture f;
    ViewCamera& rig = f.rig;
    f.UntilHome();
    const glm::vec2 mid = glm::vec2(f.size) * 0.5f;

    // A drag before any zoom leaves the board where it is.
    f.Drag(mid, {150.0f, 80.0f}, 10);
    EXPECT_EQ(f.scene.pivot.WorldPosition(), glm::vec3(0.0f));

    // Spreading two fingers narrows the view, never below 10 degrees; closing them widens it,
    // never beyond the home zoom.
    f.Pinch(1.1f, 1);
    EXPECT_NEAR(rig.zoom(), rig.homeZoom - 0.5f, 1e-3f);
    EXPECT_TRUE(rig.isChangeZoom);
    f.Pinch(1.1f, 40);
    EXPECT_FLOAT_EQ(rig.zoom(), 10.0f);
    f.Pinch(0.9f, 60);
    EXPECT_FLOAT_EQ(rig.zoom(), rig.maxZoom);
    f.Pinch(1.1f, 4);

    // Once zoomed, the board follows the finger, but the pivot stays within 6.8 either way.
    f.Drag(mid, {-120.0f, 0.0f}, 10);
    const glm::vec3 moved = f.scene.pivot.WorldPosition();
    EXPECT_GT(glm::length(moved), 1.0f);
    EXPECT_EQ(moved.y, 0.0f);
    f.Drag(mid, {-3000.0f, 2000.0f}, 10);
    const glm::vec3 far = f.scene.pivot.WorldPosition();
    EXPECT_LE(std::abs(far.x), 6.8f + 1e-4f);
    EXPECT_LE(std::abs(far.z), 6.8f + 1e-4f);
    EXPECT_NEAR(std::max(std::abs(far.x), std::abs(far.z)), 6.8f, 1e-4f);

    // A twist turns the view by its angle.
    const float yaw = rig.yaw();
    f.TwoFingers(mid, 200.0f, 0.0f);
    f.TwoFingers(mid, 200.0f, 20.0f);
    f.LiftFingers();
    EXPECT_NEAR(std::remainder(rig.yaw() - yaw, 360.0f), 20.0f, 0.01f);

    // Two fingers moving up lower the camera, never through the bottom of the orbit; moving
    // down lifts it, never past the top.
    for (float dy : {80.0f, -80.0f}) {
        for (int i = 0; i < 10; ++i)
            f.TwoFingerMove(mid, {0.0f, dy});
        EXPECT_NEAR(std::abs(rig.height()), rig.distance - 0.01f, 1e-3f) << dy;
        EXPECT_EQ(rig.height() < 0.0f, dy > 0.0f);
    }
    // Under the board, a twist turns the other way.
    for (int i = 0; i < 10; ++i)
        f.TwoFingerMove(mid, {0.0f, 80.0f});
    ASSERT_LT(rig.height(), 0.0f);
    const float under = rig.yaw();
    f.TwoFingers(mid, 200.0f, 0.0f);
    f.TwoFingers(mid, 200.0f, 15.0f);
    f.LiftFingers();
    EXPECT_NEAR(std::remainder(rig.yaw() - under, 360.0f), -15.0f, 0.01f);
}

TEST(ViewCamera, RightDragTurnsAndLiftsAndTheWheelZoomsBeyondOneStep) {
    // Portrait: the home zoom is wide enough for a whole wheel step.
    RigFixture f({720, 1280});
    ViewCamera& rig = f.rig;
    f.UntilHome();
    const glm::vec2 mid = glm::vec2(f.size) * 0.5f;
    const float yaw = rig.yaw();
    const float height = rig.height();
    f.Step([&](platform::ScriptedInput& in) {
        in.MouseButtonEvent(platform::MouseButton::Right, true, mid, in.now);
    });
    f.Step([&](platform::ScriptedInput& in) { in.MouseMove(mid + glm::vec2(100.0f, 36.0f)); });
    f.Step([&](platform::ScriptedInput& in) {
        in.MouseButtonEvent(platform::MouseButton::Right, false, mid, in.now);
    });
    EXPECT_NEAR(std::remainder(rig.yaw() - yaw, 360.0f), 10.0f, 0.01f);
    EXPECT_NEAR(rig.height(), height - 4.0f * rig.distance * 36.0f / f.size.y, 1e-3f);
    // A left-drag with the mouse pans (here not yet: nothing was zoomed).
    f.Step([&](platform::ScriptedInput& in) {
        in.MouseButtonEvent(platform::MouseButton::Left, true, mid, in.now);
    });
    f.Step([&](platform::ScriptedInput& in) { in.MouseMove(mid + glm::vec2(100.0f, 0.0f)); });
    f.Step([&](platform::ScriptedInput& in) {
        in.MouseButtonEvent(platform::MouseButton::Left, false, mid, in.now);
    });
    EXPECT_EQ(f.scene.pivot.WorldPosition(), glm::vec3(0.0f));

    const float zoom = rig.zoom();
    f.Step([](platform::ScriptedInput& in) { in.MouseWheel({0.0f, 1.0f}); });
    EXPECT_FLOAT_EQ(rig.zoom(), zoom);
    EXPECT_FALSE(rig.isChangeZoom);
    f.Step([](platform::ScriptedInput& in) { in.MouseWheel({0.0f, 3.0f}); });
    EXPECT_NEAR(rig.zoom(), zoom - 5.0f, 1e-4f);
    f.Step([](platform::ScriptedInput& in) { in.MouseWheel({0.0f, -2.0f}); });
    EXPECT_FLOAT_EQ(rig.zoom(), rig.maxZoom);
}

TEST(ViewCamera, TheButtonBarAndClosedTouchKeepGesturesOffTheCamera) {
    RigFixture f;
    ViewCamera& rig = f.rig;
    const glm::vec2 mid = glm::vec2(f.size) * 0.5f;
    // During the opening nothing steers.
    f.Pinch(1.1f, 3);
    EXPECT_FALSE(rig.isChangeZoom);
    f.UntilHome();
    rig.TouchBottomRange(100.0f);
    // A pinch with one finger on the bar does nothing; exactly on its top edge counts.
    const float zoom = rig.zoom();
    f.TwoFingers({mid.x, 150.0f}, 101.0f, 90.0f);
    f.TwoFingers({mid.x, 160.0f}, 130.0f, 90.0f);
    f.LiftFingers();
    EXPECT_FLOAT_EQ(rig.zoom(), zoom);
    f.TwoFingers({mid.x, 150.0f}, 100.0f, 90.0f);
    f.TwoFingers({mid.x, 155.0f}, 110.0f, 90.0f);
    f.LiftFingers();
    EXPECT_NEAR(rig.zoom(), zoom - 0.5f, 1e-3f);
    // With board touch off (a panel is open) gestures and the wheel are ignored.
    f.scene.match->centre.isTouchEnable = false;
    f.Pinch(1.1f, 3);
    f.Step([](platform::ScriptedInput& in) { in.MouseWheel({0.0f, 3.0f}); });
    EXPECT_NEAR(rig.zoom(), zoom - 0.5f, 1e-3f);
}

TEST(ViewCamera, TheHomeButtonGlidesBackInThirtyFramesAndLocksPanningAgain) {
    RigFixture f;
    ViewCamera& rig = f.rig;
    f.UntilHome();
    const glm::vec2 mid = glm::vec2(f.size) * 0.5f;
    f.Pinch(1.1f, 6);
    f.Drag(mid, {-150.0f, 60.0f}, 10);
    f.TwoFingers(mid, 200.0f, 0.0f);
    f.TwoFingers(mid, 200.0f, 100.0f);
    f.LiftFingers();
    ASSERT_GT(glm::length(f.scene.pivot.WorldPosition()), 1.0f);

    auto* button = f.scene.uiRoot.Find(f.home)->GetBehaviour<platform::UIButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(f.home, "HomeViewButton");
    button->onClick();
    EXPECT_TRUE(rig.isGoingToHome);
    // A second press while gliding is refused: the move still takes its 30 frames.
    f.Frames(10);
    rig.GoHome();
    EXPECT_EQ(f.UntilHome(), 20);
    EXPECT_EQ(f.events, (std::vector<std::string>{"camera home", "camera home"}));
    EXPECT_EQ(f.scene.pivot.WorldPosition(), glm::vec3(0.0f));
    EXPECT_NEAR(std::abs(rig.yaw()), kHomeAngle, 1e-3f);
    EXPECT_NEAR(rig.height(), rig.homeheight, 1e-4f);
    EXPECT_NEAR(rig.zoom(), rig.homeZoom, 1e-4f);
    EXPECT_FALSE(rig.isChangeZoom);
    f.Drag(mid, {-150.0f, 60.0f}, 10);
    EXPECT_EQ(f.scene.pivot.WorldPosition(), glm::vec3(0.0f));
    // With board touch off the button does nothing.
    f.scene.match->centre.isTouchEnable = false;
    rig.GoHome();
    EXPECT_FALSE(rig.isGoingToHome);
}

TEST(ViewCamera, AHomeMoveLastsItsSecondsAtTheAppsFrameRate) {
    RigFixture f;
    f.UntilHome();
    f.rig.targetFrameRate = 60.0f;
    f.rig.GoHome();
    EXPECT_EQ(f.UntilHome(), 60) << "one second at 60 frames per second";
}

TEST(ViewCamera, AResizedScreenRefitsTheHomeZoom) {
    RigFixture f;
    f.UntilHome();
    const float wide = f.rig.homeZoom;
    f.scene.camera.SetScreenSize(720, 1280);
    f.Frames(1);
    EXPECT_GT(f.rig.homeZoom, wide + 5.0f);
    EXPECT_FLOAT_EQ(f.rig.zoom(), f.rig.homeZoom);
    EXPECT_FLOAT_EQ(f.rig.maxZoom, f.rig.homeZoom);
}

}  // namespace
}  // namespace skyrace::presentation
