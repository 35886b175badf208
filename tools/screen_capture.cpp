/*
 * Turns a key press into a numbered picture file, with one running number per kind of screen.
 * Start claims the shared slot and loads the number, Update only answers whether to save, and the
 * caller then hands the drawn frame to Save, which uses the number up. The number stays in memory
 * until the claiming instance is destroyed and stores it.
 */
#include "tools/screen_capture.hpp"

#include <algorithm>
#include <iterator>

#include "platform/log.hpp"

namespace skyrace::tools {

ScreenCapture* ScreenCapture::share = nullptr;

ScreenType ScreenTypeOf(int width, int height) {
    // Tested first, so 2048x2048 is an Icon and not an iPadPro; 2208x1242 goes on to the switch
    // with 1242.
    if (width == height) return ScreenType::Icon;
    // Landscape screens go by their height, portrait ones by their width: the shorter side.
    switch (std::min(width, height)) {
        case 640:
            return ScreenType::iPhone4;
        case 1242:
            return ScreenType::iPhone6Plus;
        case 2048:
            return ScreenType::iPadPro;
        default:
            return ScreenType::mac;
    }
}

namespace {

/// Each kind's name and its pictures' prefix, by kind from 1.
struct Kind {
    std::string_view name;
    std::string_view prefix;
};
constexpr Kind kKinds[] = {{"iPhone4", "i4-"},
                           {"iPhone6Plus", "i6+"},
                           {"iPadPro", "iPad-"},
                           {"Icon", "Icon-"},
                           {"mac", "Mac-"}};

const Kind& KindOf(ScreenType type) {
    // A value of 0 wraps to a huge unsigned index, so the single upper check sends it, like 6, to
    // the last entry, mac.
    const auto i = static_cast<std::size_t>(type) - 1;
    return i < std::size(kKinds) ? kKinds[i] : kKinds[std::size(kKinds) - 1];
}

}  // namespace

std::string_view ScreenTypeName(ScreenType type) {
    return KindOf(type).name;
}

std::string_view PicturePrefix(ScreenType type) {
    return KindOf(type).prefix;
}

int ResetCount() {
    platform::LogInfo("Reset Count");
    return 0;
}

ScreenCapture::~ScreenCapture() {
    // An instance that Start turned away must neither store a count nor clear the other one's
    // claim.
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
        // Save reads the count later, so C and Q in one frame give picture 0 in either order.
        if (key == platform::Key::Q) count = ResetCount();
    }
    return save && share == this;
}

bool ScreenCapture::Save(const platform::Image& screen) {
    const bool saved = SavePicture(
        context_, screen, std::string(PicturePrefix(type)) + std::to_string(count) + ".png");
    // Advances after a failed write too, so that number is skipped.
    ++count;
    return saved;
}

void ScreenCapture::End() {
    if (!filename.empty()) StoreCount(context_, filename, count);
}

}  // namespace skyrace::tools
