#pragma once
// The synchronised state of the two replicated player classes, in the two forms the host sends:
// the initial form (every variable, with the creation of the object on a client) and the delta
// form (a change mask, then the changed variables in table order). A variable is marked changed
// when the host sets it to a value that differs from its current one; its change bit is
// 1 << (its position in the table).
//
// Host side: NetPlayerDataState / GameRoomDataState keep the values and the change mask and
// write both forms. Client side: the Read* functions turn bytes into values (decoding only);
// Validate checks them and ApplyDelta merges a delta into the client's copy.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "net/wire_codec.hpp"
#include "net/wire_messages.hpp"

namespace skyrace::net {

/// A host's copy of a record and the bits of the variables that changed since the last delta.
template <class Values>
class ChangeTracked {
  public:
    [[nodiscard]] const Values& values() const { return values_; }
    [[nodiscard]] std::uint32_t changeMask() const { return mask_; }

    /// Field `I` (wire order) gets `value`; its change bit is set only when the value differs.
    template <std::size_t I, class T>
    void Set(T&& value) {
        auto& field = std::get<I>(Values::Tie(values_));
        if (field == value) return;
        field = std::forward<T>(value);
        mask_ |= 1u << I;
    }

  protected:
    void ClearMask() { mask_ = 0; }

  private:
    Values values_;
    std::uint32_t mask_ = 0;
};

/// A state block and whether the object reports a change (the layer sends nothing if not).
struct StateBlock {
    std::vector<std::uint8_t> bytes;
    bool reportsChange = false;
};

// ---- NetPlayerData (one per device in the match) --------------------------------------------

struct NetPlayerValues {
    std::int32_t playerIndex = 0;
    std::string playerName;
    std::int32_t numberOfPlayer = 0;
    bool allClientReady = false;
    std::int32_t playerColor = 0;

    static constexpr std::array<FieldInfo, 5> kFields{{
        {"playerIndex"},
        {"playerName"},
        {"numberOfPlayer"},
        {"allClientReady"},
        {"playerColor", kColorRange},
    }};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.playerIndex, s.playerName, s.numberOfPlayer, s.allClientReady,
                        s.playerColor);
    }
    friend bool operator==(const NetPlayerValues&, const NetPlayerValues&) = default;
};

/// A decoded delta: `values` holds meaningful entries only for the bits set in `mask`.
struct NetPlayerDelta {
    std::uint32_t mask = 0;
    NetPlayerValues values;
};

/// The host's authoritative copy of one match player's synchronised variables. Setters mark a
/// variable's bit only when the value differs; WriteDelta sends and clears the marks.
class NetPlayerDataState : public ChangeTracked<NetPlayerValues> {
  public:
    static constexpr std::uint32_t kPlayerIndexBit = 1;
    static constexpr std::uint32_t kPlayerNameBit = 2;
    static constexpr std::uint32_t kNumberOfPlayerBit = 4;
    static constexpr std::uint32_t kAllClientReadyBit = 8;
    static constexpr std::uint32_t kPlayerColorBit = 16;

    void SetPlayerIndex(std::int32_t v) { Set<0>(v); }
    void SetPlayerName(std::string v) { Set<1>(std::move(v)); }
    void SetNumberOfPlayer(std::int32_t v) { Set<2>(v); }
    void SetAllClientReady(bool v) { Set<3>(v); }
    void SetPlayerColor(std::int32_t v) { Set<4>(v); }

    /// The five variables in table order, no mask; refuses a name of kStringLimit bytes or more.
    [[nodiscard]] Result<std::vector<std::uint8_t>> WriteInitial() const;
    /// The mask and the changed variables, then clears the mask. With nothing changed the block
    /// is the single byte 0 and reportsChange is false. On a refusal the mask is kept.
    [[nodiscard]] Result<StateBlock> WriteDelta();
};

[[nodiscard]] Result<NetPlayerValues> ReadNetPlayerInitial(std::span<const std::uint8_t> bytes);
[[nodiscard]] Result<NetPlayerDelta> ReadNetPlayerDelta(std::span<const std::uint8_t> bytes);
/// playerColor must be a colour.
[[nodiscard]] std::optional<WireError> Validate(const NetPlayerValues& values);
/// No bit outside the five of the table; playerColor, when carried, a colour.
[[nodiscard]] std::optional<WireError> Validate(const NetPlayerDelta& delta);
void ApplyDelta(const NetPlayerDelta& delta, NetPlayerValues& values);

// ---- GameRoomData (one per device in the room) ----------------------------------------------

/// The networking layer's lobby part of the room player, sent in both forms.
struct LobbySlot {
    std::uint8_t seat = 0;
    bool readyToBegin = false;
    friend bool operator==(const LobbySlot&, const LobbySlot&) = default;
};

struct GameRoomValues {
    std::string playerName;  // an absent name travels as the empty string
    std::int32_t numberOfPlayer = 0;

    static constexpr std::array<FieldInfo, 2> kFields{{{"playerName"}, {"numberOfPlayer"}}};
    template <class Self>
    static constexpr auto Tie(Self& s) {
        return std::tie(s.playerName, s.numberOfPlayer);
    }
    friend bool operator==(const GameRoomValues&, const GameRoomValues&) = default;
};

/// A decoded room block, or a client's copy of one. `lobby` is empty when the block's lobby
/// marker was 0. `mask` names the variables carried: every bit in an initial block, the
/// change mask in a delta (whose `values` are meaningful only for those bits).
struct GameRoomBlock {
    std::optional<LobbySlot> lobby;
    std::uint32_t mask = 0;
    GameRoomValues values;
};

/// The host's authoritative copy of one room player's synchronised variables, plus the lobby
/// seat and ready flag that the networking layer sends with them.
class GameRoomDataState : public ChangeTracked<GameRoomValues> {
  public:
    static constexpr std::uint32_t kPlayerNameBit = 1;
    static constexpr std::uint32_t kNumberOfPlayerBit = 2;

    void SetPlayerName(std::string v) { Set<0>(std::move(v)); }
    void SetNumberOfPlayer(std::int32_t v) { Set<1>(v); }
    /// The lobby's seat and ready flag; not change-tracked, they go with every block.
    void SetLobby(LobbySlot lobby) { lobby_ = lobby; }
    [[nodiscard]] const LobbySlot& lobby() const { return lobby_; }

    /// Lobby section, then playerName and numberOfPlayer.
    [[nodiscard]] Result<std::vector<std::uint8_t>> WriteInitial() const;
    /// Lobby section, then the mask and the changed variables (a mask of 0 when neither
    /// changed); clears the mask. Always reports a change, because of the lobby section.
    [[nodiscard]] Result<StateBlock> WriteDelta();

  private:
    LobbySlot lobby_;
};

[[nodiscard]] Result<GameRoomBlock> ReadGameRoomInitial(std::span<const std::uint8_t> bytes);
[[nodiscard]] Result<GameRoomBlock> ReadGameRoomDelta(std::span<const std::uint8_t> bytes);
/// No bit outside the two of the table.
[[nodiscard]] std::optional<WireError> Validate(const GameRoomBlock& block);
/// Merges the variables a delta carries, and its lobby section when present, into a client's
/// copy; the copy's mask becomes the delta's, so the caller sees what changed last.
void ApplyDelta(const GameRoomBlock& delta, GameRoomBlock& copy);

}  // namespace skyrace::net
