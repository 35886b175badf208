// Synchronised state of the match player and the room player: both forms byte for byte, the
// change mask (only real changes count), what each object reports, and a client's merge.
#include "net/sync_state.hpp"

#include <gtest/gtest.h>

#include "net/wire_text.hpp"
#include "tests/net/test_bytes.hpp"

namespace skyrace::net {
namespace {

using testing::Bytes;

// The shared starting point: it goes through the setters, so its change mask is filled as in real
// use. The last two calls set values a new state already has and therefore mark nothing.
NetPlayerDataState PlayerAbc() {
    NetPlayerDataState state;
    state.SetPlayerIndex(1);
    state.SetPlayerName("ABC");
    state.SetNumberOfPlayer(2);
    state.SetAllClientReady(false);
    state.SetPlayerColor(0);
    return state;
}

TEST(NetPlayerDataSyncTest, InitialFormHoldsTheFiveVariablesInOrder) {
    const auto bytes = PlayerAbc().WriteInitial();
    ASSERT_TRUE(bytes.ok());
    // Index 01, then the name as a two-byte little-endian count 03 00 with its three letters, then
    // the number of players 02, the ready flag 00 and the colour 00.
    EXPECT_EQ(ToHex(bytes.value()), "01 03 00 41 42 43 02 00 00");

    const auto read = ReadNetPlayerInitial(bytes.value());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), PlayerAbc().values());
    EXPECT_EQ(Validate(read.value()), std::nullopt);
}

TEST(NetPlayerDataSyncTest, DeltaCarriesOnlyRealChangesAndClearsTheMask) {
    auto state = PlayerAbc();
    // Setting the values it already holds marks nothing beyond the first delta's changes.
    ASSERT_EQ(state.changeMask(), NetPlayerDataState::kPlayerIndexBit |
                                      NetPlayerDataState::kPlayerNameBit |
                                      NetPlayerDataState::kNumberOfPlayerBit);
    // A successful write clears the mask, so the next delta starts from nothing changed.
    ASSERT_TRUE(state.WriteDelta().ok());

    state.SetPlayerName("ABC");
    state.SetAllClientReady(false);
    state.SetPlayerColor(2);
    auto delta = state.WriteDelta();
    ASSERT_TRUE(delta.ok());
    // The mask comes first and only marked values follow: 10 is the colour bit, 02 the new colour.
    // The name and the ready flag were set to what they already held and stay out.
    EXPECT_EQ(ToHex(delta.value().bytes), "10 02");
    EXPECT_TRUE(delta.value().reportsChange);

    // With nothing set since the last write the block shrinks to a zero mask, and reportsChange
    // turns false.
    delta = state.WriteDelta();
    ASSERT_TRUE(delta.ok());
    EXPECT_EQ(ToHex(delta.value().bytes), "00");
    EXPECT_FALSE(delta.value().reportsChange);
}

TEST(NetPlayerDataSyncTest, SeveralChangesFollowTheMaskInTableOrder) {
    NetPlayerDataState state;
    state.SetPlayerColor(3);
    state.SetPlayerName("AB");
    state.SetAllClientReady(true);
    const auto delta = state.WriteDelta();
    ASSERT_TRUE(delta.ok());
    // The mask 1A is 02 + 08 + 10, for name, ready flag and colour. The values follow in table
    // order, although the colour was set first.
    EXPECT_EQ(ToHex(delta.value().bytes), "1A 02 00 41 42 01 03");

    NetPlayerValues client = PlayerAbc().values();
    const auto read = ReadNetPlayerDelta(delta.value().bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(Validate(read.value()), std::nullopt);
    ApplyDelta(read.value(), client);
    EXPECT_EQ(client.playerIndex, 1);  // not carried, kept
    EXPECT_EQ(client.playerName, "AB");
    EXPECT_EQ(client.numberOfPlayer, 2);
    EXPECT_TRUE(client.allClientReady);
    EXPECT_EQ(client.playerColor, 3);
}

TEST(NetPlayerDataSyncTest, ReadersRefuseBadBlocks) {
    // The count promises three letters but two bytes remain.
    EXPECT_EQ(ReadNetPlayerInitial(Bytes("01 03 00 41 42")).error().kind, WireErrorKind::Truncated);
    // The five variables end after the sixth byte, as the empty name takes two, so the seventh is
    // left over.
    EXPECT_EQ(ReadNetPlayerInitial(Bytes("01 00 00 02 00 00 00")).error().kind,
              WireErrorKind::TrailingBytes);
    EXPECT_EQ(ReadNetPlayerDelta(Bytes("10")).error().kind, WireErrorKind::Truncated);

    // Reading checks the shape of the block and Validate checks the values, so colour 4 gets
    // through the reader and is refused afterwards.
    const auto colour = ReadNetPlayerDelta(Bytes("10 04"));
    ASSERT_TRUE(colour.ok());
    EXPECT_EQ(Validate(colour.value())->Describe(), "playerColor=4 out of range 0..3");
    // The five variables use the bits up to 31. Bit 32 belongs to none of them, so the reader
    // finds no value to read and Validate has to refuse the mask.
    const auto unknownBit = ReadNetPlayerDelta(Bytes("20"));
    ASSERT_TRUE(unknownBit.ok());
    EXPECT_EQ(Validate(unknownBit.value())->Describe(), "mask=32 out of range 0..31");
    // A colour that is not carried is not checked.
    NetPlayerDelta indexOnly;
    indexOnly.mask = NetPlayerDataState::kPlayerIndexBit;
    indexOnly.values.playerColor = 9;
    EXPECT_EQ(Validate(indexOnly), std::nullopt);
}

GameRoomDataState RoomAbc() {
    GameRoomDataState state;
    state.SetLobby(LobbySlot{1, false});
    state.SetPlayerName("ABC");
    state.SetNumberOfPlayer(2);
    return state;
}

TEST(GameRoomDataSyncTest, InitialFormIsLobbySectionThenNameAndRoomSize) {
    const auto bytes = RoomAbc().WriteInitial();
    ASSERT_TRUE(bytes.ok());
    // The lobby section is 01 01 00, a marker and the two slot values. The name with its count and
    // the room size 02 follow.
    EXPECT_EQ(ToHex(bytes.value()), "01 01 00 03 00 41 42 43 02");

    const auto read = ReadGameRoomInitial(bytes.value());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().lobby, (LobbySlot{1, false}));
    EXPECT_EQ(read.value().values, RoomAbc().values());
}

TEST(GameRoomDataSyncTest, DeltaAlwaysReportsAChangeBecauseOfTheLobbySection) {
    auto state = RoomAbc();
    ASSERT_TRUE(state.WriteDelta().ok());
    state.SetLobby(LobbySlot{1, true});
    state.SetNumberOfPlayer(2);
    auto delta = state.WriteDelta();
    ASSERT_TRUE(delta.ok());
    // The lobby section is written in full each time, ahead of the mask. Setting the room size to
    // the 2 it already held leaves that mask at 00, yet the block reports a change.
    EXPECT_EQ(ToHex(delta.value().bytes), "01 01 01 00");
    EXPECT_TRUE(delta.value().reportsChange);

    state.SetPlayerName("XY");
    delta = state.WriteDelta();
    ASSERT_TRUE(delta.ok());
    // In the room the name has bit 01, while in the match player it has bit 02, so the two masks
    // cannot be exchanged.
    EXPECT_EQ(ToHex(delta.value().bytes), "01 01 01 01 02 00 58 59");

    GameRoomBlock client = ReadGameRoomInitial(RoomAbc().WriteInitial().value()).value();
    const auto read = ReadGameRoomDelta(delta.value().bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(Validate(read.value()), std::nullopt);
    // The merge replaces the lobby slot, overwrites the marked values and stores the delta's mask
    // in the block. The room size is not marked and keeps its 2.
    ApplyDelta(read.value(), client);
    EXPECT_EQ(client.values.playerName, "XY");
    EXPECT_EQ(client.values.numberOfPlayer, 2);
    EXPECT_EQ(client.lobby, (LobbySlot{1, true}));
    EXPECT_EQ(client.mask, GameRoomDataState::kPlayerNameBit);  // the client shows the new name
}

TEST(GameRoomDataSyncTest, AbsentNameReachesClientsEmptyAndZeroLobbyMarkerHasNoSeat) {
    GameRoomDataState state;
    state.SetNumberOfPlayer(3);
    const auto bytes = state.WriteInitial();
    ASSERT_TRUE(bytes.ok());
    // A lobby slot that was never set is still written, as marker 01 with two zero values, and a
    // missing name becomes count 00 00.
    EXPECT_EQ(ToHex(bytes.value()), "01 00 00 00 00 03");
    EXPECT_EQ(ReadGameRoomInitial(bytes.value()).value().values.playerName, "");

    // With marker 00 no slot values follow, so the name's count starts at the second byte.
    const auto noLobby = ReadGameRoomInitial(Bytes("00 03 00 41 42 43 02"));
    ASSERT_TRUE(noLobby.ok());
    EXPECT_FALSE(noLobby.value().lobby.has_value());
    EXPECT_EQ(noLobby.value().values.playerName, "ABC");

    // Mask 04 stands for no variable of the room; as with the match player, the reader lets it
    // through and Validate refuses it.
    const auto unknownBit = ReadGameRoomDelta(Bytes("01 00 00 04"));
    ASSERT_TRUE(unknownBit.ok());
    EXPECT_EQ(Validate(unknownBit.value())->kind, WireErrorKind::OutOfRange);
}

TEST(GameRoomDataSyncTest, TooLongNameIsRefusedAndKeepsItsChangeBit) {
    GameRoomDataState state;
    // The limit itself is already too long; the longest name that can be written has kStringLimit
    // - 1 bytes.
    state.SetPlayerName(std::string(kStringLimit, 'n'));
    EXPECT_EQ(state.WriteInitial().error().kind, WireErrorKind::StringTooLong);
    EXPECT_FALSE(state.WriteDelta().ok());
    // A failed write must leave the mask alone, or the change would be forgotten without having
    // been sent.
    EXPECT_EQ(state.changeMask(), GameRoomDataState::kPlayerNameBit);
}

}  // namespace
}  // namespace skyrace::net
