#pragma once
// The game messages of a network match: the eight commands (a device to the host, through its
// own player object) and the eleven remote calls (the host to every device's NetPlayerManager),
// then the checks between devices (a turn digest, a desync report, the dice commitment and its
// reveal), each one message frame:
//
//   offset 0  2 bytes  length: the bytes after the first four
//   offset 2  2 bytes  kind: 5 command, 2 remote call
//   offset 4  packed   call id (every id here is >= 2^24, so it takes 5 bytes)
//   offset 9  packed   network id of the target object
//   then               the arguments in the order of the call's fields
//
// A call's id is a hash of "Class:Cmd:Method" / "Class:Rpc:Method", computed at compile time.
// Receiving is two steps: DecodeMessage turns bytes into values (or a WireError) and Validate
// checks the values against their fields' ranges, so a receiver can drop and log a bad call
// from a peer without guessing which step refused it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "core/match_state.hpp"
#include "core/types.hpp"
#include "net/unicode.hpp"
#include "net/wire_codec.hpp"

namespace skyrace::net {

enum class MessageKind : std::uint16_t { RemoteCall = 2, Command = 5 };

/// The replicated classes that receive calls.
enum class TargetClass : std::uint8_t { NetPlayerData, GameRoomData, NetPlayerManager };

[[nodiscard]] constexpr std::string_view ClassName(TargetClass c) {
    switch (c) {
        case TargetClass::NetPlayerData:
            return "NetPlayerData";
        case TargetClass::GameRoomData:
            return "GameRoomData";
        case TargetClass::NetPlayerManager:
            return "NetPlayerManager";
    }
    return "";
}

/// One step of the id hash per UTF-16 code unit: h * 31 + unit, kept to 32 bits. Continues from
/// `h` so pieces of a text hash like the whole; nullopt when `utf8` is not valid UTF-8.
[[nodiscard]] constexpr std::optional<std::uint32_t> HashText(std::string_view utf8,
                                                              std::uint32_t h = 0) {
    const bool valid = ForEachUtf16Unit(utf8, [&](char16_t unit) { h = h * 31u + unit; });
    if (!valid) return std::nullopt;
    return h;
}

/// The id of "Class:Cmd:Method" (commands) or "Class:Rpc:Method" (remote calls).
[[nodiscard]] constexpr std::uint32_t CallId(TargetClass target, MessageKind kind,
                                             std::string_view method) {
    std::uint32_t h = HashText(ClassName(target)).value_or(0);
    h = HashText(kind == MessageKind::Command ? ":Cmd:" : ":Rpc:", h).value_or(0);
    return HashText(method, h).value_or(0);
}

/// What a receiver needs to find a call's handler: the class, the kind, the name and the id.
struct CallInfo {
    TargetClass target;
    MessageKind kind;
    std::string_view method;
    std::uint32_t id;
};

[[nodiscard]] constexpr CallInfo CommandOf(TargetClass target, std::string_view method) {
    return {target, MessageKind::Command, method, CallId(target, MessageKind::Command, method)};
}
[[nodiscard]] constexpr CallInfo RemoteCallOf(std::string_view method) {
    return {TargetClass::NetPlayerManager, MessageKind::RemoteCall, method,
            CallId(TargetClass::NetPlayerManager, MessageKind::RemoteCall, method)};
}

// Ranges of the arguments a receiver may act on.
inline constexpr FieldRange kColorRange{0, core::kColors - 1};
inline constexpr FieldRange kCellRange{core::kNoCell, core::kBoardCells - 1};
inline constexpr FieldRange kHowManyRange{1, core::kPiecesPerColor};
inline constexpr FieldRange kDiceRange{1, 6};
/// Seconds a message stays on screen; 0 keeps it until it is replaced. The upper end keeps the
/// value far inside the clock's integer microseconds; NaN and infinities are refused.
inline constexpr FieldRange kDisplayTimeRange{0, 86400};
/// Turns begun in a match, counted from 0.
inline constexpr FieldRange kTurnRange{0, 2147483647};
/// A device's seat in the match, in arrival order.
inline constexpr FieldRange kSeatRange{0, core::kColors - 1};
/// A piece as 4 x colour + piece number; -1: no piece (only the hashes differ).
inline constexpr FieldRange kPieceRange{-1, core::kColors* core::kPiecesPerColor - 1};
/// A remembered dice number (0: none yet) and the dice source's ring slot.
inline constexpr FieldRange kRememberedDiceRange{0, 6};
inline constexpr FieldRange kRingSlotRange{0, 1};
/// Hex digits of a SHA-256 digest or a dice seed.
inline constexpr std::size_t kDigestHexDigits = 64;

// ---- Argument records, shared by a command and the remote call that relays it -------------

struct NoArguments {
    static constexpr std::array<FieldInfo, 0> kFields{};
    template <class Self>
    static constexpr auto Tie(Self&) {
        return std::tuple<>();
    }
    bool operator==(const NoArguments&) const = default;
};

/// A touch on a piece: its colour, the cell it stands on (-1: the computer found no move) and
/// whether a person touched it.
struct TouchArguments {
    std::int32_t playerColor = 0;
    std::int32_t touchedNumber = 0;
    bool isManualAction = false;

    static constexpr std::array<FieldInfo, 3> kFields{{
        {"playerColor", kColorRange},
        {"touchedNumber", kCellRange},
        {"isManualAction"},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.playerColor, s.touchedNumber, s.isManualAction);
    }
    bool operator==(const TouchArguments&) const = default;
};

/// How many pieces of the picked stack move.
struct HowManyArguments {
    std::int32_t playerColor = 0;
    std::int32_t numberOfChess = 1;

    static constexpr std::array<FieldInfo, 2> kFields{{
        {"playerColor", kColorRange},
        {"numberOfChess", kHowManyRange},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.playerColor, s.numberOfChess);
    }
    bool operator==(const HowManyArguments&) const = default;
};

// ---- Commands -------------------------------------------------------------------------------

struct CmdAllClientReady : NoArguments {
    static constexpr CallInfo kCall = CommandOf(TargetClass::NetPlayerData, "CmdAllClientReady");
};

struct CmdPlayerColor {
    static constexpr CallInfo kCall = CommandOf(TargetClass::NetPlayerData, "CmdPlayerColor");
    std::int32_t myColor = 0;
    static constexpr std::array<FieldInfo, 1> kFields{{{"myColor", kColorRange}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.myColor);
    }
    bool operator==(const CmdPlayerColor&) const = default;
};

struct CmdReadyForNextAction : NoArguments {
    static constexpr CallInfo kCall =
        CommandOf(TargetClass::NetPlayerData, "CmdReadyForNextAction");
};

struct CmdStopRollingDice : NoArguments {
    static constexpr CallInfo kCall = CommandOf(TargetClass::NetPlayerData, "CmdStopRollingDice");
};

struct CmdPlayerTouched : TouchArguments {
    static constexpr CallInfo kCall = CommandOf(TargetClass::NetPlayerData, "CmdPlayerTouched");
};

struct CmdPlayerSelectHowManyChess : HowManyArguments {
    static constexpr CallInfo kCall =
        CommandOf(TargetClass::NetPlayerData, "CmdPlayerSelectHowManyChess");
};

struct CmdPlayerConfirmMovement : NoArguments {
    static constexpr CallInfo kCall =
        CommandOf(TargetClass::NetPlayerData, "CmdPlayerConfirmMovement");
};

struct CmdUpdatePlayerName {
    static constexpr CallInfo kCall = CommandOf(TargetClass::GameRoomData, "CmdUpdatePlayerName");
    std::string nameOfPlayer;
    static constexpr std::array<FieldInfo, 1> kFields{{{"nameOfPlayer"}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.nameOfPlayer);
    }
    bool operator==(const CmdUpdatePlayerName&) const = default;
};

// ---- Remote calls (target: the match scene's NetPlayerManager) ------------------------------

struct RpcShowMessage {
    static constexpr CallInfo kCall = RemoteCallOf("RpcShowMessage");
    std::string text;  // a localisation key
    float displaytime = 0;
    static constexpr std::array<FieldInfo, 2> kFields{{
        {"text"},
        {"displaytime", kDisplayTimeRange},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.text, s.displaytime);
    }
    bool operator==(const RpcShowMessage&) const = default;
};

struct RpcReceiveIntParameter {
    static constexpr CallInfo kCall = RemoteCallOf("RpcReceiveIntParameter");
    std::int32_t data = 0;  // checked when the whole rule set is applied
    static constexpr std::array<FieldInfo, 1> kFields{{{"data"}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.data);
    }
    bool operator==(const RpcReceiveIntParameter&) const = default;
};

struct RpcReceiveBoolParameter {
    static constexpr CallInfo kCall = RemoteCallOf("RpcReceiveBoolParameter");
    bool data = false;
    static constexpr std::array<FieldInfo, 1> kFields{{{"data"}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.data);
    }
    bool operator==(const RpcReceiveBoolParameter&) const = default;
};

struct RpcUpdateReceivedParameter : NoArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcUpdateReceivedParameter");
};

struct RpcSetupLocalPlayerColor : NoArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcSetupLocalPlayerColor");
};

struct RpcUpdateDiceNumber {
    static constexpr CallInfo kCall = RemoteCallOf("RpcUpdateDiceNumber");
    std::int32_t number = 1;
    static constexpr std::array<FieldInfo, 1> kFields{{{"number", kDiceRange}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.number);
    }
    bool operator==(const RpcUpdateDiceNumber&) const = default;
};

struct RpcReadyForNextAction : NoArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcReadyForNextAction");
};

struct RpcStopRollingDice : NoArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcStopRollingDice");
};

struct RpcPlayerTouched : TouchArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcPlayerTouched");
};

struct RpcPlayerSelectHowManyChess : HowManyArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcPlayerSelectHowManyChess");
};

struct RpcPlayerConfirmMovement : NoArguments {
    static constexpr CallInfo kCall = RemoteCallOf("RpcPlayerConfirmMovement");
};

// ---- Checks between devices ----------------------------------------------------------------

/// BadDigits unless `text` is exactly kDigestHexDigits lowercase hex digits.
[[nodiscard]] std::optional<WireError> CheckDigestHex(std::string_view field,
                                                      std::string_view text);

/// A device's state at a turn (just after the turn's roll, and once more when the match is
/// over), to the host: the turn, MatchState::Hash() as its high and low 32 bits (each sent as
/// the signed value of that bit pattern), and every piece's cell (`cell<4 x colour + piece>`,
/// 0 for a colour not in play), so the host can name the first piece that differs.
struct CmdTurnDigest {
    static constexpr CallInfo kCall = CommandOf(TargetClass::NetPlayerData, "CmdTurnDigest");
    std::int32_t turn = 0;
    std::int32_t hashHigh = 0;
    std::int32_t hashLow = 0;
    std::array<std::int32_t, core::kColors * core::kPiecesPerColor> cells{};

    /// The digest of `state` at `turn`.
    [[nodiscard]] static CmdTurnDigest Of(std::int32_t turn, const core::MatchState& state);
    [[nodiscard]] std::uint64_t stateHash() const {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(hashHigh)) << 32 |
               static_cast<std::uint32_t>(hashLow);
    }

    static constexpr std::array<FieldInfo, 19> kFields{{
        {"turn", kTurnRange},   {"hashHigh"},           {"hashLow"},
        {"cell0", kCellRange},  {"cell1", kCellRange},  {"cell2", kCellRange},
        {"cell3", kCellRange},  {"cell4", kCellRange},  {"cell5", kCellRange},
        {"cell6", kCellRange},  {"cell7", kCellRange},  {"cell8", kCellRange},
        {"cell9", kCellRange},  {"cell10", kCellRange}, {"cell11", kCellRange},
        {"cell12", kCellRange}, {"cell13", kCellRange}, {"cell14", kCellRange},
        {"cell15", kCellRange},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        auto& c = s.cells;
        return std::tie(s.turn, s.hashHigh, s.hashLow, c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                        c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
    }
    bool operator==(const CmdTurnDigest&) const = default;
};

/// The first piece (4 x colour + piece) whose cell differs between two digests; -1 when the
/// cells agree (the turn or the hashes may still differ).
[[nodiscard]] int FirstDifferentPiece(const CmdTurnDigest& a, const CmdTurnDigest& b);

/// The host's report that the device in `seat` left the host's state at `turn`;
/// `piece` is the first piece that differs (4 x colour + piece), -1 when only the hash does.
struct RpcDesync {
    static constexpr CallInfo kCall = RemoteCallOf("RpcDesync");
    std::int32_t turn = 0;
    std::int32_t seat = 0;
    std::int32_t piece = -1;
    static constexpr std::array<FieldInfo, 3> kFields{{
        {"turn", kTurnRange},
        {"seat", kSeatRange},
        {"piece", kPieceRange},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.turn, s.seat, s.piece);
    }
    bool operator==(const RpcDesync&) const = default;
};

/// Before the play-order roll: SHA-256 of the host's secret dice seed (64 lowercase hex
/// digits) and the dice source's starting state (its two remembered numbers and ring slot).
struct RpcDiceCommitment {
    static constexpr CallInfo kCall = RemoteCallOf("RpcDiceCommitment");
    std::string commitment;
    std::int32_t oldDice0 = 0;
    std::int32_t oldDice1 = 0;
    std::int32_t oldPointer = 0;
    static constexpr std::array<FieldInfo, 4> kFields{{
        {"commitment"},
        {"oldDice0", kRememberedDiceRange},
        {"oldDice1", kRememberedDiceRange},
        {"oldPointer", kRingSlotRange},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.commitment, s.oldDice0, s.oldDice1, s.oldPointer);
    }
    [[nodiscard]] std::optional<WireError> CheckText() const {
        return CheckDigestHex("commitment", commitment);
    }
    bool operator==(const RpcDiceCommitment&) const = default;
};

/// When the match is over: the secret dice seed (64 lowercase hex digits).
struct RpcDiceReveal {
    static constexpr CallInfo kCall = RemoteCallOf("RpcDiceReveal");
    std::string seed;
    static constexpr std::array<FieldInfo, 1> kFields{{{"seed"}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.seed);
    }
    [[nodiscard]] std::optional<WireError> CheckText() const {
        return CheckDigestHex("seed", seed);
    }
    bool operator==(const RpcDiceReveal&) const = default;
};

/// Every call: the commands, then the remote calls, each group in the order of its table; then
/// the checks between devices.
using WireCall =
    std::variant<CmdAllClientReady, CmdPlayerColor, CmdReadyForNextAction, CmdStopRollingDice,
                 CmdPlayerTouched, CmdPlayerSelectHowManyChess, CmdPlayerConfirmMovement,
                 CmdUpdatePlayerName, RpcShowMessage, RpcReceiveIntParameter,
                 RpcReceiveBoolParameter, RpcUpdateReceivedParameter, RpcSetupLocalPlayerColor,
                 RpcUpdateDiceNumber, RpcReadyForNextAction, RpcStopRollingDice, RpcPlayerTouched,
                 RpcPlayerSelectHowManyChess, RpcPlayerConfirmMovement, CmdTurnDigest, RpcDesync,
                 RpcDiceCommitment, RpcDiceReveal>;

/// The CallInfo of every alternative of WireCall, in the same order.
[[nodiscard]] std::span<const CallInfo> AllCalls();
[[nodiscard]] const CallInfo& InfoOf(const WireCall& call);
/// The call of that method name with default arguments, if there is one.
[[nodiscard]] std::optional<WireCall> CallNamed(std::string_view method);

/// A call and the network id of the object it is for.
struct GameMessage {
    std::uint32_t netId = 0;
    WireCall call;
    friend bool operator==(const GameMessage&, const GameMessage&) = default;
};

/// The frame of a message; refuses only strings of kStringLimit bytes or more.
[[nodiscard]] Result<std::vector<std::uint8_t>> EncodeMessage(const GameMessage& message);

/// The frame of a call by id, with its arguments already encoded (also for calls added beside
/// the tables above).
[[nodiscard]] std::vector<std::uint8_t> EncodeFrame(MessageKind kind, std::uint32_t callId,
                                                    std::uint32_t netId,
                                                    std::span<const std::uint8_t> arguments);

/// A frame's header: Truncated, LengthMismatch or UnknownKind, else the kind, the call id, the
/// target's network id and the argument bytes (not looked at).
struct FrameHeader {
    MessageKind kind = MessageKind::Command;
    std::uint32_t callId = 0;
    std::uint32_t netId = 0;
    std::span<const std::uint8_t> arguments;
};
[[nodiscard]] Result<FrameHeader> ReadFrameHeader(std::span<const std::uint8_t> frame);

/// Bytes to values, for an object of class `target`: Truncated, LengthMismatch, UnknownKind,
/// UnknownId (no call of the frame's kind with that id on `target`), StringTooLong or
/// TrailingBytes. No range is checked here.
[[nodiscard]] Result<GameMessage> DecodeMessage(std::span<const std::uint8_t> bytes,
                                                TargetClass target);
/// The same for a tool that does not know the target: the id is looked up among every class
/// that receives calls of the frame's kind.
[[nodiscard]] Result<GameMessage> DecodeMessageAnyTarget(std::span<const std::uint8_t> bytes);

/// Values in range for their fields (colour 0..3, cell -1..83, how many 1..4, dice 1..6,
/// display time 0..86400 s, turn 0 or more, seat 0..3, piece -1..15, remembered dice 0..6, ring
/// slot 0..1); OutOfRange names the first field that is not. Then BadDigits for a commitment or
/// seed that is not 64 lowercase hex digits.
[[nodiscard]] std::optional<WireError> Validate(const WireCall& call);

}  // namespace skyrace::net
