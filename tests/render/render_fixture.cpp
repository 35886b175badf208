/*
 * Plays scripts in a board window with their printed lines captured, and draws one hidden window
 * per theme on first use. Board opens its window from TestWindow, draws a single frame and keeps
 * the pixels, so later callers share both the window and that first picture. Dominant sorts
 * sampled colours by comparing channels.
 */
#include "tests/render/render_fixture.hpp"

#include <sstream>

#include "app/window/script_player.hpp"
#include "app/window_script.hpp"

namespace skyrace::render_test {

PlayedScript PlayScript(app::BoardWindow& window, const std::string& script,
                        const std::vector<std::string>& lines) {
    PlayedScript played;
    std::vector<app::ScriptCommand> commands;
    const std::string error = app::ParseScript(script, commands);
    EXPECT_EQ(error, "");
    if (!error.empty()) return played;
    // Capture starts only after a successful parse, because the early return above would otherwise
    // leave standard output captured.
    testing::internal::CaptureStdout();
    played.status = app::ScriptPlayer(window, commands, "script.txt", lines).Run();
    std::istringstream in(testing::internal::GetCapturedStdout());
    for (std::string l; std::getline(in, l);)
        played.out.push_back(l);
    return played;
}

app::BoardWindowOptions TestWindow(int theme) {
    app::BoardWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.theme = theme;
    o.hidden = true;
    o.sound = false;
    return o;
}

DrawnBoard& Board(int theme) {
    static std::array<DrawnBoard, 4> boards;
    DrawnBoard& b = boards.at(static_cast<std::size_t>(theme));
    // A failed open leaves the window null, so the next call tries again and callers must check
    // it.
    if (b.window == nullptr) {
        b.window = app::BoardWindow::Open(TestWindow(theme));
        if (b.window == nullptr) {
            ADD_FAILURE() << "no offscreen GL window";
            return b;
        }
        b.window->Frame();
        b.picture = b.window->ReadPixels();
    }
    return b;
}

bool Dominant(glm::vec3 c, int colour) {
    // Relative margins, so that dimly lit colours in the dark themes count too.
    const auto over = [](float a, float b) { return a > 1.2f * b + 0.03f; };
    switch (colour) {
        case 0:
            return over(c.r, c.g) && over(c.r, c.b);
        case 1:
            return over(c.g, c.r) && over(c.g, c.b);
        case 2:
            return over(c.b, c.r) && over(c.b, c.g);
        case 3:
            // Red and green must both beat blue and stay within a factor of 1.6 of each other:
            // (0.9, 0.8, 0.1) is yellow, (0.9, 0.5, 0.1) is not, since 0.9 exceeds 0.8.
            return over(c.r, c.b) && over(c.g, c.b) && c.r < 1.6f * c.g && c.g < 1.6f * c.r;
        default:
            return false;
    }
}

}  // namespace skyrace::render_test
