/*
 * Builds and parses whole frames: a 16-bit length, a 16-bit kind, a packed call id, a packed net
 * id, then the arguments. Tables made at compile time from the alternatives of WireCall link each
 * call's id, kind and target to its decoder. Encoding writes the arguments first and wraps them in
 * a frame; decoding checks the header, finds the table row and demands that the decoder use up the
 * bytes exactly. Decoding does not check field ranges, so a caller that needs them must pass the
 * decoded call to Validate.
 */
#include "net/wire_messages.hpp"

namespace skyrace::net {

namespace {

constexpr std::size_t kCalls = std::variant_size_v<WireCall>;
// The length and kind fields, two bytes each. The length field counts what follows these four
// bytes, so the packed ids are included.
constexpr std::size_t kHeaderBytes = 4;

using CallDecoder = WireCall (*)(WireReader&);

template <std::size_t I>
WireCall DecodeArguments(WireReader& r) {
    // After a failed read the remaining fields get zero values; Decode drops such a call when
    // Finish reports the error.
    std::variant_alternative_t<I, WireCall> call{};
    ReadFields(r, call);
    return call;
}

template <std::size_t... I>
constexpr std::array<CallInfo, kCalls> MakeInfos(std::index_sequence<I...>) {
    return {std::variant_alternative_t<I, WireCall>::kCall...};
}
template <std::size_t... I>
constexpr std::array<CallDecoder, kCalls> MakeDecoders(std::index_sequence<I...>) {
    return {&DecodeArguments<I>...};
}

// Both tables follow the order of the variant's alternatives, so one index serves the variant, its
// CallInfo and its decoder. InfoOf depends on this.
constexpr auto kInfos = MakeInfos(std::make_index_sequence<kCalls>{});
constexpr auto kDecoders = MakeDecoders(std::make_index_sequence<kCalls>{});

// A receiver finds a handler by (class, id); two calls of one class sharing an id would make
// one of them unreachable.
constexpr bool IdsUniquePerClass() {
    for (std::size_t i = 0; i < kCalls; ++i) {
        for (std::size_t j = i + 1; j < kCalls; ++j) {
            if (kInfos[i].target == kInfos[j].target && kInfos[i].id == kInfos[j].id) return false;
        }
    }
    return true;
}
static_assert(IdsUniquePerClass());

// The frame says each id takes 5 bytes, i.e. is at least 2^24.
constexpr bool IdsTakeFiveBytes() {
    for (const auto& info : kInfos) {
        // 2^24 - 1 is the last value that WritePacked fits into four bytes, a lead byte and three
        // more.
        if (info.id < (1u << 24)) return false;
    }
    return true;
}
static_assert(IdsTakeFiveBytes());

/// Header and arguments; `accepts(info)` says whether a call may be the target's.
template <class Accepts>
Result<GameMessage> Decode(std::span<const std::uint8_t> bytes, Accepts&& accepts,
                           std::string_view targetName) {
    auto header = ReadFrameHeader(bytes);
    if (!header.ok()) return header.error();
    const FrameHeader& h = header.value();
    GameMessage message;
    message.netId = h.netId;
    WireReader r(h.arguments);
    for (std::size_t i = 0; i < kCalls; ++i) {
        const CallInfo& info = kInfos[i];
        // Ids are unique only within a class. When every target is accepted, calls of two classes
        // with the same id and kind resolve to the one that comes first in the variant.
        if (info.id != h.callId || info.kind != h.kind || !accepts(info)) continue;
        message.call = kDecoders[i](r);
        // Catches both arguments that end too early and bytes left over after the last one.
        if (auto failure = r.Finish()) return *failure;
        return message;
    }
    // A known id also ends here when the frame's kind or the target class does not match.
    return WireError{WireErrorKind::UnknownId, targetName, static_cast<double>(h.callId)};
}

}  // namespace

std::span<const CallInfo> AllCalls() {
    return kInfos;
}

const CallInfo& InfoOf(const WireCall& call) {
    return kInfos[call.index()];
}

std::optional<WireCall> CallNamed(std::string_view method) {
    // Each match overwrites the last, so the later alternative would win if two shared a method
    // name. The result carries value-initialised arguments, and an unknown name leaves it empty.
    std::optional<WireCall> found;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((kInfos[I].method == method ? (void)(found = std::variant_alternative_t<I, WireCall>{})
                                     : (void)0),
         ...);
    }
    (std::make_index_sequence<kCalls>{});
    return found;
}

Result<std::vector<std::uint8_t>> EncodeMessage(const GameMessage& message) {
    const CallInfo& info = InfoOf(message.call);
    WireWriter w;
    std::visit([&](const auto& call) { WriteFields(w, call); }, message.call);
    auto arguments = std::move(w).Take();
    // A string over the limit stops here, before a frame is built around incomplete arguments.
    if (!arguments.ok()) return arguments.error();
    return EncodeFrame(info.kind, info.id, message.netId, arguments.value());
}

std::vector<std::uint8_t> EncodeFrame(MessageKind kind, std::uint32_t callId, std::uint32_t netId,
                                      std::span<const std::uint8_t> arguments) {
    WireWriter w;
    w.WriteUInt16(0);  // length, filled in below
    w.WriteUInt16(static_cast<std::uint16_t>(kind));
    w.WritePacked(callId);
    w.WritePacked(netId);
    auto& bytes = w.bytes();
    bytes.insert(bytes.end(), arguments.begin(), arguments.end());
    // The longest message (a string of kStringLimit - 1 bytes and a float) stays far below the
    // 16-bit length field's limit.
    const auto length = static_cast<std::uint16_t>(bytes.size() - kHeaderBytes);
    // Low byte first, as ReadUInt16 expects: a length of 300 (0x012C) is stored as 2C 01.
    bytes[0] = static_cast<std::uint8_t>(length);
    bytes[1] = static_cast<std::uint8_t>(length >> 8);
    // The name is a reference to the writer's buffer, so without the move the return would copy
    // it.
    return std::move(bytes);
}

Result<FrameHeader> ReadFrameHeader(std::span<const std::uint8_t> frame) {
    WireReader r(frame);
    const std::uint16_t length = r.ReadUInt16();
    const std::uint16_t kind = r.ReadUInt16();
    // Must come before the length check: for a frame shorter than four bytes the unsigned
    // subtraction there would wrap around.
    if (!r.ok()) return *r.error();
    if (length != frame.size() - kHeaderBytes) {
        return WireError{WireErrorKind::LengthMismatch, "", static_cast<double>(length),
                         static_cast<double>(frame.size() - kHeaderBytes)};
    }
    if (kind != static_cast<std::uint16_t>(MessageKind::Command) &&
        kind != static_cast<std::uint16_t>(MessageKind::RemoteCall)) {
        return WireError{WireErrorKind::UnknownKind, "", static_cast<double>(kind)};
    }
    FrameHeader h;
    h.kind = static_cast<MessageKind>(kind);
    h.callId = r.ReadPacked();
    h.netId = r.ReadPacked();
    if (!r.ok()) return *r.error();
    // This is a view into the caller's frame, not a copy, and it may be empty for a call without
    // arguments.
    h.arguments = r.rest();
    return h;
}

Result<GameMessage> DecodeMessage(std::span<const std::uint8_t> bytes, TargetClass target) {
    return Decode(
        bytes, [target](const CallInfo& info) { return info.target == target; }, ClassName(target));
}

Result<GameMessage> DecodeMessageAnyTarget(std::span<const std::uint8_t> bytes) {
    // Named after the frame's kind once the kind is known; the header decides which.
    const bool command = bytes.size() >= kHeaderBytes &&
                         bytes[2] == static_cast<std::uint8_t>(MessageKind::Command) &&
                         bytes[3] == 0;
    // The chosen word appears only in an UnknownId error; a frame too short to have a kind fails
    // in ReadFrameHeader first.
    return Decode(
        bytes, [](const CallInfo&) { return true; }, command ? "commands" : "remote calls");
}

std::optional<WireError> Validate(const WireCall& call) {
    return std::visit(
        [](const auto& c) -> std::optional<WireError> {
            // Numeric ranges come first, and CheckText runs only for call types that have it, so
            // at most one failure is reported.
            if (auto failure = CheckFieldRanges(c)) return failure;
            if constexpr (requires { c.CheckText(); }) return c.CheckText();
            return std::nullopt;
        },
        call);
}

std::optional<WireError> CheckDigestHex(std::string_view field, std::string_view text) {
    const bool ok = text.size() == kDigestHexDigits &&
                    text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    if (ok) return std::nullopt;
    // The error carries the required number of digits, which Describe prints, not the length of
    // the refused text.
    return WireError{WireErrorKind::BadDigits, field, static_cast<double>(kDigestHexDigits)};
}

CmdTurnDigest CmdTurnDigest::Of(std::int32_t turn, const core::MatchState& state) {
    CmdTurnDigest d;
    d.turn = turn;
    const std::uint64_t hash = state.Hash();
    // Record fields are read and written as 32-bit integers, so the hash travels in halves:
    // 0x1122334455667788 splits into 0x11223344 and 0x55667788. The casts keep the bits, so a half
    // may look negative.
    d.hashHigh = static_cast<std::int32_t>(static_cast<std::uint32_t>(hash >> 32));
    d.hashLow = static_cast<std::int32_t>(static_cast<std::uint32_t>(hash));
    for (int c = 0; c < core::kColors; ++c) {
        // Cells are grouped by color, so an index divided by kPiecesPerColor gives the color and
        // the remainder gives the piece.
        for (int k = 0; k < core::kPiecesPerColor; ++k)
            d.cells[static_cast<std::size_t>(c * core::kPiecesPerColor + k)] = state.Cell(c, k);
    }
    return d;
}

// Returns an index in that same layout. Only the cells are compared, so -1 does not mean that the
// turns or hashes agree.
int FirstDifferentPiece(const CmdTurnDigest& a, const CmdTurnDigest& b) {
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (a.cells[i] != b.cells[i]) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace skyrace::net
