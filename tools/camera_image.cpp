/*
 * Renders one view over black and over white, merges the two into a picture with transparency and
 * saves it under a running number. A CameraImage puts its renderer in the static lCamera, which
 * the captures read, so they yield an empty picture once the tool is gone. Update only reports
 * that a capture is due, and the caller then runs Capture. The count lives in the tool and goes
 * back to the preferences on destruction.
 */
#include "tools/camera_image.hpp"

#include <utility>

#include "tools/screen_capture.hpp"

namespace skyrace::tools {

ViewRenderer zzTransparencyCapture::lCamera;

// A background shows through by 1 - alpha, so the white render exceeds the black one by that much:
// 0.25 and 0.75 give 0.5.
float zzTransparencyCapture::getAlpha(float pColorWhenZero, float pColorWhenOne) {
    return pColorWhenZero + 1.0f - pColorWhenOne;
}

glm::vec4 zzTransparencyCapture::getColor(glm::vec4 pColorWhenBlack, glm::vec4 pColorWhenWhite) {
    const float alpha = getAlpha(pColorWhenBlack.r, pColorWhenWhite.r);
    if (alpha <= 0.0f) return glm::vec4(0.0f);
    // The black render holds colour times alpha, so dividing restores the colour; the check above
    // keeps zero out of the division.
    return {glm::vec3(pColorWhenBlack) / alpha, alpha};
}

platform::Image zzTransparencyCapture::capture(const platform::Image& black,
                                               platform::Image white) {
    if (black.width != white.width || black.height != white.height) return white;
    for (int y = 0; y < white.height; ++y) {
        for (int x = 0; x < white.width; ++x) {
            const glm::vec4 b = black.At(x, y);
            if (b == glm::vec4(0.0f)) continue;
            white.Set(x, y, glm::clamp(getColor(b, white.At(x, y)), 0.0f, 1.0f));
        }
    }
    return white;
}

platform::Image zzTransparencyCapture::captureScreenshot() {
    if (!lCamera) return {};
    const platform::Image black = lCamera({0.0f, 0.0f, 0.0f, 1.0f});
    return capture(black, lCamera({1.0f, 1.0f, 1.0f, 1.0f}));
}

bool zzTransparencyCapture::captureScreenshot(const std::string& pFileName, ToolContext& context) {
    const platform::Image picture = captureScreenshot();
    return !picture.empty() && SavePicture(context, picture, pFileName);
}

CameraImage::CameraImage(ToolContext& context, ViewRenderer view) : context_(context) {
    count = ReadCount(context_.prefs, filename);
    zzTransparencyCapture::lCamera = std::move(view);
}

CameraImage::~CameraImage() {
    End();
    zzTransparencyCapture::lCamera = nullptr;
}

bool CameraImage::Update(std::span<const platform::Key> keys) {
    bool capture = false;
    for (platform::Key key : keys) {
        if (key == platform::Key::S) capture = true;
        if (key == platform::Key::Q) count = ResetCount();
    }
    return capture;
}

bool CameraImage::Capture() {
    const bool saved = zzTransparencyCapture::captureScreenshot(
        filename + std::to_string(count) + ".png", context_);
    // The number moves on even when saving failed, so a failure leaves a gap.
    ++count;
    return saved;
}

void CameraImage::End() {
    StoreCount(context_, filename, count);
}

}  // namespace skyrace::tools
