#pragma once
// ScreenCapture: plain screenshots of the whole screen for store pictures, named after the kind
// of screen they were taken on ("i6+0.png", "Mac-3.png" ...). Key "c" saves the drawn frame,
// key "q" starts the numbering again at 0. The counter is stored under "ScreenCapture-" and the
// kind's name when the tool ends. One instance at a time; it outlives scene changes.
#include <glm/glm.hpp>

#include <span>
#include <string>
#include <string_view>

#include "platform/input.hpp"
#include "tools/tool_context.hpp"

namespace skyrace::tools {

enum class ScreenType : int { iPhone4 = 1, iPhone6Plus = 2, iPadPro = 3, Icon = 4, mac = 5 };

/// The kind of screen of this size: the phone and tablet sizes by their shorter side, a square
/// as Icon, anything else as mac.
[[nodiscard]] ScreenType ScreenTypeOf(int width, int height);
/// "iPhone4", "iPhone6Plus", "iPadPro", "Icon", "mac".
[[nodiscard]] std::string_view ScreenTypeName(ScreenType type);
/// The pictures' file name prefix: "i4-", "i6+", "iPad-", "Icon-", "Mac-".
[[nodiscard]] std::string_view PicturePrefix(ScreenType type);

class ScreenCapture {
  public:
    explicit ScreenCapture(ToolContext& context) : context_(context) {}
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    /// Finds the screen kind and reads its counter; false (and this one stays unused) when
    /// another instance is already in use.
    bool Start(glm::ivec2 screen);
    /// Once per frame with its keys: true when the frame, once drawn, is to be saved.
    [[nodiscard]] bool Update(std::span<const platform::Key> keys, glm::ivec2 screen);
    /// Saves the drawn frame as the next picture.
    bool Save(const platform::Image& screen);

    ScreenType type = ScreenType::iPhone6Plus;
    glm::vec2 resoluation{0.0f};
    int count = 0;
    std::string filename;
    /// The instance in use.
    static ScreenCapture* share;

  private:
    /// Stores the counter and flushes; done when the tool is destroyed (the app ends).
    void End();

    ToolContext& context_;
};

/// Logs "Reset Count" and returns the counter's new value, 0.
int ResetCount();

}  // namespace skyrace::tools
