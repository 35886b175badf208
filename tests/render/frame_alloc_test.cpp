// A steady-state frame of the board (frame loop, label upkeep, layout, scene and widget drawing)
// allocates nothing, nor does one with the die spinning and the camera turning under two
// fingers, nor one of a match in progress in the real match scene: every global operator new of
// this test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "presentation/dice_display.hpp"
#include "presentation/view_camera.hpp"
#include "tests/presentation/hud_fixture.hpp"
#include "tests/render/render_fixture.hpp"

// The replaced operators below pair malloc with free themselves; once GCC inlines them into a
// test it sees a free of memory that came from new and warns, wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Every form of global new and delete is replaced, so that memory taken by one form is always
// given back through the same allocator (libraries mix the plain and the nothrow forms).
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace skyrace::render_test {
namespace {

TEST(FrameAllocation, SteadyStateFramesAllocateNothing) {
    for (int theme : {0, 3}) {
        DrawnBoard& b = Board(theme);
        ASSERT_NE(b.window, nullptr);
        // Warm-up: glyph cache, draw lists and stream buffers reach their working sizes.
        for (int i = 0; i < 3; ++i)
            b.window->Frame();
        const long before = allocations.load();
        for (int i = 0; i < 20; ++i)
            b.window->Frame();
        EXPECT_EQ(allocations.load() - before, 0) << "theme " << theme;
    }
}

// A match with its HUD and pick controls waiting for a person's pick: the parts' upkeep, the
// frame loop and the layout of the HUD take no memory frame after frame.
TEST(FrameAllocation, SteadyFramesOfTheHudInAMatchAllocateNothing) {
    presentation::testing::HudMatch m(
        {core::PlayerType::Human, core::PlayerType::AI, core::PlayerType::AI, core::PlayerType::AI},
        {6, 1, 1, 1, 6});
    m.config.isNeedConfirm = true;
    m.match->Start();
    core::PlayerControl& red = *m.match->control.player[0];
    ASSERT_TRUE(m.RunUntil([&] { return red.isPlayerTurn && !m.match->busy(); }, 120.0));
    ASSERT_EQ(m.match->control.Place(0, 0, 20), "");
    ASSERT_EQ(m.match->control.Place(0, 1, 20), "");
    red.chess[0]->UserTouched();  // picked: the marker spins and the picker's label follows
    ASSERT_EQ(m.pick->countSelect.shown(), 2);  // and the match waits for the choice
    for (int i = 0; i < 30; ++i)
        m.Frame();
    const long before = allocations.load();
    for (int i = 0; i < 60; ++i)
        m.Frame();
    EXPECT_EQ(allocations.load() - before, 0);
}

TEST(FrameAllocation, FramesWithTheDieSpinningAndTheCameraTurningAllocateNothing) {
    DrawnBoard& b = Board(0);
    ASSERT_NE(b.window, nullptr);
    // A scene of its own, so that the shared board keeps its home view.
    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::SeededRandom random{1};
    presentation::BoardScene scene(scheduler, tweens, random, 0);
    platform::FrameLoop loop{clock, scheduler, tweens, scene.root};
    presentation::ViewCamera rig(scene.pivot, scene.camera, scheduler, scene.lights.get());
    presentation::DiceDisplay dice(scheduler, scene.uiRoot);
    rig.SetScreenSize(kWidth, kHeight);
    rig.Attach(*scene.match);
    platform::ScriptedInput input;
    float turn = 0.0f;
    auto frame = [&] {
        input.BeginFrame();
        // Two fingers turning about the middle of the screen.
        turn += 0.05f;
        const glm::vec2 d = 150.0f * glm::vec2(std::cos(turn), std::sin(turn));
        const glm::vec2 mid(kWidth / 2, kHeight / 2);
        input.FingerDown(1, mid - d, 0);
        input.FingerDown(2, mid + d, 0);
        rig.Update(input);
        loop.Frame();
        auto& r = b.window->renderer();
        r.BeginFrame(kWidth, kHeight);
        r.DrawScene(scene.root, scene.camera, scene.environment, true);
        dice.Draw(r, {kWidth, kHeight});
    };
    // The opening move ends; the die starts spinning; draw lists reach their sizes.
    for (int i = 0; i < 125; ++i)
        frame();
    dice.TargetNumber(3);
    dice.Roll();
    for (int i = 0; i < 3; ++i)
        frame();
    const float yaw = rig.yaw();
    const long before = allocations.load();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_TRUE(dice.rolling());
    EXPECT_GT(std::abs(std::remainder(rig.yaw() - yaw, 360.0f)), 10.0f);
}

// The real match scene in the window, drawn: a person (Red) waits to stop its spinning die
// while the HUD, the pick controls, keyboard play, touch and the camera rig run every frame.
TEST(FrameAllocation, SteadyFramesOfAMatchInProgressInTheMatchSceneAllocateNothing) {
    core::MatchOptions options;
    options.players = {core::PlayerType::Human, core::PlayerType::AI, core::PlayerType::None,
                       core::PlayerType::None};
    options.seed = 3;
    platform::MemoryPreferences prefs;
    app::BoardWindowOptions o = TestWindow(3);
    o.match = &options;
    o.prefs = &prefs;
    bool redTurn = false;
    o.events = [&](std::string_view line) { redTurn = redTurn || line == "message Red Turn"; };
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr);
    presentation::MatchScene& scene = *window->match();
    platform::GestureInput input;
    const auto frame = [&](bool space = false) {
        input.BeginFrame();
        if (space) input.KeyPress(platform::Key::Space);
        window->Step(input);
    };
    // The play-order rolls (the person stops its die with Space), then Red's own turn.
    for (int i = 0; i < 3000 && !redTurn; ++i)
        frame(scene.dice.rolling() && i % 30 == 0);
    ASSERT_TRUE(redTurn);
    for (int i = 0; i < 90; ++i)
        frame();
    ASSERT_TRUE(scene.dice.rolling()) << "the die waits for the person";
    const long before = allocations.load();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(allocations.load() - before, 0);
}

// The menu scene with its main menu up: the demonstration board turning, its view breathing,
// the panels laid out and drawn, frame after frame through the window's own step.
TEST(FrameAllocation, SteadyFramesOfTheMainMenuAllocateNothing) {
    platform::MemoryPreferences prefs;
    prefs.SetInt("Initialization", 1);
    app::BoardWindowOptions o = TestWindow(0);
    o.menus = true;
    o.prefs = &prefs;
    o.seed = 1;
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr);
    platform::ScriptedInput input;
    for (int i = 0; i < 60; ++i) {
        input.BeginFrame();
        window->Step(input);
    }
    ASSERT_EQ(window->sceneName(), "MainMenu");
    ASSERT_TRUE(window->menu()->gui->MainMenu().up());
    const long before = allocations.load();
    for (int i = 0; i < 20; ++i) {
        input.BeginFrame();
        window->Step(input);
    }
    EXPECT_EQ(allocations.load() - before, 0);
}

TEST(FrameAllocation, TheCounterSeesAllocations) {
    const long before = allocations.load();
    auto* p = new int(7);
    EXPECT_GT(allocations.load(), before);
    delete p;
}

}  // namespace
}  // namespace skyrace::render_test
