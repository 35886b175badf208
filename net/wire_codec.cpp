/*
 * Reads and writes single wire values and words the errors that come out of it. On the reading
 * side one check, Need, guards the byte access: it refuses once an error is held or too few bytes
 * are left, and the position moves only after it passes. The writer keeps appending after a
 * refused string, and Take then returns the error in place of the bytes. The packed form written
 * here and the one read back must change together.
 */
#include "net/wire_codec.hpp"

#include <bit>
#include <charconv>
#include <cmath>

#include "net/unicode.hpp"

namespace skyrace::net {

namespace {

// Shortest text that reads back as the same double; integers print without a fraction.
std::string Number(double v) {
    // The shortest form of a double takes at most 24 characters, such as -1.7976931348623157e+308,
    // so the result code needs no check.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string Hex32(double v) {
    char buf[16];
    // A double holds every 32-bit id exactly, so the cast back loses nothing.
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(v), 16);
    std::string digits(buf, res.ptr);
    for (char& c : digits) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    // A 32-bit value has at most eight digits, so the subtraction cannot wrap; 1A2B becomes
    // 0x00001A2B.
    return "0x" + std::string(8 - digits.size(), '0') + digits;
}

}  // namespace

std::string WireError::Describe() const {
    const std::string name(field);
    switch (kind) {
        case WireErrorKind::Truncated:
            return "truncated";
        case WireErrorKind::LengthMismatch:
            return "length field " + Number(value) + " disagrees with " + Number(actual) +
                   " bytes after the header";
        case WireErrorKind::UnknownKind:
            return "unknown message kind " + Number(value);
        case WireErrorKind::UnknownId:
            return "unknown id " + Hex32(value) + " for " + name;
        case WireErrorKind::StringTooLong:
            // ReadString and WriteString do not know which field they serve and leave the name
            // empty, hence the separate wording.
            if (name.empty()) return "string count " + Number(value) + " too large";
            return name + " of " + Number(value) + " characters too long";
        case WireErrorKind::TrailingBytes:
            return Number(value) + (value == 1 ? " trailing byte" : " trailing bytes");
        case WireErrorKind::OutOfRange:
            return name + "=" + Number(value) + " out of range " + Number(range.min) + ".." +
                   Number(range.max);
        case WireErrorKind::BadText:
            if (name.empty()) return "string is not valid UTF-8";
            return name + " is not valid text";
        case WireErrorKind::BadSequence:
            return "rule set holds " + Number(value) + " integers and " + Number(actual) +
                   " flags instead of 12 and 12";
        case WireErrorKind::BadDigits:
            return name + " must be " + Number(value) + " lowercase hex digits";
    }
    return "unknown error";
}

bool WireReader::Need(std::size_t n) {
    if (error_) return false;
    // Comparing with what is left, rather than adding n to the position, leaves no sum that could
    // overflow.
    if (remaining() < n) {
        error_ = WireError{WireErrorKind::Truncated};
        return false;
    }
    return true;
}

void WireReader::Fail(const WireError& error) {
    if (!error_) error_ = error;
}

std::uint8_t WireReader::ReadByte() {
    if (!Need(1)) return 0;
    return bytes_[pos_++];
}

std::uint16_t WireReader::ReadUInt16() {
    if (!Need(2)) return 0;
    const auto v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t WireReader::ReadPacked() {
    if (!Need(1)) return 0;
    // The lead byte is only looked at here; the position moves once the whole value is known to be
    // there.
    const std::uint32_t b0 = bytes_[pos_];
    if (b0 <= 240) {
        pos_ += 1;
        return b0;
    }
    if (b0 <= 248) {
        if (!Need(2)) return 0;
        // Leads 241 to 248 cover 241..2287: the bytes 248, 255 give 7 * 256 + 255 + 240 = 2287.
        const std::uint32_t v = (b0 - 241) * 256 + bytes_[pos_ + 1] + 240;
        pos_ += 2;
        return v;
    }
    if (b0 == 249) {
        if (!Need(3)) return 0;
        // Covers 2288..67823 with the high byte first, unlike the longer forms below, which put
        // the low byte first.
        const std::uint32_t v = 2288 + bytes_[pos_ + 1] * 256u + bytes_[pos_ + 2];
        pos_ += 3;
        return v;
    }
    const std::size_t n = b0 == 250 ? 3 : 4;
    if (!Need(1 + n)) return 0;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v |= static_cast<std::uint32_t>(bytes_[pos_ + 1 + i]) << (8 * i);
    pos_ += 1 + n;
    return v;
}

float WireReader::ReadFloat() {
    if (!Need(4)) return 0;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return std::bit_cast<float>(bits);
}

std::string WireReader::ReadString() {
    const std::uint16_t count = ReadUInt16();
    if (!ok()) return {};
    if (count >= kStringLimit) {
        // Assigning directly cannot hide an earlier error, since ok() was checked above.
        error_ = WireError{WireErrorKind::StringTooLong, "", static_cast<double>(count)};
        return {};
    }
    if (!Need(count)) return {};
    const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), count);
    if (!IsUtf8(s)) {
        error_ = WireError{WireErrorKind::BadText};
        return {};
    }
    pos_ += count;
    return std::string(s);
}

std::optional<WireError> WireReader::Finish() const {
    if (error_) return error_;
    if (remaining() != 0) {
        return WireError{WireErrorKind::TrailingBytes, "", static_cast<double>(remaining())};
    }
    return std::nullopt;
}

// Picks the shortest form by range. For example 67824 (0x108F0) is the first value past the 249
// form and goes out as 250, F0, 08, 01. A negative signed value arrives here as a large unsigned
// one, so -1 takes five bytes: 251 and four times FF.
void WireWriter::WritePacked(std::uint32_t v) {
    if (v <= 240) {
        WriteByte(static_cast<std::uint8_t>(v));
    } else if (v <= 2287) {
        WriteByte(static_cast<std::uint8_t>(241 + (v - 240) / 256));
        WriteByte(static_cast<std::uint8_t>((v - 240) % 256));
    } else if (v <= 2288 + 65535) {
        WriteByte(249);
        WriteByte(static_cast<std::uint8_t>((v - 2288) / 256));
        WriteByte(static_cast<std::uint8_t>((v - 2288) % 256));
    } else {
        const int n = v <= 16777215 ? 3 : 4;
        WriteByte(n == 3 ? 250 : 251);
        for (int i = 0; i < n; ++i)
            WriteByte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void WireWriter::WriteUInt16(std::uint16_t v) {
    WriteByte(static_cast<std::uint8_t>(v));
    WriteByte(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::WriteFloat(float v) {
    // The bit pattern is sent unchanged, so NaN and negative zero keep their form; 1.0f goes out
    // as 00 00 80 3F.
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        WriteByte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void WireWriter::WriteString(std::string_view s) {
    if (s.size() >= kStringLimit) {
        if (!error_)
            error_ = WireError{WireErrorKind::StringTooLong, "", static_cast<double>(s.size())};
        return;
    }
    // The limit checked above is below 65536, so the count fits 16 bits. It counts bytes, not
    // characters.
    WriteUInt16(static_cast<std::uint16_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

Result<std::vector<std::uint8_t>> WireWriter::Take() && {
    if (error_) return *error_;
    return std::move(bytes_);
}

}  // namespace skyrace::net
