/*
 * Turns a match into a byte string and back, with a check that both sides of the format rely on.
 * The bytes are a version, the match state, the rule settings, the players and the dice state,
 * then a count and that many scripted dice numbers. Reading settles the length before anything
 * else, because the reader does no bounds checks, then decodes fields in exactly the order they
 * were written. A decoded match is handed out only after the whole-match check accepts it.
 */
#include "core/saved_match.hpp"

#include <cstddef>

#include "core/rule_switches.hpp"

namespace skyrace::core {

namespace {

// Bits of the play-options byte.
constexpr std::uint8_t kAutoRoll = 1;
constexpr std::uint8_t kAutoMove = 2;
constexpr std::uint8_t kConfirm = 4;

// Terms follow the write order: version, state, rule slot, switches, options, a type and a level
// per colour, three dice bytes, three 8-byte words, and the 4-byte count. LoadMatch derives its
// offsets from this size, so a new field must be added here, in SaveMatch and in LoadMatch
// together.
static_assert(kSavedMatchFixedSize ==
              1 + kMatchStateSize + 1 + kRuleSwitches.size() + 1 + 2 * kColors + 3 + 3 * 8 + 4);

/// Appends fixed-width little-endian integers and single bytes.
struct Writer {
    std::vector<std::uint8_t>& out;
    // Keeps only the low 8 bits, so a value outside 0..255 would not read back as itself.
    void Byte(int v) { out.push_back(static_cast<std::uint8_t>(v)); }
    // Lowest byte first: 0x0102 written in 4 bytes becomes 02 01 00 00.
    void Word(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

/// Reads what Writer writes; the caller has checked the length first.
struct Reader {
    const std::vector<std::uint8_t>& in;
    std::size_t at = 0;
    int Byte() { return in[at++]; }
    std::uint64_t Word(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(in[at++]) << (8 * i);
        return v;
    }
};

// Like the other checks here, returns the first problem found as text, or an empty string when
// there is none.
std::string CheckConfig(const GameRule& config) {
    const RuleParameter& rule = config.rule();
    if (rule.ruleIndex < 0 || rule.ruleIndex > 3) return "rule slot out of range";
    for (std::size_t k = 0; k < kRuleSwitches.size(); ++k) {
        if (!kRuleSwitches[k].InRange(rule.Field(static_cast<int>(k))))
            return "rule switch " + std::string(kRuleSwitches[k].name) + " out of range";
    }
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (static_cast<int>(config.player[c]) > static_cast<int>(PlayerType::None))
            return "player type of " + std::string(kColorLabel[c]) + " out of range";
        if (static_cast<int>(config.AILevel[c]) >= kAILevels)
            return "computer level of " + std::string(kColorLabel[c]) + " out of range";
    }
    return {};
}

/// The colours in play are those the types name, a colour played by a person now is a person's
/// colour (one taken over or left is played by the computer), and the persons the match began
/// with are the types' persons.
std::string CheckPlayers(const MatchState& s, const GameRule& config) {
    int persons = 0;
    for (PlayerColor c = 0; c < kColors; ++c) {
        const PlayerType type = config.player[c];
        persons += type == PlayerType::Human ? 1 : 0;
        // Must agree in both directions, whereas the person test below is one-way: a colour typed
        // Human may currently be played by the computer.
        if (s.InPlay(c) != (type != PlayerType::None))
            return std::string(kColorLabel[c]) + (s.InPlay(c) ? " is in play without a player"
                                                              : " has a player but is not in play");
        if (s.IsHuman(c) && type != PlayerType::Human)
            return std::string(kColorLabel[c]) + " is played by a person but typed as the computer";
    }
    if (s.humansAtStart != persons) return "persons at the start disagree with the player types";
    return {};
}

std::string CheckDice(const SavedMatch& m) {
    for (int n : m.oldDiceNumber) {
        // Zero is accepted because RollDice starts its history with zeros; scripted numbers below
        // must be real faces, 1 to 6.
        if (n < 0 || n > 6) return "remembered dice number out of range";
    }
    if (m.oldPointer != 0 && m.oldPointer != 1) return "dice slot out of range";
    for (int n : m.scripted) {
        if (n < 1 || n > 6) return "scripted dice number out of range";
    }
    if (m.state.diceDrawn > kMaxSavedDiceNumbers) return "too many dice numbers for a match";
    // RollDice::Number makes one to three Uniform calls for a drawn number and none for a scripted
    // one, so the draws can only be held under a ceiling, not matched exactly.
    const std::uint64_t most = kDrawsPerNumber * m.state.diceDrawn + kDrawSlack;
    if (m.diceDraws > most || m.choiceDraws > most)
        return "stream draws out of range for the dice numbers taken";
    return {};
}

}  // namespace

// The state is checked first, since the player and dice checks read from it.
std::string CheckSavedMatch(const SavedMatch& m) {
    if (std::string e = CheckMatchState(m.state); !e.empty()) return e;
    const GameStage stage = m.state.stage;
    if (stage == GameStage::STAGE_CHESS_MOVE || stage == GameStage::STAGE_CHECK_COMPLETE)
        return "the match is in the middle of a turn";
    if (std::string e = CheckConfig(m.config); !e.empty()) return e;
    if (std::string e = CheckPlayers(m.state, m.config); !e.empty()) return e;
    return CheckDice(m);
}

// Writes without validating; a match that fails CheckSavedMatch is not stopped here.
std::vector<std::uint8_t> SaveMatch(const SavedMatch& m) {
    std::vector<std::uint8_t> out;
    out.reserve(kSavedMatchFixedSize + m.scripted.size());
    Writer w{out};
    w.Byte(kSavedMatchVersion);
    const std::vector<std::uint8_t> state = SaveMatchState(m.state);
    out.insert(out.end(), state.begin(), state.end());
    const RuleParameter& rule = m.config.rule();
    w.Byte(rule.ruleIndex);
    for (std::size_t k = 0; k < kRuleSwitches.size(); ++k)
        w.Byte(rule.Field(static_cast<int>(k)));
    // Packs three flags into one byte: auto roll and confirm without auto move gives 1 + 4 = 5.
    w.Byte((m.config.isAutoRoll ? kAutoRoll : 0) | (m.config.isAutoMove ? kAutoMove : 0) |
           (m.config.isNeedConfirm ? kConfirm : 0));
    for (PlayerType type : m.config.player)
        w.Byte(static_cast<int>(type));
    for (AILevelType level : m.config.AILevel)
        w.Byte(static_cast<int>(level));
    w.Byte(m.oldDiceNumber[0]);
    w.Byte(m.oldDiceNumber[1]);
    w.Byte(m.oldPointer);
    w.Word(m.seed, 8);
    w.Word(m.diceDraws, 8);
    w.Word(m.choiceDraws, 8);
    // The count closes the fixed part, so LoadMatch can find it before decoding anything else.
    w.Word(m.scripted.size(), 4);
    for (int n : m.scripted)
        w.Byte(n);
    return out;
}

// Returns nothing on refusal and puts the reason in `why` if given; on success `why` is left
// untouched.
std::optional<SavedMatch> LoadMatch(const std::vector<std::uint8_t>& bytes, std::string* why) {
    auto refuse = [why](std::string reason) -> std::optional<SavedMatch> {
        if (why != nullptr) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.empty() || bytes[0] != kSavedMatchVersion)
        return refuse("unknown saved match version");
    // Must precede the subtraction below, which is unsigned and would wrap for shorter input.
    if (bytes.size() < kSavedMatchFixedSize) return refuse("saved match has the wrong length");
    // Starts at the count: with 3 scripted numbers it reads 3, and the total must be the fixed
    // size plus 3, so both truncated and padded input are refused.
    Reader r{bytes, kSavedMatchFixedSize - 4};
    if (r.Word(4) != bytes.size() - kSavedMatchFixedSize)
        return refuse("saved match has the wrong length");

    SavedMatch m;
    std::string stateWhy;
    const auto state = LoadMatchState(
        std::vector<std::uint8_t>(bytes.begin() + 1, bytes.begin() + 1 + kMatchStateSize),
        &stateWhy);
    if (!state) return refuse("match state: " + stateWhy);
    m.state = *state;
    // Goes back from the count to the byte just after the state.
    r.at = 1 + kMatchStateSize;
    RuleParameter& rule = m.config.rule();
    rule.ruleIndex = r.Byte();
    // Flags are stored 0/1; any other byte must not read as a flag.
    for (std::size_t k = 0; k < kRuleSwitches.size(); ++k) {
        const int v = r.Byte();
        // Tested before SetField stores it: a byte of 2 for canJumpThrough, whose range is 0..1,
        // is refused here.
        if (!kRuleSwitches[k].InRange(v))
            return refuse("rule switch " + std::string(kRuleSwitches[k].name) + " out of range");
        rule.SetField(static_cast<int>(k), v);
    }
    const int options = r.Byte();
    // The three known bits make 7, so a byte of 8 or more is refused rather than having its extra
    // bits dropped.
    if ((options & ~(kAutoRoll | kAutoMove | kConfirm)) != 0)
        return refuse("play options out of range");
    m.config.isAutoRoll = (options & kAutoRoll) != 0;
    m.config.isAutoMove = (options & kAutoMove) != 0;
    m.config.isNeedConfirm = (options & kConfirm) != 0;
    // Types and levels are cast unchecked here; CheckSavedMatch at the end tests their ranges.
    for (PlayerType& type : m.config.player)
        type = static_cast<PlayerType>(r.Byte());
    for (AILevelType& level : m.config.AILevel)
        level = static_cast<AILevelType>(r.Byte());
    // Braced initialisers are evaluated left to right, so the first byte read lands in slot 0.
    m.oldDiceNumber = {r.Byte(), r.Byte()};
    m.oldPointer = r.Byte();
    m.seed = r.Word(8);
    m.diceDraws = r.Word(8);
    m.choiceDraws = r.Word(8);
    // Skips the count, already compared with the length; every byte left is one scripted number.
    r.at += 4;
    m.scripted.reserve(bytes.size() - r.at);
    while (r.at < bytes.size())
        m.scripted.push_back(r.Byte());
    // Catches what single fields cannot show, such as a colour in play without a player.
    if (std::string e = CheckSavedMatch(m); !e.empty()) return refuse(e);
    return m;
}

}  // namespace skyrace::core
