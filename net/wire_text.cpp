/*
 * Turns wire messages into text and back for command-line tools. Describe and ParseMessage both
 * walk a call's fields with ForEachField and let overloading on the field's type pick AppendValue
 * or ParseValue, so a new argument type needs an overload of each. The parsers report failure by
 * returning nullopt with `error` filled in, and leave `error` alone on success. No state is kept
 * between calls.
 */
#include "net/wire_text.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "net/unicode.hpp"
#include "platform/decimal.hpp"

namespace skyrace::net {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendValue(std::string& out, std::int32_t v) {
    out += std::to_string(v);
}
void AppendValue(std::string& out, bool v) {
    out += v ? "true" : "false";
}
void AppendValue(std::string& out, float v) {
    // Without a precision, to_chars writes the shortest text that reads back as the same float, at
    // most about 15 characters, so 32 always suffice. It adds no terminating zero, hence the
    // append up to res.ptr.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// A string goes out on one line and never drives the terminal (a byte that starts no valid
// UTF-8 sequence can only be in strings that did not come through the decoder).
void AppendValue(std::string& out, const std::string& v) {
    AppendEscaped(out, v);
}

// Integers are whole decimal words as everywhere else; a float is any whole word std::from_chars
// reads (so "-0" is the negative zero a frame can carry, and "nan" and "inf" are accepted).
bool ParseValue(std::string_view word, std::int32_t& v) {
    return platform::ParseDecimal(word, v);
}
bool ParseValue(std::string_view word, float& v) {
    const char* end = word.data() + word.size();
    const auto res = std::from_chars(word.data(), end, v);
    // Both tests are needed: "1.5x" parses as 1.5 but stops at the x, while an empty word or
    // "1e99" sets ec.
    return res.ec == std::errc{} && res.ptr == end;
}
bool ParseValue(std::string_view word, bool& v) {
    // Only these two spellings count; "1" or "True" is refused and leaves v unchanged.
    if (word == "true" || word == "false") {
        v = word == "true";
        return true;
    }
    return false;
}
bool ParseValue(std::string_view word, std::string& v) {
    v = word;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 0xF];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ParseHex(std::span<const std::string> words,
                                                  std::string& error) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& word : words) {
        std::size_t pos = 0;
        while (pos < word.size()) {
            if (word[pos] == ' ') {
                ++pos;
                continue;
            }
            // find gives npos for the last byte of a word, which min turns into the word's end. In
            // "09 00" the tokens are [0, 2) and [3, 5).
            const std::size_t end = std::min(word.find(' ', pos), word.size());
            const std::string_view token(word.data() + pos, end - pos);
            // The size is tested before indexing, since a one-digit token has no token[1]. It also
            // refuses "0900", so bytes within a word must be separated by spaces.
            const int hi = token.size() == 2 ? HexDigit(token[0]) : -1;
            const int lo = token.size() == 2 ? HexDigit(token[1]) : -1;
            if (hi < 0 || lo < 0) {
                error = "bad hex byte '" + std::string(token) + "'";
                return std::nullopt;
            }
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            pos = end;
        }
    }
    // No words, or words of spaces only, give an empty vector rather than nullopt.
    return bytes;
}

std::string Describe(const GameMessage& message) {
    std::string out(InfoOf(message.call).method);
    out += " netId=" + std::to_string(message.netId);
    std::visit(
        [&](const auto& call) {
            ForEachField(call, [&](const FieldInfo& info, const auto& v, std::size_t) {
                out += ' ';
                out += info.name;
                out += '=';
                AppendValue(out, v);
            });
        },
        message.call);
    return out;
}

std::optional<GameMessage> ParseMessage(std::string_view method, std::span<const std::string> words,
                                        std::string& error) {
    auto call = CallNamed(method);
    if (!call) {
        error = "unknown message " + std::string(method);
        return std::nullopt;
    }
    // CallNamed has already selected the variant's alternative, so the visits below see the right
    // field types and overwrite the default arguments in place.
    GameMessage message{0, std::move(*call)};
    // One word for the network id plus one per field: CmdPlayerTouched has 3 fields, so 4 words.
    // This must be checked before words[0] and words[1 + i] are read, as nothing later tests the
    // bounds.
    const std::size_t wanted =
        1 + std::visit([](const auto& c) { return std::size(c.kFields); }, message.call);
    if (words.size() != wanted) {
        const std::size_t arguments = wanted - 1;
        error = std::string(method) + " takes a network id and " + std::to_string(arguments) +
                (arguments == 1 ? " argument" : " arguments");
        return std::nullopt;
    }
    if (!platform::ParseDecimal(words[0], message.netId)) {
        error = "bad network id '" + words[0] + "'";
        return std::nullopt;
    }
    bool ok = true;
    std::visit(
        [&](auto& c) {
            ForEachField(c, [&](const FieldInfo& info, auto& v, std::size_t i) {
                // Once a field has failed, `ok` skips the rest, so `error` names the first bad
                // argument. Earlier fields are already written by then, but the message is
                // dropped.
                if (ok && !ParseValue(words[1 + i], v)) {
                    error = "bad " + std::string(info.name) + " '" + words[1 + i] + "'";
                    ok = false;
                }
            });
        },
        message.call);
    if (!ok) return std::nullopt;
    return message;
}

}  // namespace skyrace::net
