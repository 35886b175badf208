#pragma once
// A match scene for movement tests: board, four players and the turn engine's counting and
// capture operations on one virtual-time frame loop, with ports that record what the core shows.
// Decisions go straight to the players (as an accepted, non-manual touch) and to the turn
// engine's ConfirmMovement, so a test sets up a position, rolls, touches and runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"
#include "core/game_controller.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "core/resolve_move.hpp"
#include "platform/frame_loop.hpp"

namespace skyrace::core::testing {

/// Message keys with the time they were shown.
class RecordingHud : public HudPort {
  public:
    explicit RecordingHud(const platform::Clock& clock) : clock_(clock) {}
    void ShowMessage(std::string_view key) override { shown.emplace_back(key, clock_.now()); }
    [[nodiscard]] std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (const auto& [key, at] : shown)
            k.push_back(key);
        return k;
    }
    std::vector<std::pair<std::string, platform::Micros>> shown;

  private:
    const platform::Clock& clock_;
};

/// Jump, fly and completion sounds in order, with their time.
class RecordingSound : public SoundPort {
  public:
    explicit RecordingSound(const platform::Clock& clock) : clock_(clock) {}
    void PlayJumpSound() override { Add("jump"); }
    void PlayFlySound() override { Add("fly"); }
    void PlayCompletedSound() override { Add("completed"); }
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& [name, at] : played)
            n.push_back(name);
        return n;
    }
    std::vector<std::pair<std::string, platform::Micros>> played;
    /// Called with each sound's name as it plays (to look at the scene at that moment).
    std::function<void(const std::string&)> onPlay;

  private:
    void Add(const char* name) {
        played.emplace_back(name, clock_.now());
        if (onPlay) onPlay(name);
    }
    const platform::Clock& clock_;
};

class RecordingEffects : public EffectsPort {
  public:
    void CreateLightBall() override { ++lightBalls; }
    void DestroyLightBall() override {
        --lightBalls;
        ++destroyedLightBalls;
    }
    void FireLightBall(glm::vec3, float) override { ++lightBallShots; }
    int lightBalls = 0, destroyedLightBalls = 0, lightBallShots = 0;
};

class MatchFixture : public ::testing::Test {
  protected:
    MatchFixture() {
        board.Create(0);
        config.player = {PlayerType::Human, PlayerType::Human, PlayerType::Human,
                         PlayerType::Human};
    }

    /// Makes the colours of the configuration take part with `rules`.
    void Start(const RuleParameter& rules) {
        config.rule() = rules;
        control.ConfigGameRule(config);
        control.CreatePlayer();
    }

    [[nodiscard]] PlayerControl& P(PlayerColor c) const { return *control.player[c]; }
    [[nodiscard]] ChessInfo& Piece(PlayerColor c, int k) const { return *P(c).chess[k]; }
    [[nodiscard]] int CellOf(PlayerColor c, int k) const { return Piece(c, k).currentPosition(); }
    [[nodiscard]] int Count(int cell) const { return board.board.roads[cell].numberOfChess(); }
    [[nodiscard]] const RoadInfo& Road(int cell) const { return board.board.roads[cell]; }

    /// Puts pieces on a cell at once, in the order given (the last one on top).
    void Place(PlayerColor c, std::initializer_list<int> pieces, int cell) {
        for (int k : pieces)
            EXPECT_EQ(control.Place(c, k, cell), "");
        P(c).UpdateChessLabel();
    }
    /// Marks piece k finished (in its airport) or not.
    void Finish(PlayerColor c, int k, bool finished = true) {
        EXPECT_TRUE(control.SetFinished(c, k, finished));
    }

    /// Puts `c` on turn with dice number n.
    void Roll(PlayerColor c, int n) { EXPECT_TRUE(control.SetUpTurn(c, n)); }

    /// The turn engine's end of the turn: the state's step, then the pieces on the final cell
    /// shown going home. Whether any went.
    bool EndTurn(PlayerColor c) {
        const Outcome ended = control.Decide(Order{Order::EndTurn, static_cast<std::int8_t>(c)});
        return P(c).MoveCompletedChess(ended.events);
    }

    // The rules' answers on the match's state.
    [[nodiscard]] bool CanMove(PlayerColor c, int cell, int n, int step) const {
        return canMoveChessOn(control.state(), config.rule(), c, cell, n, step);
    }
    [[nodiscard]] bool Jump(PlayerColor c, int cell, int n) const {
        return CanJump(control.state(), config.rule(), c, cell, n);
    }
    [[nodiscard]] bool ForwardSpace(PlayerColor c, int cell, int n, int step) const {
        return CheckForwardSpace(control.state(), c, cell, n, step);
    }

    /// An accepted touch of the colour on turn, then its confirmation, then time runs out.
    void TouchAndMove(PlayerColor c, int cell) {
        P(c).TouchedChess(cell, false);
        control.ConfirmMovement();
        RunOut();
    }

    void RunOut() { loop.RunUntilIdle(); }
    /// Runs until `done` holds (checked between frames).
    void RunUntil(const std::function<bool()>& done) { loop.RunVirtual(done, 1'000'000); }

    [[nodiscard]] std::vector<int> Cells(PlayerColor c) const {
        std::vector<int> cells;
        for (int k = 0; k < kPiecesPerColor; ++k)
            cells.push_back(CellOf(c, k));
        return cells;
    }

    /// Every cell's count equals the pieces standing on it, and no count is negative.
    void ExpectCountsMatchPieces() const {
        for (int cell = 0; cell < kBoardCells; ++cell) {
            int pieces = 0;
            for (PlayerColor c = 0; c < kColors; ++c) {
                if (P(c).isAvailable) pieces += P(c).hasNumberOfChess(cell);
                if (!control.state().InPlay(c)) continue;
                EXPECT_EQ(P(c).hasNumberOfChess(cell), control.state().hasNumberOfChess(c, cell))
                    << "shown and held differ on cell " << cell;
            }
            EXPECT_EQ(Count(cell), pieces) << "cell " << cell;
            EXPECT_GE(Count(cell), 0);
        }
    }

    void TearDown() override {
        RunOut();
        ExpectCountsMatchPieces();
    }

    [[nodiscard]] Ports MakePorts() {
        Ports ports = Ports::Null();
        ports.hud = &hud;
        ports.sound = &sound;
        ports.effects = &effects;
        return ports;
    }

    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    RecordingHud hud{clock};
    RecordingSound sound{clock};
    RecordingEffects effects;
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop{clock, scheduler, tweens, root};
    MatchContext context{scheduler, tweens, MakePorts()};
    platform::Node& boardNode = root.AddChild("Board");
    platform::Node& playersNode = root.AddChild("Players");
    platform::Node& picker = root.AddChild("Picker");
    platform::Node& tmpPicker = root.AddChild("TmpPicker");
    MakeBoard board{boardNode};
    GameRule config;
    GameController control{context, board.board, playersNode, picker, tmpPicker};
};

inline constexpr PlayerColor kRed = 0, kGreen = 1, kBlue = 2, kYellow = 3;

}  // namespace skyrace::core::testing
