#pragma once
// ShowFPS: the frame rate in a label, the mean of the frames' own rates over each half second,
// as "59.87 FPS": red below 10, yellow below 30, green from 30 up.
#include <glm/glm.hpp>

#include "platform/widgets.hpp"

namespace skyrace::tools {

/// The readout's colour for a frame rate.
[[nodiscard]] glm::vec4 FpsColour(float fps);

class ShowFPS {
  public:
    /// Writes into `label` from now on.
    explicit ShowFPS(platform::UILabel& label) : label(&label) {}

    /// Once per frame: `dt` the frame's time in seconds, `scale` the time scale.
    void Update(float dt, float scale = 1.0f);

    float updateInterval = 0.5f;
    float accum = 0.0f;
    int frames = 0;
    float timeleft = updateInterval;
    platform::UILabel* label;
};

}  // namespace skyrace::tools
