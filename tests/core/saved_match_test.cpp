// Saved matches: a seeded full-engine match saved at the end of several turns and continued
// from its stored bytes plays the same rest (every event line from the next turn on, the same
// final state) under every rule mix, with persons and computer players of every level; and the
// loader refuses every kind of bad stored match with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/headless_match.hpp"
#include "core/match_options.hpp"
#include "core/match_record.hpp"
#include "core/saved_match.hpp"
#include "core/scenario.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/core/rule_mixes.hpp"

namespace skyrace::core {
namespace {

using testing::RuleMix;

/// A save taken at the end of a turn, with the rolls the match had made by then.
struct SavePoint {
    SavedMatch saved;
    std::size_t rolls = 0;
};

/// Saves the match at the end of every turn.
class SaveEveryTurn final : public OrderRecorder {
  public:
    explicit SaveEveryTurn(const MatchSetup& setup) : setup_(setup) {}
    void Passed(const Order& order, const MatchState& after) override {
        rolls_ += order.kind == Order::Roll ? 1 : 0;
        if (EndsTurn(order, after)) points.push_back({setup_.Save(after), rolls_});
    }
    std::vector<SavePoint> points;

  private:
    const MatchSetup& setup_;
    std::size_t rolls_ = 0;
};

struct Played {
    std::vector<std::string> lines;
    MatchState end;
};

Played PlayToTheEnd(app::HeadlessMatch& match, std::vector<std::string>& lines) {
    EXPECT_TRUE(match.Run());
    return {lines, match.match().control.state()};
}

/// The lines from the one before the roll after the first `rolls` rolls (the turn's message).
std::vector<std::string> FromRoll(const std::vector<std::string>& lines, std::size_t rolls) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("roll ", 0) == 0 && seen++ == rolls)
            return {lines.begin() + static_cast<std::ptrdiff_t>(i == 0 ? 0 : i - 1), lines.end()};
    }
    return {};
}

class SavedMatchMix : public ::testing::TestWithParam<RuleMix> {};

TEST_P(SavedMatchMix, ContinuedFromItsBytesPlaysTheSameRest) {
    const auto& mixes = testing::RuleMixes();
    const auto mix = static_cast<std::size_t>(
        std::find_if(mixes.begin(), mixes.end(),
                     [](const RuleMix& m) { return m.name == GetParam().name; }) -
        mixes.begin());
    app::HeadlessOptions o;
    o.players = {PlayerType::Human, PlayerType::AI, PlayerType::AI, PlayerType::AI};
    // Every mix has a Low computer, whose choices draw from the choice stream.
    o.levels = {AILevelType::Mid, AILevelType::Low, AILevelType::High, AILevelType::Low};
    if (mix % 3 == 2) o.players[2] = PlayerType::None;
    o.rule = GetParam().setB ? 1 : 0;
    for (const auto& [field, value] : GetParam().sets)
        o.sets.emplace_back(field, value);
    o.confirm = mix % 2 == 0;
    o.autoRoll = mix % 3 == 1;
    o.autoMove = mix % 2 == 1;
    o.seed = 40 + mix;
    o.dice = {6, 6, 6, 6, 2};
    platform::MemoryPreferences prefs;
    std::vector<std::string> lines;
    app::HeadlessMatch original(o, prefs, [&](std::string_view l) { lines.emplace_back(l); });
    original.setup().rollDice.oldDiceNumber = {6, 6};
    SaveEveryTurn saves(original.setup());
    original.match().control.recorder = &saves;
    const Played whole = PlayToTheEnd(original, lines);
    ASSERT_GT(saves.points.size(), 8u);

    // The first play-order roll (the other colours' still to come), a turn with scripted
    // numbers left, the middle, and the last turn before the end.
    const std::size_t n = saves.points.size();
    for (const std::size_t turn : {std::size_t{1}, std::size_t{3}, n / 2, n - 1}) {
        const SavePoint& at = saves.points[turn - 1];
        const std::vector<std::uint8_t> bytes = SaveMatch(at.saved);
        EXPECT_EQ(bytes.size(), kSavedMatchFixedSize + at.saved.scripted.size());
        std::string why;
        const auto loaded = LoadMatch(bytes, &why);
        ASSERT_TRUE(loaded) << "turn " << turn << ": " << why;
        ASSERT_EQ(*loaded, at.saved) << turn;

        std::vector<std::string> rest;
        app::HeadlessMatch continued(loaded->config, loaded->seed,
                                     [&](std::string_view l) { rest.emplace_back(l); });
        continued.setup().Restore(*loaded);
        continued.match().control.startFrom = loaded->state;
        const Played after = PlayToTheEnd(continued, rest);
        EXPECT_EQ(after.end.Hash(), whole.end.Hash()) << turn;
        // The places already taken are shown first; then the match goes on line for line.
        const auto places = std::find_if(
            rest.begin(), rest.end(), [](const std::string& l) { return l.rfind("win ", 0) != 0; });
        EXPECT_EQ(std::vector<std::string>(places, rest.end()), FromRoll(whole.lines, at.rolls))
            << turn;
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, SavedMatchMix, ::testing::ValuesIn(testing::RuleMixes()),
                         [](const auto& info) { return testing::MixName(info.param); });

/// Red (a person), Green and Blue in play, Yellow not; at the start, two scripted numbers left.
SavedMatch Sound() {
    GameRule config;
    config.player = {PlayerType::Human, PlayerType::AI, PlayerType::AI, PlayerType::None};
    config.AILevel = {AILevelType::Low, AILevelType::Mid, AILevelType::High, AILevelType::Low};
    config.isNeedConfirm = true;
    SavedMatch m{MatchState::Start(0x07, 0x01), config, 99, {3, 5}, 1, {6, 2}, 0, 0};
    return m;
}

/// One way to spoil a sound saved match, as a change of the match or of its bytes, and the
/// reason the loader must give.
struct Spoilt {
    const char* name;
    void (*match)(SavedMatch&);
    void (*bytes)(std::vector<std::uint8_t>&);
    const char* reason;
};

void PrintTo(const Spoilt& s, std::ostream* os) {
    *os << s.name;
}

class BadSavedMatch : public ::testing::TestWithParam<Spoilt> {};

TEST_P(BadSavedMatch, IsRefusedWithItsReason) {
    SavedMatch m = Sound();
    if (GetParam().match != nullptr) GetParam().match(m);
    std::vector<std::uint8_t> bytes = SaveMatch(m);
    if (GetParam().bytes != nullptr) GetParam().bytes(bytes);
    std::string why;
    EXPECT_FALSE(LoadMatch(bytes, &why));
    EXPECT_EQ(why, GetParam().reason);
}

// Offsets in the stored form: the state's bytes from 1, the rule slot at 70, the switches from
// 71, the play options at 82.
const Spoilt kSpoilt[] = {
    {"OtherVersion", nullptr, [](auto& b) { b[0] = 2; }, "unknown saved match version"},
    {"Empty", nullptr, [](auto& b) { b.clear(); }, "unknown saved match version"},
    {"CutShort", nullptr, [](auto& b) { b.resize(60); }, "saved match has the wrong length"},
    {"ScriptedCountLies", nullptr, [](auto& b) { b.pop_back(); },
     "saved match has the wrong length"},
    {"StateOfAnotherVersion", nullptr, [](auto& b) { b[1] = 7; },
     "match state: unknown match state version"},
    {"UnsoundState", [](SavedMatch& m) { m.state.over = 1; }, nullptr,
     "match state: the match is over outside the game-over stage"},
    {"MidTurn", [](SavedMatch& m) { ASSERT_TRUE(SetUpTurn(m.state, 1, 6)); }, nullptr,
     "the match is in the middle of a turn"},
    {"RuleSlot", [](SavedMatch& m) { m.config.rule().ruleIndex = 4; }, nullptr,
     "rule slot out of range"},
    {"RuleNumber", [](SavedMatch& m) { m.config.rule().triple6 = 4; }, nullptr,
     "rule switch triple6 out of range"},
    {"FlagTwo", nullptr, [](auto& b) { b[71 + 2] = 2; }, "rule switch isTrackedMove out of range"},
    {"PlayOptionBit", nullptr, [](auto& b) { b[82] |= 8; }, "play options out of range"},
    {"PlayerType", [](SavedMatch& m) { m.config.player[1] = static_cast<PlayerType>(3); }, nullptr,
     "player type of Green out of range"},
    // This tree knows three strengths: a fourth is refused.
    {"Level", [](SavedMatch& m) { m.config.AILevel[2] = static_cast<AILevelType>(kAILevels); },
     nullptr, "computer level of Blue out of range"},
    {"InPlayWithoutPlayer", [](SavedMatch& m) { m.config.player[2] = PlayerType::None; }, nullptr,
     "Blue is in play without a player"},
    {"PlayerNotInPlay", [](SavedMatch& m) { m.config.player[3] = PlayerType::AI; }, nullptr,
     "Yellow has a player but is not in play"},
    {"PersonTypedComputer", [](SavedMatch& m) { m.config.player[0] = PlayerType::AI; }, nullptr,
     "Red is played by a person but typed as the computer"},
    {"PersonsAtStart", [](SavedMatch& m) { m.config.player[1] = PlayerType::Human; }, nullptr,
     "persons at the start disagree with the player types"},
    {"RememberedNumber", [](SavedMatch& m) { m.oldDiceNumber[1] = 7; }, nullptr,
     "remembered dice number out of range"},
    {"DiceSlot", [](SavedMatch& m) { m.oldPointer = 2; }, nullptr, "dice slot out of range"},
    {"ScriptedNumber", nullptr, [](auto& b) { b.back() = 0; }, "scripted dice number out of range"},
    {"TooManyNumbers", [](SavedMatch& m) { m.state.diceDrawn = kMaxSavedDiceNumbers + 1; }, nullptr,
     "too many dice numbers for a match"},
    {"StreamAhead", [](SavedMatch& m) { m.choiceDraws = kDrawSlack + 1; }, nullptr,
     "stream draws out of range for the dice numbers taken"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BadSavedMatch, ::testing::ValuesIn(kSpoilt),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavedMatch, APersonTakenOverByTheComputerLoadsAndStartsItsSetupWhereItWas) {
    SavedMatch m = Sound();
    // The person's colour was handed to the computer: still typed a person, no longer one.
    m.state.human = 0;
    m.state.diceDrawn = 10;
    m.diceDraws = 13;
    m.choiceDraws = 4;
    const auto loaded = LoadMatch(SaveMatch(m));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(*loaded, m);
    const MatchSetup setup(*loaded);
    EXPECT_EQ(setup.diceRandom.drawn(), 13u);
    EXPECT_EQ(setup.choiceRandom.drawn(), 4u);
    EXPECT_EQ(setup.Save(m.state), m);
}

}  // namespace
}  // namespace skyrace::core
