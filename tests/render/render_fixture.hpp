#pragma once
// Shared helpers of the rendering tests: a board window per theme drawn once offscreen (Mesa's
// software renderer under SDL's offscreen driver), and pixel reading in the camera's screen
// coordinates (origin bottom-left).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/window/board_window.hpp"
#include "platform/image.hpp"

namespace skyrace::render_test {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;

/// The board drawn in one theme; opened on first use and kept for the whole test program.
struct DrawnBoard {
    std::unique_ptr<app::BoardWindow> window;
    platform::Image picture;

    /// The pixel under a screen point of the scene's camera (y up), 0..1 RGB.
    [[nodiscard]] glm::vec3 At(glm::vec2 screen) const {
        return glm::vec3(picture.At(static_cast<int>(screen.x),
                                    picture.height - 1 - static_cast<int>(screen.y)));
    }
    /// The mean colour of the 3 x 3 pixels around the projection of a world point.
    [[nodiscard]] glm::vec3 AtWorld(glm::vec3 world) const {
        const glm::vec3 s = window->scene().camera.WorldToScreenPoint(world);
        glm::vec3 sum(0.0f);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                sum += At({s.x + dx, s.y + dy});
        }
        return sum / 9.0f;
    }
};

/// What a script played in a window printed, line by line, and its exit status.
struct PlayedScript {
    int status = -1;
    std::vector<std::string> out;
};

/// Plays `script` in `window` (`lines`: the window's event lines, growing as it plays); a
/// malformed script fails the test and plays nothing.
[[nodiscard]] PlayedScript PlayScript(app::BoardWindow& window, const std::string& script,
                                      const std::vector<std::string>& lines);

/// Options of an offscreen board window for the tests: kWidth x kHeight, hidden, silent.
[[nodiscard]] app::BoardWindowOptions TestWindow(int theme);

/// The board of `theme` (0..3), drawn at kWidth x kHeight.
DrawnBoard& Board(int theme);

[[nodiscard]] inline float Luminance(glm::vec3 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

/// Whether a colour reads as colour `colour` (0 Red, 1 Green, 2 Blue, 3 Yellow).
[[nodiscard]] bool Dominant(glm::vec3 c, int colour);

}  // namespace skyrace::render_test
