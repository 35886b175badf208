#pragma once
// The rule-set sequence that starts a network match: the host sends its match configuration and
// its colour settings as twelve RpcReceiveIntParameter calls, twelve RpcReceiveBoolParameter
// calls and one RpcUpdateReceivedParameter; every other device collects them and, at the update
// call, replaces its own configuration with them (in memory only, nothing is stored).
//
//   integers: colorIndex, themes, player/AILevel of Red, Green, Blue, Yellow, startNumber, triple6
//   flags:    isAutoMove, isAutoRoll, isNeedConfirm, then the nine rule flags in stored-key order
#include <array>
#include <optional>
#include <vector>

#include "core/game_rule.hpp"
#include "net/wire_codec.hpp"
#include "net/wire_messages.hpp"

namespace skyrace::net {

inline constexpr int kRuleSetInts = 12;
inline constexpr int kRuleSetFlags = 12;
inline constexpr int kColorSchemes = 2;  // colorIndex 0..1
inline constexpr int kThemes = 4;        // themes 0..3

/// The app-wide colour settings that travel with the rule set (plain ints, as the app keeps them).
struct ColourSettings {
    int colorIndex = 0;
    int themes = 0;
    friend bool operator==(const ColourSettings&, const ColourSettings&) = default;
};

/// The 25 calls, in sending order, for a host with configuration `rule` and colours `colours`.
[[nodiscard]] std::vector<WireCall> RuleSetSequence(const core::GameRule& rule,
                                                    const ColourSettings& colours);

/// Collects a rule-set sequence on a receiving device. The host ignores its own copies of these
/// calls, so the hub feeds only clients' calls in here.
class RuleSetReceiver {
  public:
    void Receive(const RpcReceiveIntParameter& call);
    void Receive(const RpcReceiveBoolParameter& call);

    /// At RpcUpdateReceivedParameter: applies the collected values to `rule` and `colours`
    /// when exactly 12 integers and 12 flags arrived and every integer is in range (colour
    /// scheme 0..1, theme 0..3, player type and strength 0..2, startNumber and triple6 0..3);
    /// otherwise changes nothing and says why. Either way the receiver starts over empty.
    [[nodiscard]] std::optional<WireError> Apply(core::GameRule& rule, ColourSettings& colours);

  private:
    std::array<int, kRuleSetInts> ints_{};
    std::array<bool, kRuleSetFlags> flags_{};
    int intCount_ = 0;  // may pass 12: extra values are counted, not kept
    int flagCount_ = 0;
};

}  // namespace skyrace::net
