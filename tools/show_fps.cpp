/*
 * Sums one rate per frame and rewrites the label only when the interval runs out, then starts a
 * new sum.
 */
#include "tools/show_fps.hpp"

#include <cstdio>

namespace skyrace::tools {

glm::vec4 FpsColour(float fps) {
    if (fps < 10.0f) return {1.0f, 0.0f, 0.0f, 1.0f};
    if (fps < 30.0f) return {1.0f, 0.92f, 0.016f, 1.0f};
    return {0.0f, 1.0f, 0.0f, 1.0f};
}

void ShowFPS::Update(float dt, float scale) {
    // Keeps a zero step out of the division below.
    if (dt <= 0.0f) return;
    timeleft -= dt;
    accum += scale / dt;
    ++frames;
    if (timeleft > 0.0f) return;
    // Each frame weighs the same, however long: steps of 0.01 and 0.03 at scale 1 give (100 +
    // 33.33) / 2 = 66.67.
    const float fps = accum / static_cast<float>(frames);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f FPS", static_cast<double>(fps));
    label->text = text;
    label->colour = FpsColour(fps);
    accum = 0.0f;
    frames = 0;
    timeleft = updateInterval;
}

}  // namespace skyrace::tools
