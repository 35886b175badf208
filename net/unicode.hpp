#pragma once
// UTF-8 <-> UTF-16 conversion for the two places where the wire counts UTF-16 code units: call
// ids are hashed over them, and the discovery payload carries them. Both directions are strict:
// overlong forms, surrogate code points in UTF-8 and unpaired surrogates in UTF-16 are refused,
// so a text that converts one way always converts back to the same bytes. And the one escape
// that every message showing outside text on a terminal uses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skyrace::net {

/// Decodes the code point that starts at `pos` and moves `pos` past it; nullopt (and `pos`
/// unspecified) for a truncated, overlong or otherwise invalid sequence.
[[nodiscard]] constexpr std::optional<char32_t> NextCodePoint(std::string_view s,
                                                              std::size_t& pos) {
    if (pos >= s.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < more; ++i) {
        if (pos >= s.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(s[pos++]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

/// Calls `unit(char16_t)` for each UTF-16 code unit of the UTF-8 text, in order; false (after
/// the units of the valid prefix) when the text is not valid UTF-8.
template <class F>
[[nodiscard]] constexpr bool ForEachUtf16Unit(std::string_view utf8, F&& unit) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = NextCodePoint(utf8, pos);
        if (!cp) return false;
        if (*cp < 0x10000) {
            unit(static_cast<char16_t>(*cp));
        } else {
            const char32_t v = *cp - 0x10000;
            unit(static_cast<char16_t>(0xD800 + (v >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return true;
}

/// Whether the bytes are valid UTF-8 in the strict sense above (what every wire string holds).
[[nodiscard]] constexpr bool IsUtf8(std::string_view s) {
    return ForEachUtf16Unit(s, [](char16_t) {});
}

/// Whether a code point would act on the terminal or on the text around it rather than show:
/// a control character (C0, DEL, C1), a line or paragraph separator (U+2028, U+2029), or a
/// bidirectional mark, embedding, override or isolate (U+061C, U+200E, U+200F, U+202A..U+202E,
/// U+2066..U+2069), which would reorder what follows it on the line.
[[nodiscard]] constexpr bool ActsOnText(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E ||
           cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

/// Appends `text` so that it shows on one line as plain text wherever it came from: a backslash
/// is written `\\`, a code point that ActsOnText `\u` and four uppercase hex digits, and a byte
/// that starts no valid UTF-8 sequence `\x` and two. Every message that shows outside text (wire
/// strings, echoed words, file names) goes through this one escape.
inline void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto hex = [&out](unsigned value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 0xF];
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto cp = NextCodePoint(text, pos);
        if (!cp) {
            out += "\\x";
            hex(static_cast<unsigned char>(text[start]), 2);
            pos = start + 1;
        } else if (*cp == U'\\') {
            out += "\\\\";
        } else if (ActsOnText(*cp)) {
            out += "\\u";
            hex(static_cast<unsigned>(*cp), 4);
        } else {
            out.append(text, start, pos - start);
        }
    }
}

/// AppendEscaped into a new string.
[[nodiscard]] inline std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

/// The UTF-8 form of UTF-16 code units; nullopt when a surrogate is unpaired.
[[nodiscard]] std::optional<std::string> Utf16ToUtf8(std::span<const char16_t> units);

}  // namespace skyrace::net
