#pragma once
// The text forms of wire messages used by the developer tools: hex dumps, one-line
// descriptions of decoded messages, and messages built from command-line words.
//
//   ToHex:        "09 00 05 00 FB 15 CA 03 13 03 02 1F 01"
//   Describe:     "CmdPlayerTouched netId=3 playerColor=2 touchedNumber=31 isManualAction=true"
//   ParseMessage: {"CmdPlayerTouched", "3", "2", "31", "true"} -> the message above
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/wire_messages.hpp"

namespace skyrace::net {

/// Uppercase hex bytes separated by single spaces.
[[nodiscard]] std::string ToHex(std::span<const std::uint8_t> bytes);

/// Bytes from words of two hex digits each (either case); a word may hold several bytes
/// separated by spaces. nullopt, with `error` set, for anything else.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ParseHex(std::span<const std::string> words,
                                                                std::string& error);

/// "<Method> netId=<n> <argument>=<value> ...": bools as true/false, floats in shortest decimal,
/// strings as they are except for AppendEscaped's escapes (a backslash `\\`; a control
/// character, line or paragraph separator or bidirectional control `\u` and four uppercase hex
/// digits), so the line stays one line and sends nothing to a terminal but text.
[[nodiscard]] std::string Describe(const GameMessage& message);

/// A message from its method name, the network id and the arguments in field order (bools
/// `true`/`false`, signed 32-bit integers and floats in decimal, strings as given). Ranges are
/// not checked, so a tool can make the bad frames a receiver must refuse.
[[nodiscard]] std::optional<GameMessage> ParseMessage(std::string_view method,
                                                      std::span<const std::string> words,
                                                      std::string& error);

}  // namespace skyrace::net
