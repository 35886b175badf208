#pragma once
// Fonts on SDL2_ttf: glyph pictures and metrics for the renderer's glyph cache. The font file is
// the one a setting names, else the first of the known Debian font paths that exists
// (WenQuanYi Micro Hei covers Latin and both Chinese scripts).
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/text.hpp"

namespace skyrace::platform::sdl {

/// Font files tried when no setting names one, in order.
inline constexpr std::string_view kKnownFontPaths[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

/// The font file to use: `setting` when it is not empty (whether or not it exists, so a wrong
/// setting is reported rather than silently replaced), else the first known path that exists;
/// empty when there is none.
[[nodiscard]] std::string FindFontFile(std::string_view setting,
                                       std::span<const std::string_view> known = kKnownFontPaths);

class SdlFont final : public GlyphSource {
  public:
    /// Opens the font; null, with an error naming the paths tried, when it cannot.
    [[nodiscard]] static std::unique_ptr<SdlFont> Open(std::string_view setting = {});
    ~SdlFont() override;
    SdlFont(const SdlFont&) = delete;
    SdlFont& operator=(const SdlFont&) = delete;

    bool Rasterize(char32_t codePoint, int pixelSize, GlyphBitmap& out) override;
    [[nodiscard]] int Ascent(int pixelSize) override;
    [[nodiscard]] int LineHeight(int pixelSize) override;
    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    SdlFont() = default;
    void* FontAt(int pixelSize);  // TTF_Font*, opened on first use of a size
    std::string path_;
    std::map<int, void*> sizes_;
};

}  // namespace skyrace::platform::sdl
