// The board shows the state and works nothing out: seeded matches under every rule mix, with
// computer colours and persons who pick stacks and choose how many of them move, played by the
// full turn engine on virtual time. Whenever an order reaches the door, every piece node stands
// where the state has its piece: its cell, its finished flag and, once no animation runs, its
// place in its stack (height over the cell; its own slot in the airport), and every cell's count
// is the state's.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/match.hpp"
#include "platform/frame_loop.hpp"
#include "platform/seeded_random.hpp"
#include "tests/core/rule_mixes.hpp"

namespace skyrace::core {
namespace {

using testing::RuleMix;

/// Where the state says piece k of colour c stands, as the board draws it.
glm::vec3 ShownPlace(const BoardInfo& board, const MatchState& s, PlayerColor c, int k) {
    const RoadInfo& road = board.roads[s.cell[c][k]];
    return s.cell[c][k] == movingOrder[c][kRouteAirport] ? road.ChessPosition(k)
                                                         : road.ChessPosition(s.level[c][k]);
}

/// The persons' hands: on "Select" a person touches one of the stacks the door lists as able to
/// move, and when asked how many, keeps a count that may move (drawn from `random`).
class Persons final : public HudPort, public ConfirmPanelPort {
  public:
    explicit Persons(platform::Random& random) : random_(random) {}
    void Attach(Match& match) { match_ = &match; }
    [[nodiscard]] bool over() const { return over_; }

    void ShowMessage(std::string_view key) override {
        if (key == "Select") Later(0.5, [this] { Touch(); });
    }
    void LoadGameoverMenu(const std::array<int, 4>&) override { over_ = true; }
    void SelectNumberOfChess(int color, int) override {
        Later(0.4, [this, color] {
            const LegalOrderList legal = match_->control.LegalOrders();
            const LegalStack* picked = legal.StackOn(match_->control.state().pickCell);
            if (legal.color != color || picked == nullptr) return;
            match_->centre.PlayerSelectHowManyChess(color, Draw(picked->counts));
        });
    }

  private:
    void Later(double seconds, std::function<void()> fn) {
        match_->context.scheduler.Delay(seconds, std::move(fn), match_->playersNode);
    }
    /// One of the set bits of `bits`.
    int Draw(unsigned bits) {
        int n = random_.Uniform(0, std::popcount(bits) - 1);
        for (int b = 0;; ++b) {
            if ((bits >> b & 1) != 0 && n-- == 0) return b;
        }
    }
    void Touch() {
        const PlayerColor c = match_->context.touchColor;
        const LegalOrderList legal = match_->control.LegalOrders();
        if (!IsColor(c) || legal.color != c || !match_->control.state().IsHuman(c)) return;
        unsigned choices = 0;
        for (int i = 0; i < legal.stackCount; ++i) {
            if (legal.stacks[i].counts != 0 && !legal.stacks[i].picked) choices |= 1u << i;
        }
        if (choices == 0) return;
        match_->control.player[c]->UserTouchedChess(legal.stacks[Draw(choices)].cell);
    }

    platform::Random& random_;
    Match* match_ = nullptr;
    bool over_ = false;
};

/// Compares the board with the state whenever an order reaches the door.
class BoardCheck final : public DecisionObserver {
  public:
    BoardCheck(const Match& match, const platform::Tweens& tweens)
        : match_(match), tweens_(tweens) {}

    void Deciding(const Order& order) override {
        ++checks;
        // A piece on its way home is on its airport already; only its height lags.
        const bool settled = tweens_.idle();
        placesChecked += settled ? 1 : 0;
        Compare(settled, order);
    }

    void Compare(bool places, const Order& order) {
        if (failed_) return;
        const MatchState& s = match_.control.state();
        const BoardInfo& board = match_.board.board;
        for (PlayerColor c = 0; c < kColors; ++c) {
            if (!s.InPlay(c)) continue;
            for (int k = 0; k < kPiecesPerColor; ++k) {
                const ChessInfo& piece = *match_.control.player[c]->chess[k];
                const std::string what = std::string(kColorLabel[c]) + " piece " +
                                         std::to_string(k) + " before order kind " +
                                         std::to_string(order.kind);
                Expect(piece.currentPosition() == s.cell[c][k],
                       what + ": cell " + std::to_string(s.cell[c][k]));
                Expect(piece.isCompleted == s.IsFinished(c, k), what + ": finished flag");
                if (!places) continue;
                const glm::vec3 shown = piece.node().WorldPosition();
                const glm::vec3 held = ShownPlace(board, s, c, k);
                Expect(std::abs(shown.x - held.x) + std::abs(shown.y - held.y) +
                               std::abs(shown.z - held.z) <
                           1e-3f,
                       what + ": stack place " + std::to_string(s.level[c][k]));
            }
        }
        for (int cell = 0; cell < kBoardCells; ++cell) {
            Expect(board.roads[cell].numberOfChess() == s.TotalCount(cell),
                   "count of cell " + std::to_string(cell));
        }
    }

    int checks = 0;
    int placesChecked = 0;

  private:
    void Expect(bool holds, const std::string& what) {
        if (holds) return;
        ADD_FAILURE() << what;
        failed_ = true;  // one failure tells; the rest would repeat it
    }

    const Match& match_;
    const platform::Tweens& tweens_;
    bool failed_ = false;
};

/// One seeded match of the full engine with the board checked at every order.
struct Scene {
    Scene(const RuleMix& mix, int seed)
        : loop(clock, scheduler, tweens, root),
          diceRandom(4400 + static_cast<std::uint64_t>(seed)),
          choiceRandom(17 + static_cast<std::uint64_t>(seed)),
          handRandom(230 + static_cast<std::uint64_t>(seed)),
          dice(diceRandom),
          persons(handRandom) {
        config.rule() = mix.Rule();
        config.isAutoRoll = true;
        config.isNeedConfirm = seed % 4 == 3;
        static constexpr std::array<AILevelType, 3> kLevels = {AILevelType::Low, AILevelType::Mid,
                                                               AILevelType::High};
        for (PlayerColor c = 0; c < kColors; ++c) {
            // Persons on seats that move with the seed; a seat left empty now and then.
            const int role = (seed + 3 * c) % 7;
            config.SetPlayer(c, role < 2    ? PlayerType::Human
                                : role == 6 ? PlayerType::None
                                            : PlayerType::AI);
            config.SetAILevel(c, kLevels[(seed + c) % 3]);
        }
        Ports ports = Ports::Null();
        ports.hud = &persons;
        ports.confirm = &persons;
        match = std::make_unique<Match>(scheduler, tweens, root, config, ports, dice);
        match->control.random = &choiceRandom;
        persons.Attach(*match);
        check = std::make_unique<BoardCheck>(*match, tweens);
        match->control.observer = check.get();
    }

    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop;
    GameRule config;
    platform::SeededRandom diceRandom;
    platform::SeededRandom choiceRandom;
    platform::SeededRandom handRandom;
    RollDice dice;
    Persons persons;
    std::unique_ptr<Match> match;
    std::unique_ptr<BoardCheck> check;
};

class BoardFollowsState : public ::testing::TestWithParam<RuleMix> {};

TEST_P(BoardFollowsState, AtEveryOrderEveryPieceStandsWhereTheStateHasIt) {
#ifdef NDEBUG
    constexpr int kSeeds = 14;
#else
    constexpr int kSeeds = 3;
#endif
    int checks = 0;
    int placesChecked = 0;
    for (int seed = 0; seed < kSeeds; ++seed) {
        Scene scene(GetParam(), seed);
        scene.match->Start();
        scene.loop.RunVirtual([&scene] { return scene.persons.over(); }, 20'000'000);
        ASSERT_TRUE(scene.persons.over()) << "seed " << seed << " did not end";
        scene.loop.RunUntilIdle();
        scene.check->Compare(true, Order{Order::EndTurn, -1});
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        checks += scene.check->checks;
        placesChecked += scene.check->placesChecked;
    }
    EXPECT_GT(checks, 1000);
    // Most orders come when nothing moves; only a piece on its way home keeps the rest back.
    EXPECT_GT(placesChecked * 4, checks * 3);
}

INSTANTIATE_TEST_SUITE_P(Rules, BoardFollowsState, ::testing::ValuesIn(testing::RuleMixes()),
                         [](const auto& info) { return testing::MixName(info.param); });

}  // namespace
}  // namespace skyrace::core
