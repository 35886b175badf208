#pragma once
// Text without a font library: UTF-8 decoding and the interface through which the renderer
// asks a font binding for glyph pictures and metrics. A renderer caches what it gets.
#include <cstdint>
#include <string_view>
#include <vector>

namespace skyrace::platform {

/// Decodes the code point starting at `pos` and moves `pos` past it. Malformed, overlong or
/// surrogate sequences yield U+FFFD and move on by one byte, so any byte string decodes.
/// Returns false at the end of the text.
bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& out);

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;                        // pixels from the pen position to the bitmap's left edge
    int top = 0;                         // pixels from the baseline up to the bitmap's top edge
    int advance = 0;                     // pen movement after the glyph
    std::vector<std::uint8_t> coverage;  // width * height, top row first
};

class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    /// The glyph of `codePoint` at `pixelSize` (em height in pixels); false when the font has
    /// none (the renderer then asks for U+FFFD, then '?').
    virtual bool Rasterize(char32_t codePoint, int pixelSize, GlyphBitmap& out) = 0;
    /// Distance from the baseline to the top of the tallest glyphs, and the line spacing.
    [[nodiscard]] virtual int Ascent(int pixelSize) = 0;
    [[nodiscard]] virtual int LineHeight(int pixelSize) = 0;
};

}  // namespace skyrace::platform
