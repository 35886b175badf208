#pragma once
// What the fuzz targets assert about one input, shared with the corpus replay test so every
// input kept in fuzz/corpus/ is checked in the ordinary test run too. Each check returns false
// when a property fails; a crash, an overflow or an unbounded allocation fails on its own
// under the sanitizers.
//
// The properties: a decoder never fails to give either a value or an error, and a value it
// gives re-encodes into bytes that decode to the same value and re-encode identically (inputs
// need not be canonical, so the first bytes may differ: a bool byte 2, a packed value in a
// longer form than needed).
//
// For stored match states the property is the one records, resume and the network rely on:
// every state the loader accepts takes any order the door accepts into a state that saves and
// loads again, and an order the door refuses changes nothing.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/match_options.hpp"
#include "core/match_record.hpp"
#include "core/match_rules.hpp"
#include "core/match_state.hpp"
#include "core/rule_switches.hpp"
#include "net/discovery_payload.hpp"
#include "net/network_address_control.hpp"
#include "net/network_layer.hpp"
#include "net/sync_state.hpp"
#include "net/wire_messages.hpp"
#include "net/wire_text.hpp"

namespace skyrace::fuzz {

/// Frames, commands and remote calls, for each class and for the tool's any-class lookup.
inline bool CheckWireMessage(std::span<const std::uint8_t> data) {
    using namespace skyrace::net;
    const auto check = [](const Result<GameMessage>& decoded, auto&& decodeAgain) {
        if (!decoded.ok()) return !decoded.error().Describe().empty();
        if (auto bad = Validate(decoded.value().call)) (void)bad->Describe();
        (void)Describe(decoded.value());
        const auto first = EncodeMessage(decoded.value());
        if (!first.ok()) return false;
        const auto again = decodeAgain(std::span<const std::uint8_t>(first.value()));
        if (!again.ok()) return false;
        const auto second = EncodeMessage(again.value());
        return second.ok() && second.value() == first.value();
    };
    bool ok = check(DecodeMessageAnyTarget(data),
                    [](auto bytes) { return DecodeMessageAnyTarget(bytes); });
    for (auto target :
         {TargetClass::NetPlayerData, TargetClass::GameRoomData, TargetClass::NetPlayerManager}) {
        ok = check(DecodeMessage(data, target),
                   [target](auto bytes) { return DecodeMessage(bytes, target); }) &&
             ok;
    }
    return ok;
}

/// The four state readers (both forms of both classes) on the same bytes. A value that a
/// reader gives is set on a fresh host-side state, written and read again; since the setters
/// mark exactly the variables that differ from a fresh object, a delta merged into a fresh copy
/// comes back the same.
inline bool CheckSyncState(std::span<const std::uint8_t> data) {
    using namespace skyrace::net;
    const auto player = [](const NetPlayerValues& v) {
        NetPlayerDataState state;
        state.SetPlayerIndex(v.playerIndex);
        state.SetPlayerName(v.playerName);
        state.SetNumberOfPlayer(v.numberOfPlayer);
        state.SetAllClientReady(v.allClientReady);
        state.SetPlayerColor(v.playerColor);
        return state;
    };
    const auto room = [](const GameRoomBlock& b) {
        GameRoomDataState state;
        state.SetLobby(b.lobby.value_or(LobbySlot{}));
        state.SetPlayerName(b.values.playerName);
        state.SetNumberOfPlayer(b.values.numberOfPlayer);
        return state;
    };
    bool ok = true;

    if (const auto initial = ReadNetPlayerInitial(data); initial.ok()) {
        (void)Validate(initial.value());
        const auto bytes = player(initial.value()).WriteInitial();
        const auto back = bytes.ok() ? ReadNetPlayerInitial(bytes.value())
                                     : Result<NetPlayerValues>(bytes.error());
        ok = back.ok() && back.value() == initial.value() && ok;
    }
    if (const auto delta = ReadNetPlayerDelta(data); delta.ok() && !Validate(delta.value())) {
        NetPlayerValues merged, again;
        ApplyDelta(delta.value(), merged);
        auto state = player(merged);
        const auto block = state.WriteDelta();
        const auto back = block.ok() ? ReadNetPlayerDelta(block.value().bytes)
                                     : Result<NetPlayerDelta>(block.error());
        if (back.ok()) ApplyDelta(back.value(), again);
        ok = back.ok() && again == merged && ok;
    }
    if (const auto initial = ReadGameRoomInitial(data); initial.ok()) {
        const auto bytes = room(initial.value()).WriteInitial();
        const auto back =
            bytes.ok() ? ReadGameRoomInitial(bytes.value()) : Result<GameRoomBlock>(bytes.error());
        ok = back.ok() && back.value().values == initial.value().values &&
             back.value().lobby == initial.value().lobby.value_or(LobbySlot{}) && ok;
    }
    if (const auto delta = ReadGameRoomDelta(data); delta.ok() && !Validate(delta.value())) {
        GameRoomBlock merged, again;
        ApplyDelta(delta.value(), merged);
        auto state = room(merged);
        const auto block = state.WriteDelta();
        const auto back = block.ok() ? ReadGameRoomDelta(block.value().bytes)
                                     : Result<GameRoomBlock>(block.error());
        if (back.ok()) ApplyDelta(back.value(), again);
        ok = back.ok() && again.values == merged.values &&
             again.lobby == merged.lobby.value_or(LobbySlot{}) && ok;
    }
    return ok;
}

/// A received payload, and the same bytes taken as a UTF-8 model name to announce.
inline bool CheckDiscoveryPayload(std::span<const std::uint8_t> data) {
    using namespace skyrace::net;
    bool ok = true;
    if (const auto name = DecodeDiscoveryPayload(data); name.ok()) {
        const auto bytes = EncodeDiscoveryPayload(name.value());
        ok = bytes.ok() &&
             std::equal(bytes.value().begin(), bytes.value().end(), data.begin(), data.end());
    }
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (const auto bytes = EncodeDiscoveryPayload(text); bytes.ok()) {
        const auto back = DecodeDiscoveryPayload(bytes.value());
        ok = back.ok() && back.value() == text && ok;
    }
    return ok;
}

/// The networking layer's own bytes from a peer: a bookkeeping message that decodes encodes back
/// to a message that decodes the same, and an announcement datagram that decodes with the game's
/// key, version and subversion announces the same name again.
inline bool CheckLayerBytes(std::span<const std::uint8_t> data) {
    using namespace skyrace::net;
    bool ok = true;
    if (const auto message = DecodeLayerMessage(data); message.ok()) {
        const auto bytes = EncodeLayerMessage(message.value());
        const auto back =
            bytes.ok() ? DecodeLayerMessage(bytes.value()) : Result<LayerMessage>(bytes.error());
        ok = back.ok() && back.value() == message.value();
    }
    if (const auto name =
            DecodeAnnouncement(data, kDiscoveryKey, kDiscoveryVersion, kDiscoverySubversion)) {
        const auto bytes =
            EncodeAnnouncement(kDiscoveryKey, kDiscoveryVersion, kDiscoverySubversion, *name);
        const auto back = bytes ? DecodeAnnouncement(*bytes, kDiscoveryKey, kDiscoveryVersion,
                                                     kDiscoverySubversion)
                                : std::nullopt;
        ok = back == name && ok;
    }
    return ok;
}

/// A stored match state (the first bytes, as many as the stored form has), then optionally one
/// byte per rule switch (taken into the switch's range); without them rule sets A and B both
/// play. Every order of every kind, of every colour (and two that are none), with every number
/// and cell in range and one beyond each end, goes to a copy of the loaded state.
inline bool CheckMatchOrders(std::span<const std::uint8_t> data) {
    using namespace skyrace::core;
    const std::size_t stored = SaveMatchState(MatchState{}).size();
    const std::vector<std::uint8_t> bytes(data.begin(),
                                          data.begin() + std::min(data.size(), stored));
    std::string why;
    const auto loaded = LoadMatchState(bytes, &why);
    if (!loaded) return !why.empty();
    if (SaveMatchState(*loaded) != bytes) return false;
    std::vector<RuleParameter> rules;
    if (const auto extra = data.subspan(bytes.size()); extra.size() >= kRuleSwitches.size()) {
        RuleParameter r;
        for (std::size_t k = 0; k < kRuleSwitches.size(); ++k) {
            const RuleSwitch& sw = kRuleSwitches[k];
            r.SetField(static_cast<int>(k), sw.lo + extra[k] % (sw.hi - sw.lo + 1));
        }
        rules.push_back(r);
    } else {
        rules = {RuleParameter::SetA(), RuleParameter::SetB()};
    }
    // The numbers each kind reads: a dice number, a cell, a count; the others read none.
    const auto values = [](Order::Kind kind) -> std::pair<int, int> {
        switch (kind) {
            case Order::Roll:
                return {0, 7};
            case Order::Touch:
                return {-1, kBoardCells};
            case Order::HowMany:
                return {-1, kPiecesPerColor + 1};
            default:
                return {0, 0};
        }
    };
    for (const RuleParameter& rule : rules) {
        for (int kind = Order::Roll; kind <= Order::TakeOver; ++kind) {
            const auto [lo, hi] = values(static_cast<Order::Kind>(kind));
            for (int color = -1; color <= kColors; ++color) {
                for (int value = lo; value <= hi; ++value) {
                    MatchState s = *loaded;
                    const Order order{static_cast<Order::Kind>(kind),
                                      static_cast<std::int8_t>(color),
                                      static_cast<std::int8_t>(value)};
                    const Outcome out = Apply(s, rule, order);
                    if (!out.accepted()) {
                        if (!(s == *loaded) || out.events.size() != 0) return false;
                        continue;
                    }
                    if (!CheckMatchState(s).empty()) return false;
                    const auto again = LoadMatchState(SaveMatchState(s));
                    if (!again || !(*again == s)) return false;
                }
            }
        }
    }
    return true;
}

/// A match record: the reader never fails without a line and a reason; a record it accepts
/// whole is finished and over, and reads the same turns to the same state when read up to its
/// whole turns; whatever it accepts up to whole turns rebuilds through the rules to the state it
/// reported.
inline bool CheckMatchRecord(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    core::RecordError error;
    core::MatchState whole;
    const auto record = core::ReadRecord(text, core::RecordRead::Whole, error, &whole);
    if (!record && (error.line < 1 || error.reason.empty())) return false;
    if (record && (!record->finished || whole.over == 0)) return false;
    core::MatchState partial;
    const auto turns = core::ReadRecord(text, core::RecordRead::WholeTurns, error, &partial);
    if (!turns) return !record && error.line >= 1 && !error.reason.empty();
    if (record && (turns->turns.size() != record->turns.size() || !(partial == whole)))
        return false;
    return core::RebuildState(*turns, turns->turns.size()) == partial;
}

/// A stored match: the loader gives a match or a reason; a match it gives passes the checks,
/// stores back to the same bytes (the form has one spelling per match) and, restored into a
/// match setup, is saved from there unchanged (the streams' positions and the dice source come
/// back). Only streams within 2^16 draws are restored, to keep each run short.
inline bool CheckStoredMatch(std::span<const std::uint8_t> data) {
    using namespace skyrace::core;
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    std::string why;
    const auto loaded = LoadMatch(bytes, &why);
    if (!loaded) return !why.empty();
    if (!CheckSavedMatch(*loaded).empty() || SaveMatch(*loaded) != bytes) return false;
    if (std::max(loaded->diceDraws, loaded->choiceDraws) > (1u << 16)) return true;
    const MatchSetup setup(*loaded);
    return setup.Save(loaded->state) == *loaded;
}

}  // namespace skyrace::fuzz
