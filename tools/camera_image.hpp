#pragma once
// CameraImage and CameraSnapshot: pictures of what one camera sees with a transparent
// background, for store pictures and icons. Key "s" captures the view at the end of the frame as
// "Capture-" + count + ".png"; key "q" starts the numbering again at 0; the counter is stored
// under "Capture-" when the tool ends.
//
// The capture (zzTransparencyCapture) renders the camera's view twice, over a black and over a
// white solid background: where both agree the scene is opaque, where the white one is lighter
// the scene lets the background through, and the difference of the red channels is the alpha.
#include <functional>
#include <span>
#include <string>

#include "platform/input.hpp"
#include "tools/tool_context.hpp"

namespace skyrace::tools {

/// Renders the captured camera's view (the scene alone, no widgets) over a solid background of
/// this colour and reads the whole screen back, top row first.
using ViewRenderer = std::function<platform::Image(glm::vec4 background)>;

class zzTransparencyCapture {
  public:
    /// The camera to capture: the view of the tool in use.
    static ViewRenderer lCamera;

    /// Captures the whole screen and writes it as a PNG at `pFileName` (replacing any).
    static bool captureScreenshot(const std::string& pFileName, ToolContext& context);
    /// The whole screen with a transparent background.
    [[nodiscard]] static platform::Image captureScreenshot();
    /// Merges the picture over black (`black`) into the one over white (`white`).
    [[nodiscard]] static platform::Image capture(const platform::Image& black,
                                                 platform::Image white);
    /// pColorWhenZero + 1 - pColorWhenOne.
    [[nodiscard]] static float getAlpha(float pColorWhenZero, float pColorWhenOne);
    /// The true colour behind a pixel seen over black and over white.
    [[nodiscard]] static glm::vec4 getColor(glm::vec4 pColorWhenBlack, glm::vec4 pColorWhenWhite);
};

class CameraImage {
  public:
    /// Reads the counter and makes `view` the camera to capture.
    CameraImage(ToolContext& context, ViewRenderer view);
    virtual ~CameraImage();
    CameraImage(const CameraImage&) = delete;
    CameraImage& operator=(const CameraImage&) = delete;

    /// Once per frame with its keys, after every update: true when a capture is due at the
    /// end of this frame (then call Capture).
    [[nodiscard]] bool Update(std::span<const platform::Key> keys);
    /// Captures the view as the next picture.
    bool Capture();

    int count = 0;
    const std::string filename = "Capture-";

  private:
    /// Stores the counter and flushes; done when the tool is destroyed (the app ends).
    void End();

    ToolContext& context_;
};

/// The same tool under its second name.
class CameraSnapshot final : public CameraImage {
  public:
    using CameraImage::CameraImage;
};

}  // namespace skyrace::tools
