// The turn engine, the computer player and the dice source on scripted dice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/match.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core {
namespace {

using platform::ScriptedRandom;

/// Records what the match display is asked to show.
struct RecordingHud : HudPort {
    void ShowMessage(std::string_view key) override { messages.emplace_back(key); }
    void BonusTrunCountLabel(int color, int count) override { bonus.push_back({color, count}); }
    void PlayerWinState(int color, int rank) override { wins.push_back({color, rank}); }
    void LoadGameoverMenu(const std::array<int, 4>&) override { gameOver = true; }
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> bonus;
    std::vector<std::pair<int, int>> wins;
    bool gameOver = false;
};

struct RecordingLog : MatchLog {
    void Rolled(int color, int n) override { rolls.push_back({color, n}); }
    void Touched(int color, int cell) override { touches.push_back({color, cell}); }
    std::vector<std::pair<int, int>> rolls;
    std::vector<std::pair<int, int>> touches;
};

/// A local match on virtual time with scripted dice and recording ports.
struct MatchFixture {
    explicit MatchFixture(std::vector<PlayerType> players, int rule = 0, std::vector<int> dice = {},
                          std::uint64_t seed = 7)
        : scheduler(clock),
          tweens(clock),
          loop(clock, scheduler, tweens, root),
          random({}, seed),
          rollDice(random) {
        platform::MemoryPreferences prefs;
        config.LoadRule(rule, prefs);
        for (int c = 0; c < kColors; ++c) {
            config.SetPlayer(c, players[c]);
            config.SetAILevel(c, AILevelType::Mid);
        }
        config.isAutoRoll = true;
        rollDice.scripted.assign(dice.begin(), dice.end());
        Ports ports = Ports::Null();
        ports.hud = &hud;
        ports.log = &log;
        match = std::make_unique<Match>(scheduler, tweens, root, config, ports, rollDice);
        match->control.random = &random;
    }

    void Start() { match->Start(); }
    /// Runs until `done` holds (or the match ends, or a long virtual time passed).
    void RunUntil(const std::function<bool()>& done) {
        loop.RunVirtual([&] { return done() || hud.gameOver; }, 5'000'000);
    }
    void RunToEnd() {
        RunUntil([] { return false; });
    }

    [[nodiscard]] std::size_t Count(const std::string& key) const {
        return static_cast<std::size_t>(std::count(hud.messages.begin(), hud.messages.end(), key));
    }
    /// Index of the first message `key` at or after `from`, or npos.
    [[nodiscard]] std::size_t Find(const std::string& key, std::size_t from = 0) const {
        for (std::size_t i = from; i < hud.messages.size(); ++i) {
            if (hud.messages[i] == key) return i;
        }
        return std::string::npos;
    }
    GameController& control() { return match->control; }
    PlayerControl& player(int c) { return *match->control.player[c]; }

    platform::Clock clock;
    platform::Scheduler scheduler;
    platform::Tweens tweens;
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop;
    ScriptedRandom random;
    RollDice rollDice;
    GameRule config;
    RecordingHud hud;
    RecordingLog log;
    std::unique_ptr<Match> match;
};

constexpr PlayerType H = PlayerType::Human;
constexpr PlayerType A = PlayerType::AI;
constexpr PlayerType N = PlayerType::None;

TEST(RollDice, ThirdEqualNumberIsDampedButStillPossible) {
    // 4, 4, then a third 4: a 0..2 draw of 0 replaces it by a fresh draw (5), any other keeps it.
    ScriptedRandom replaced({4, 4, 4, 0, 5});
    RollDice a(replaced);
    EXPECT_EQ(a.Number(), 4);
    EXPECT_EQ(a.Number(), 4);
    EXPECT_EQ(a.Number(), 5);
    ScriptedRandom kept({4, 4, 4, 1});
    RollDice b(kept);
    (void)b.Number();
    (void)b.Number();
    EXPECT_EQ(b.Number(), 4);
    // The ring remembers only the last two, and the first two draws of a run are plain.
    EXPECT_EQ(b.oldPointer, 1);
}

TEST(RollDice, AlwaysWithinOneToSixAndNearFair) {
    platform::SeededRandom random(99);
    RollDice dice(random);
    std::array<int, 7> seen{};
    for (int i = 0; i < 60000; ++i) {
        const int n = dice.Number();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        ++seen[n];
    }
    for (int n = 1; n <= 6; ++n)
        EXPECT_NEAR(seen[n], 10000, 600) << n;
}

TEST(RollDice, ScriptedNumbersComeFirstAndSkipInvalidOnes) {
    ScriptedRandom random({3});
    RollDice dice(random);
    dice.scripted = {6, 9, 0, 2};
    EXPECT_EQ(dice.Number(), 6);
    EXPECT_EQ(dice.Number(), 2);
    EXPECT_EQ(dice.Number(), 3);  // then the random source
}

TEST(TurnEngine, PlayOrderByHighestRollTiesToTheLowerColour) {
    MatchFixture m({A, A, A, A}, 0, {4, 6, 6, 2});
    m.Start();
    m.RunUntil([&] { return m.Find("Play Order") != std::string::npos; });
    EXPECT_EQ(m.control().state().sequence, (std::array<std::int8_t, 4>{1, 2, 0, 3}));
    const std::vector<std::string> opening(m.hud.messages.begin(), m.hud.messages.begin() + 3);
    EXPECT_EQ(opening, (std::vector<std::string>{"Ready", "Sequence", "Go"}));
    m.RunUntil([&] { return m.Find("Green Turn") != std::string::npos; });
    EXPECT_NE(m.Find("Green Turn"), std::string::npos);
}

TEST(TurnEngine, ThreeColoursNeverYieldTheMissingOne) {
    MatchFixture m({A, A, A, N}, 0, {}, 3);
    m.Start();
    m.RunToEnd();
    EXPECT_EQ(m.control().state().sequenceLength, 3);
    for (const auto& [c, n] : m.log.rolls)
        EXPECT_NE(c, 3);
    EXPECT_TRUE(m.hud.gameOver);
}

struct TripleSixCase {
    const char* name;
    int triple6;
    bool finishedGoesBack;  // a finished piece comes back into play
    bool boardPiecesGoBack;
};

class TripleSix : public ::testing::TestWithParam<TripleSixCase> {};

TEST_P(TripleSix, ThirdSixIsPunishedAsTheRuleSays) {
    const TripleSixCase& t = GetParam();
    // Red and Green; Red wins the order roll, then rolls 6, 6, 6; Green rolls 1 afterwards.
    MatchFixture m({A, A, N, N}, 0, {6, 1, 6, 6, 6, 1});
    m.config.rule().triple6 = t.triple6;
    m.Start();
    PlayerControl& red = m.player(0);
    m.control().SetFinished(0, 3, true);  // as if it had finished: upside down in the airport
    m.RunUntil([&] { return m.log.rolls.size() >= 6; });
    m.RunUntil([&] { return m.Find("Green Turn") != std::string::npos; });
    // The count shows 2 after the second six and 3 after the third.
    std::vector<int> counts;
    for (const auto& [c, n] : m.hud.bonus) {
        if (c == 0 && n > 0) counts.push_back(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 3}));
    int onBoard = 0;
    for (const ChessInfo* piece : red.chess)
        onBoard += piece->currentPosition() != 80 ? 1 : 0;
    EXPECT_EQ(onBoard == 0, t.boardPiecesGoBack);
    EXPECT_EQ(!red.chess[3]->isCompleted, t.finishedGoesBack);
    EXPECT_EQ(m.control().state().sixes, 0);
    EXPECT_EQ(m.control().currentPlayer(), 1);
}

INSTANTIATE_TEST_SUITE_P(Rules, TripleSix,
                         ::testing::Values(TripleSixCase{"AllBack", 0, true, true},
                                           TripleSixCase{"UnfinishedBack", 1, false, true},
                                           TripleSixCase{"NoPenaltyPlayed", 2, false, false},
                                           TripleSixCase{"NotPlayedNoPenalty", 3, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurnEngine, TripleSixWithoutPenaltyKeepsCounting) {
    MatchFixture m({A, A, N, N}, 0, {6, 1, 6, 6, 6, 6, 6, 1});
    m.config.rule().triple6 = 2;
    m.Start();
    m.RunUntil([&] { return m.hud.bonus.size() >= 5; });
    std::vector<int> counts;
    for (const auto& [c, n] : m.hud.bonus) {
        if (c == 0) counts.push_back(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 4, 5, 0}));
}

TEST(TurnEngine, BonusTurnThenNoMovePassesToTheNextColoursOwnTurn) {
    // Red: 6 (three pieces off), then 3 with nothing... all pieces can move, so use set B
    // (startNumber 1): a 6 raises one piece; then a 3 moves it; Green rolls 2 in its airport:
    // no move, and Red's turn follows with its own turn message.
    MatchFixture m({A, A, N, N}, 1, {6, 1, 6, 3, 2, 4});
    m.Start();
    m.RunUntil([&] { return m.log.rolls.size() >= 6; });
    const std::size_t bonus = m.Find("Bonus Turn");
    ASSERT_NE(bonus, std::string::npos);
    const std::size_t green = m.Find("Green Turn", bonus);
    ASSERT_NE(green, std::string::npos);
    EXPECT_NE(m.Find("notMove", green), std::string::npos);
    EXPECT_NE(m.Find("Red Turn", green), std::string::npos);
    EXPECT_EQ(m.Count("Bonus Turn"), 1u);
}

TEST(TurnEngine, BlockedMoveShowsBlockAndPausesBeforeTheNextColour) {
    // Set B. Red's piece on 32 (one past its start cell 31) with two Green pieces on 34: a roll
    // of 4 steps to 33, is blocked, rebounds to 31 and stops there with a step left: "Block",
    // and the next colour's turn starts after the extra second.
    MatchFixture m({A, A, N, N}, 1, {6, 1, 4, 5});
    m.Start();
    (void)m.control().Place(0, 0, 32);
    (void)m.control().Place(1, 0, 34);
    (void)m.control().Place(1, 1, 34);
    m.RunUntil([&] { return m.Count("Block") > 0; });
    ASSERT_EQ(m.Count("Block"), 1u);
    const platform::Micros blockedAt = m.clock.now();
    m.RunUntil([&] { return m.Find("Green Turn") != std::string::npos; });
    EXPECT_EQ(m.player(0).chess[0]->currentPosition(), 31);
    // 1 s pause in the move, 0.5 s after it, then the extra 1 s, then 0.25 s before the message.
    EXPECT_GE(m.clock.now() - blockedAt, platform::ToMicros(2.75));
    EXPECT_FALSE(m.control().turnDelay);
}

TEST(TurnEngine, PersonsLastPieceMovesByItselfWithAutoMove) {
    MatchFixture m({H, A, N, N}, 0, {6, 1, 6});
    m.config.isAutoMove = true;
    m.Start();
    PlayerControl& red = m.player(0);
    for (int k = 1; k < 4; ++k)
        m.control().SetFinished(0, k, true);
    m.RunUntil([&] { return m.log.touches.size() >= 1; });
    EXPECT_EQ(m.log.touches.front(), (std::pair<int, int>{0, 80}));
    m.RunUntil([&] { return !red.isPlayerTurn && red.chess[0]->currentPosition() == 76; });
    EXPECT_EQ(red.chess[0]->currentPosition(), 76);
    EXPECT_EQ(m.Count("notMove"), 0u);
    EXPECT_EQ(m.Count("Select"), 0u);
}

TEST(TurnEngine, OnePlayerFinishEndsTheMatchAtOnce) {
    MatchFixture m({A, A, A, A}, 0, {}, 11);
    m.config.rule().isOnePlayerFinishEngGame = true;
    m.Start();
    m.RunToEnd();
    ASSERT_TRUE(m.hud.gameOver);
    EXPECT_EQ(m.hud.wins.size(), 1u);
}

TEST(TurnEngine, ThreeColoursEndWhenOneIsLeft) {
    MatchFixture m({A, A, A, N}, 0, {}, 8);
    m.Start();
    m.RunToEnd();
    ASSERT_TRUE(m.hud.gameOver);
    EXPECT_EQ(m.hud.wins.size(), 2u);
    EXPECT_EQ(m.control().winStateCount(), 2);
}

TEST(TurnEngine, APersonOnTurnIsWaitedFor) {
    MatchFixture m({H, A, N, N}, 0, {6, 1, 2});  // Red first; its 2 raises a piece
    m.Start();
    m.RunUntil([&] { return m.Find("Select") != std::string::npos; });
    ASSERT_EQ(m.control().currentPlayer(), 0);
    EXPECT_EQ(m.match->context.touchColor, 0);
    const std::size_t rolls = m.log.rolls.size();
    m.loop.RunVirtual([] { return false; }, 10'000);
    EXPECT_EQ(m.log.rolls.size(), rolls);
}

// ---- The computer player's choice (Mid and High) on set positions. ----

struct ChoiceFixture : MatchFixture {
    ChoiceFixture() : MatchFixture({A, A, N, N}, 0) {
        Start();  // creates the pieces; the loop is still in its opening pause
    }
    int Choose(AILevelType level, int dice) {
        control().SetUpTurn(0, dice);
        return control().AIChoice(0, level);
    }
};

TEST(ComputerPlayer, MidPrefersTakeOffToAPlainSixButAJumpingSixBeatsIt) {
    ChoiceFixture f;
    (void)f.control().Place(0, 0, 33);             // 6 steps to 39 (Green's... not Red's colour)
    EXPECT_EQ(f.Choose(AILevelType::Mid, 6), 80);  // take-off 7 > 6
    (void)f.control().Place(0, 0, 34);             // 6 steps to 40 (Red), jump to 44: 10
    EXPECT_EQ(f.Choose(AILevelType::Mid, 6), 34);
}

TEST(ComputerPlayer, HighPrefersACaptureAndBetweenCapturesTheLongerMove) {
    ChoiceFixture f;
    (void)f.control().Place(0, 0, 33);
    (void)f.control().Place(0, 1, 30);
    (void)f.control().Place(1, 0, 35);  // piece 0 reaches it with 2
    EXPECT_EQ(f.Choose(AILevelType::High, 2), 33);
    EXPECT_EQ(f.Choose(AILevelType::Mid, 2), 80);  // Mid: a take-off (7) over a capture
    (void)f.control().Place(1, 1, 32);             // piece 1 captures too, then jumps on to 36
    EXPECT_EQ(f.Choose(AILevelType::High, 2), 30);
}

TEST(ComputerPlayer, ExactFinishScoresTwelveAndBounceCountsBack) {
    ChoiceFixture f;
    (void)f.control().Place(0, 0, 54);  // three from the final cell
    // The look-ahead resolves the move on a copy of the state.
    auto distance = [&](int step) {
        MatchState s = f.control().state();
        return ResolveMove(s, f.config.rule(), 0, 54, 0b0001, 1, step, 0).distance;
    };
    EXPECT_EQ(distance(3), 12);
    EXPECT_EQ(distance(5), 1);  // 3 on, 2 back
    (void)f.control().Place(0, 1, 10);
    EXPECT_EQ(f.Choose(AILevelType::Mid, 3), 54);
}

TEST(ComputerPlayer, MidKeepsTheLowerPieceOnEqualScores) {
    ChoiceFixture f;
    (void)f.control().Place(0, 2, 13);
    (void)f.control().Place(0, 1, 14);
    EXPECT_EQ(f.Choose(AILevelType::Mid, 1), 14);  // piece 1 comes first in number order
}

TEST(ComputerPlayer, LowPicksOnlyMovablePiecesEachAboutHalfTheTime) {
    ChoiceFixture f;
    (void)f.control().Place(0, 0, 13);
    (void)f.control().Place(0, 1, 20);
    platform::SeededRandom random(4);
    f.control().random = &random;
    std::map<int, int> picks;
    for (int i = 0; i < 2000; ++i)
        ++picks[f.Choose(AILevelType::Low, 3)];  // 3: no take-off
    EXPECT_EQ(picks.size(), 2u);
    EXPECT_NEAR(picks[13], 1000, 120);
    EXPECT_NEAR(picks[20], 1000, 120);
}

TEST(ComputerPlayer, NoCandidateGivesMinusOne) {
    ChoiceFixture f;
    EXPECT_EQ(f.Choose(AILevelType::Mid, 3), -1);  // all home, set A: 3 raises none
    EXPECT_EQ(f.Choose(AILevelType::High, 3), -1);
    EXPECT_EQ(f.Choose(AILevelType::Low, 3), -1);
}

}  // namespace
}  // namespace skyrace::core
