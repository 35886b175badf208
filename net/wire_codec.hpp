#pragma once
// Value encodings of the local-network wire (all multi-byte values little-endian): packed unsigned
// 32-bit, signed values through the packed form, bool, byte, 16-bit, float and string, with a
// reader and a writer. The reader works on a byte span, never reads past its end and never
// throws; every failure is a WireError that says what was wrong. Records (message arguments,
// synchronised variables) describe their fields once, and the generic helpers at the end read,
// write and range-check them in that order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace skyrace::net {

/// Strings of this many bytes or more are never sent, and a reader refuses such a count.
inline constexpr std::size_t kStringLimit = 32768;

/// The allowed values of a numeric field, both ends included.
struct FieldRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const FieldRange&, const FieldRange&) = default;
};

enum class WireErrorKind : std::uint8_t {
    Truncated,       // the bytes end inside a value, a header or a sequence
    LengthMismatch,  // a frame's length field disagrees with its size
    UnknownKind,     // a frame kind that is neither command nor remote call
    UnknownId,       // no call with this id on the target class
    StringTooLong,   // a string count (or payload) at or above its limit
    TrailingBytes,   // bytes left after the last value of a frame or block
    OutOfRange,      // a decoded value outside its field's range
    BadText,         // text that is not valid UTF-8 / UTF-16 where it must be
    BadSequence,     // the rule-set sequence did not hold exactly its 12 + 12 values
    BadDigits,       // a text that must be exactly `value` lowercase hex digits is not
};

/// A decoding, validation or encoding failure. `field` names the argument, variable, class or
/// text concerned and always points to static storage, so errors are cheap to make and copy.
struct WireError {
    constexpr WireError() = default;
    constexpr explicit WireError(WireErrorKind kind, std::string_view field = {}, double value = 0,
                                 double actual = 0, FieldRange range = {})
        : kind(kind), field(field), value(value), actual(actual), range(range) {}

    WireErrorKind kind = WireErrorKind::Truncated;
    std::string_view field;
    double value = 0;   // the offending value, count, id or length field
    double actual = 0;  // LengthMismatch: the real number of bytes; BadSequence: flags received
    FieldRange range;   // OutOfRange: what the field allows

    /// One line without the leading "error ", e.g. "playerColor=7 out of range 0..3".
    [[nodiscard]] std::string Describe() const;
    friend bool operator==(const WireError&, const WireError&) = default;
};

/// The value of a decode or encode step, or why there is none.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(WireError error) : state_(error) {}     // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
    [[nodiscard]] T& value() & { return std::get<0>(state_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
    [[nodiscard]] const WireError& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, WireError> state_;
};

/// Reads values from a byte span. The first failure sticks: later reads return zero values and
/// leave the error as it is, so a record can be read field by field and checked once at the end.
class WireReader {
  public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t ReadPacked();
    /// A 32-bit two's-complement pattern sent as a packed unsigned value.
    std::int32_t ReadSigned() { return static_cast<std::int32_t>(ReadPacked()); }
    /// Only the byte 1 reads as true.
    bool ReadBool() { return ReadByte() == 1; }
    std::uint8_t ReadByte();
    std::uint16_t ReadUInt16();
    float ReadFloat();
    /// Refuses a count of kStringLimit or more before looking for the bytes, and bytes that are
    /// not strict UTF-8 (BadText), so no receiver ever holds a string it could not show.
    std::string ReadString();

    void Read(std::int32_t& v) { v = ReadSigned(); }
    void Read(bool& v) { v = ReadBool(); }
    void Read(float& v) { v = ReadFloat(); }
    void Read(std::string& v) { v = ReadString(); }

    /// Records a failure found above the value level (the first one wins).
    void Fail(const WireError& error);

    [[nodiscard]] bool ok() const { return !error_.has_value(); }
    [[nodiscard]] const std::optional<WireError>& error() const { return error_; }
    [[nodiscard]] std::size_t remaining() const { return bytes_.size() - pos_; }
    /// The bytes not read yet.
    [[nodiscard]] std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }
    /// Ends a frame or block: the sticky error, else TrailingBytes when bytes are left.
    [[nodiscard]] std::optional<WireError> Finish() const;

  private:
    /// True when `n` more bytes are there; otherwise records Truncated.
    bool Need(std::size_t n);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::optional<WireError> error_;
};

/// Appends values to a byte buffer. A string of kStringLimit bytes or more is refused: nothing of
/// it is written and the writer keeps the error, so the caller drops the whole message.
class WireWriter {
  public:
    void WritePacked(std::uint32_t v);
    void WriteSigned(std::int32_t v) { WritePacked(static_cast<std::uint32_t>(v)); }
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(std::uint8_t v) { bytes_.push_back(v); }
    void WriteUInt16(std::uint16_t v);
    void WriteFloat(float v);
    void WriteString(std::string_view s);

    void Write(std::int32_t v) { WriteSigned(v); }
    void Write(bool v) { WriteBool(v); }
    void Write(float v) { WriteFloat(v); }
    void Write(const std::string& v) { WriteString(v); }

    [[nodiscard]] bool ok() const { return !error_.has_value(); }
    [[nodiscard]] const std::optional<WireError>& error() const { return error_; }
    [[nodiscard]] std::vector<std::uint8_t>& bytes() { return bytes_; }
    /// The bytes written, or the first refusal.
    [[nodiscard]] Result<std::vector<std::uint8_t>> Take() &&;

  private:
    std::vector<std::uint8_t> bytes_;
    std::optional<WireError> error_;
};

// ---- Records ------------------------------------------------------------------------------
// A record is a struct with `static constexpr std::array<FieldInfo, N> kFields` (names in wire
// order, with the range of each numeric field that has one) and `template <class Self> static
// constexpr auto Tie(Self& s)` returning references to the same fields in the same order.

struct FieldInfo {
    std::string_view name;
    std::optional<FieldRange> range = std::nullopt;
};

/// Calls `f(const FieldInfo&, field&, index)` for every field of `record` in wire order.
template <class Record, class F>
constexpr void ForEachField(Record& record, F&& f) {
    using Plain = std::remove_const_t<Record>;
    auto fields = Plain::Tie(record);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(Plain::kFields[I], std::get<I>(fields), I), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<decltype(fields)>>{});
}

template <class Record>
void WriteFields(WireWriter& w, const Record& record) {
    ForEachField(record, [&](const FieldInfo&, const auto& v, std::size_t) { w.Write(v); });
}

template <class Record>
void ReadFields(WireReader& r, Record& record) {
    ForEachField(record, [&](const FieldInfo&, auto& v, std::size_t) { r.Read(v); });
}

/// Only the fields whose bit (1 << wire index) is set in `mask`, in wire order.
template <class Record>
void WriteMaskedFields(WireWriter& w, const Record& record, std::uint32_t mask) {
    ForEachField(record, [&](const FieldInfo&, const auto& v, std::size_t i) {
        if (mask & (1u << i)) w.Write(v);
    });
}

template <class Record>
void ReadMaskedFields(WireReader& r, Record& record, std::uint32_t mask) {
    ForEachField(record, [&](const FieldInfo&, auto& v, std::size_t i) {
        if (mask & (1u << i)) r.Read(v);
    });
}

/// OutOfRange for the first field outside its range (NaN is outside every range).
template <class Record>
[[nodiscard]] std::optional<WireError> CheckFieldRanges(const Record& record,
                                                        std::uint32_t mask = ~0u) {
    std::optional<WireError> failure;
    ForEachField(record, [&](const FieldInfo& info, const auto& v, std::size_t i) {
        using T = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_arithmetic_v<T>) {
            if (failure || !info.range || !(mask & (1u << i))) return;
            const auto d = static_cast<double>(v);
            if (!(d >= info.range->min && d <= info.range->max)) {
                failure = WireError{WireErrorKind::OutOfRange, info.name, d, 0, *info.range};
            }
        }
    });
    return failure;
}

}  // namespace skyrace::net
