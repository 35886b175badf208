// The developer tools in the offscreen window: key "s" saves the board seen by its camera with a
// transparent background (the corners, where no board is, fully transparent; the board opaque
// in its own colours), key "c" the whole window as drawn, both into the pictures' folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gl/png.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::render_test {
namespace {

TEST(DeveloperToolsInWindow, TransparentCaptureOfTheBoardAndAPlainScreenshot) {
    test_support::ScratchDir scratch;
    platform::MemoryPreferences prefs;
    std::vector<std::string> events;
    app::BoardWindowOptions o = TestWindow(0);
    o.prefs = &prefs;
    o.pictures = scratch.path() / "pictures";
    o.events = [&](std::string_view line) { events.emplace_back(line); };
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr) << "no offscreen GL window";
    platform::ScriptedInput input;
    input.KeyPress(platform::Key::S);
    input.KeyPress(platform::Key::C);
    window->Step(input);
    const platform::Image drawn = window->ReadPixels();

    const platform::Image clear = platform::gl::ReadPng((o.pictures / "Capture-0.png").string());
    ASSERT_EQ(clear.width, kWidth);
    ASSERT_EQ(clear.height, kHeight);
    for (const auto& [x, y] :
         {std::pair{2, 2}, {kWidth - 3, 2}, {2, kHeight - 3}, {kWidth - 3, kHeight - 3}}) {
        EXPECT_EQ(clear.At(x, y).a, 0.0f) << "corner " << x << "," << y;
    }
    // The board's middle: opaque, and the colour the window drew there.
    const glm::vec3 centre = window->scene().camera.WorldToScreenPoint(glm::vec3(0.0f));
    const int cx = static_cast<int>(centre.x);
    const int cy = kHeight - 1 - static_cast<int>(centre.y);
    const glm::vec4 board = clear.At(cx, cy);
    EXPECT_GT(board.a, 0.99f);
    const glm::vec4 seen = drawn.At(cx, cy);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(board[i], seen[i], 0.03f) << "channel " << i;

    // The plain screenshot is the window as drawn, title included, with its background.
    const platform::Image shot = platform::gl::ReadPng((o.pictures / "Mac-0.png").string());
    ASSERT_EQ(shot.pixels.size(), drawn.pixels.size());
    EXPECT_EQ(shot.pixels, drawn.pixels);
    EXPECT_EQ(shot.At(2, 2).a, 1.0f);

    window.reset();
    EXPECT_EQ(prefs.GetInt("Capture-"), 1);
    EXPECT_EQ(prefs.GetInt("ScreenCapture-mac"), 1);
    EXPECT_NE(std::find(events.begin(), events.end(), "picture Capture-0.png"), events.end());
}

}  // namespace
}  // namespace skyrace::render_test
