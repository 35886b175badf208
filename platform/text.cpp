/*
 * Decodes UTF-8 one code point per call, with the caller's `pos` as the only state, so a loop that
 * runs until false walks the whole text.
 */
#include "platform/text.hpp"

namespace skyrace::platform {

bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& out) {
    if (pos >= text.size()) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    constexpr char32_t kReplacement = 0xFFFD;
    int length = 0;
    char32_t cp = 0;
    // Smallest value that needs this length: the bytes C0 AF give 0x2F, below 0x80, and are
    // refused as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        out = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        out = kReplacement;
        ++pos;
        return true;
    }
    // A sequence cut off by the end of the text must stop here, before the loop reads past the
    // view.
    if (pos + static_cast<std::size_t>(length) > text.size()) {
        out = kReplacement;
        ++pos;
        return true;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + static_cast<std::size_t>(i));
        if ((c & 0xC0) != 0x80) {
            out = kReplacement;
            ++pos;
            return true;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out = kReplacement;
        ++pos;
        return true;
    }
    out = cp;
    pos += static_cast<std::size_t>(length);
    return true;
}

}  // namespace skyrace::platform
