#include "tools/screen_capture.hpp"

#include <algorithm>

#include "platform/log.hpp"

namespace skyrace::tools {

ScreenCapture* ScreenCapture::share = nullptr;

ScreenType ScreenTypeOf(int width, int height) {
    if (width == height) return ScreenType::Icon;
    const int shorter = std::min(width, height);
    if (width > height) {
        if (shorter == 1242) return ScreenType::iPhone6Plus;
        if (shorter == 640) return ScreenType::iPhone4;
        if (shorter == 2048) return ScreenType::iPadPro;
        return ScreenType::mac;
    }
    if (shorter == 640) return ScreenType::iPhone4;
    if (shorter == 1242) return ScreenType::iPhone6Plus;
    if (shorter == 2048) return ScreenType::iPadPro;
    return ScreenType::mac;
}

std::string_view ScreenTypeName(ScreenType type) {
    switch (type) {
        case ScreenType::iPhone4:
            return "iPhone4";
        case ScreenType::iPhone6Plus:
            return "iPhone6Plus";
        case ScreenType::iPadPro:
            return "iPadPro";
        case ScreenType::Icon:
            return "Icon";
        case ScreenType::mac:
            break;
    }
    return "mac";
}

std::string_view PicturePrefix(ScreenType type) {
    switch (type) {
        case ScreenType::iPhone4:
            return "i4-";
        case ScreenType::iPhone6Plus:
            return "i6+";
        case ScreenType::iPadPro:
            return "iPad-";
        case ScreenType::Icon:
            return "Icon-";
        case ScreenType::mac:
            break;
    }
    return "Mac-";
}

int ResetCount() {
    platform::LogInfo("Reset Count");
    return 0;
}

ScreenCapture::~ScreenCapture() {
    if (share == this) {
        End();
        share = nullptr;
    }
}

bool ScreenCapture::Start(glm::ivec2 screen) {
    if (share != nullptr && share != this) return false;
    type = ScreenTypeOf(screen.x, screen.y);
    filename = "ScreenCapture-" + std::string(ScreenTypeName(type));
    count = ReadCount(context_.prefs, filename);
    share = this;
    return true;
}

bool ScreenCapture::Update(std::span<const platform::Key> keys, glm::ivec2 screen) {
    resoluation = glm::vec2(screen);
    bool save = false;
    for (platform::Key key : keys) {
        if (key == platform::Key::C) save = true;
        if (key == platform::Key::Q) count = ResetCount();
    }
    return save && share == this;
}

bool ScreenCapture::Save(const platform::Image& screen) {
    const bool saved = SavePicture(
        context_, screen, std::string(PicturePrefix(type)) + std::to_string(count) + ".png");
    ++count;
    return saved;
}

void ScreenCapture::End() {
    if (!filename.empty()) StoreCount(context_, filename, count);
}

}  // namespace skyrace::tools
