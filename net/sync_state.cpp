/*
 * Writes and reads the state blocks of the match player and the room player, whose layout follows
 * each record's field table. The host's state objects write a block and forget their change marks
 * once a delta is complete. On the client, bytes pass through a Read function, then Validate, then
 * ApplyDelta; reading and merging do not check the mask or ranges themselves, so that order
 * matters. Room blocks differ by starting with a lobby section.
 */
#include "net/sync_state.hpp"

namespace skyrace::net {

namespace {

template <class Values>
constexpr std::uint32_t AllBits() {
    // Five fields give (1 << 5) - 1 = 31, two give 3. The shift needs a table of fewer than 32
    // fields.
    return (1u << Values::kFields.size()) - 1;
}

// The mask must name variables of the table: a bit beyond it would mean the rest of the block
// was written for a different set of variables and cannot be read.
template <class Values>
std::optional<WireError> CheckMask(std::uint32_t mask) {
    // For the two room variables a mask of 4 fails: 4 & ~3 leaves 4, and the error names the range
    // 0..3.
    if (mask & ~AllBits<Values>()) {
        return WireError{WireErrorKind::OutOfRange, "mask", static_cast<double>(mask), 0,
                         FieldRange{0, static_cast<double>(AllBits<Values>())}};
    }
    return std::nullopt;
}

template <class Values>
void MergeMasked(const Values& from, Values& into, std::uint32_t mask) {
    auto src = Values::Tie(from);
    auto dst = Values::Tie(into);
    // Expands to one test per table position. A mask of 5 (bits 0 and 2) copies the first and
    // third variables and leaves the rest of the target alone. The casts to void give both
    // branches the same type.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((mask & (1u << I) ? (void)(std::get<I>(dst) = std::get<I>(src)) : (void)0), ...);
    }
    (std::make_index_sequence<Values::kFields.size()>{});
}

// The lobby marker is a packed 1 on write; a reader takes any non-zero marker as "seat and
// ready flag follow".
void WriteLobby(WireWriter& w, const LobbySlot& lobby) {
    w.WritePacked(1);
    w.WriteByte(lobby.seat);
    w.WriteBool(lobby.readyToBegin);
}

std::optional<LobbySlot> ReadLobby(WireReader& r) {
    // A zero marker has no seat or flag behind it, so the variables follow directly.
    if (r.ReadPacked() == 0) return std::nullopt;
    LobbySlot lobby;
    lobby.seat = r.ReadByte();
    lobby.readyToBegin = r.ReadBool();
    return lobby;
}

template <class T>
Result<T> Finished(const WireReader& r, T value) {
    // The reads before this are not checked one by one; a failure surfaces here and the value is
    // dropped.
    if (auto failure = r.Finish()) return *failure;
    return value;
}

}  // namespace

// Leaves the change mask alone, so changes still pending also go out in the next delta.
Result<std::vector<std::uint8_t>> NetPlayerDataState::WriteInitial() const {
    WireWriter w;
    WriteFields(w, values());
    return std::move(w).Take();
}

Result<StateBlock> NetPlayerDataState::WriteDelta() {
    WireWriter w;
    // After a new name and ready flag the mask is 2 + 8 = 10, followed by those two variables in
    // that order.
    w.WritePacked(changeMask());
    WriteMaskedFields(w, values(), changeMask());
    auto bytes = std::move(w).Take();
    if (!bytes.ok()) return bytes.error();
    // Has to be read before ClearMask, which would make it false every time. The error return
    // above comes first, so that a failed write keeps its marks for another try.
    const bool changed = changeMask() != 0;
    ClearMask();
    return StateBlock{std::move(bytes).value(), changed};
}

Result<NetPlayerValues> ReadNetPlayerInitial(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    NetPlayerValues values;
    ReadFields(r, values);
    return Finished(r, std::move(values));
}

Result<NetPlayerDelta> ReadNetPlayerDelta(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    NetPlayerDelta delta;
    // The mask is taken as received; Validate has to refuse unknown bits before the delta is
    // merged.
    delta.mask = r.ReadPacked();
    ReadMaskedFields(r, delta.values, delta.mask);
    return Finished(r, std::move(delta));
}

std::optional<WireError> Validate(const NetPlayerValues& values) {
    return CheckFieldRanges(values);
}

std::optional<WireError> Validate(const NetPlayerDelta& delta) {
    // The mask comes first, because the range check below relies on it to pick the variables that
    // were carried.
    if (auto failure = CheckMask<NetPlayerValues>(delta.mask)) return failure;
    return CheckFieldRanges(delta.values, delta.mask);
}

void ApplyDelta(const NetPlayerDelta& delta, NetPlayerValues& values) {
    MergeMasked(delta.values, values, delta.mask);
}

Result<std::vector<std::uint8_t>> GameRoomDataState::WriteInitial() const {
    WireWriter w;
    WriteLobby(w, lobby_);
    WriteFields(w, values());
    return std::move(w).Take();
}

Result<StateBlock> GameRoomDataState::WriteDelta() {
    WireWriter w;
    WriteLobby(w, lobby_);
    // Written even when it is 0, since the reader expects a mask after the lobby section.
    w.WritePacked(changeMask());
    WriteMaskedFields(w, values(), changeMask());
    auto bytes = std::move(w).Take();
    if (!bytes.ok()) return bytes.error();
    ClearMask();
    return StateBlock{std::move(bytes).value(), true};
}

Result<GameRoomBlock> ReadGameRoomInitial(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    GameRoomBlock block;
    block.lobby = ReadLobby(r);
    ReadFields(r, block.values);
    // An initial block carries no mask, so a full one (3) is filled in; Validate then covers both
    // variables.
    block.mask = AllBits<GameRoomValues>();
    return Finished(r, std::move(block));
}

Result<GameRoomBlock> ReadGameRoomDelta(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    GameRoomBlock block;
    block.lobby = ReadLobby(r);
    block.mask = r.ReadPacked();
    ReadMaskedFields(r, block.values, block.mask);
    return Finished(r, std::move(block));
}

std::optional<WireError> Validate(const GameRoomBlock& block) {
    if (auto failure = CheckMask<GameRoomValues>(block.mask)) return failure;
    return CheckFieldRanges(block.values, block.mask);
}

void ApplyDelta(const GameRoomBlock& delta, GameRoomBlock& copy) {
    // A delta without a lobby section keeps the seat and ready flag already known.
    if (delta.lobby) copy.lobby = delta.lobby;
    MergeMasked(delta.values, copy.values, delta.mask);
    // Replaced, not combined: after deltas with masks 1 and 2 the copy shows 2, though both
    // variables were merged.
    copy.mask = delta.mask;
}

}  // namespace skyrace::net
