#pragma once
// The developer tools in the game window, in every scene and across scene changes: "c" saves a
// screenshot of the whole window (ScreenCapture), "s" a picture of the scene's camera view with a
// transparent background (CameraImage), "q" starts both numberings again at 0 and "f" shows or
// hides the frame-rate readout (ShowFPS) at the top of the window. Pictures go to the pictures'
// folder; the counters are stored when the window closes.
#include <glm/glm.hpp>

#include <memory>
#include <span>

#include "platform/input.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "tools/camera_image.hpp"
#include "tools/screen_capture.hpp"
#include "tools/show_fps.hpp"

namespace skyrace::app {

class DeveloperTools {
  public:
    /// `view` renders the running scene's camera over a given background.
    DeveloperTools(tools::ToolContext context, tools::ViewRenderer view, glm::ivec2 screen);

    /// The frame's keys, before the frame runs.
    void Update(std::span<const platform::Key> keys, glm::ivec2 screen);
    /// At the end of the frame, before it is drawn: the transparent capture when one is due.
    void BeforeDraw();
    /// After the frame was drawn (`frameSeconds` after the last one): the readout's update
    /// and the screenshot when one is due (`drawn` reads the drawn frame).
    template <class ReadFrame>
    void AfterDraw(float frameSeconds, ReadFrame drawn) {
        if (fpsShown()) fps_.Update(frameSeconds);
        if (screenshotDue_ && screen_.share == &screen_) screen_.Save(drawn());
        screenshotDue_ = false;
    }
    [[nodiscard]] bool fpsShown() const { return readout_.activeSelf(); }
    /// The readout's own widget root, drawn over the scene's widgets.
    platform::Node uiRoot{"Developer Tools"};

  private:
    tools::ToolContext context_;
    tools::ScreenCapture screen_;
    tools::CameraImage camera_;
    platform::Node& readout_;
    tools::ShowFPS fps_;
    bool screenshotDue_ = false;
    bool captureDue_ = false;
};

}  // namespace skyrace::app
