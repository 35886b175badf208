#pragma once
// The turn engine: it drives a match's timeline. It owns the match state, passes every decision
// and every timed step through the door (match_rules) and plays what the door reports: the
// pauses, messages, die rolls and the animations of the colours' players. It holds no rules;
// every question about the board is asked of the rules over the state.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/board.hpp"
#include "core/game_rule.hpp"
#include "core/legal_orders.hpp"
#include "core/match_context.hpp"
#include "core/match_rules.hpp"
#include "core/match_state.hpp"
#include "core/player_control.hpp"
#include "platform/random.hpp"

namespace skyrace::core {

class CentreGameControl;

/// Sees each order the turn engine passes through the door, just before the door gets it: the
/// board then shows everything decided so far, so a test can compare it with the state there.
class DecisionObserver {
  public:
    virtual ~DecisionObserver() = default;
    virtual void Deciding(const Order& order) = 0;
};

/// Sees every order the door accepted, with the state it left, whatever its source (a person,
/// the computer, the dice, a peer's relayed decision): match records are written from it.
class OrderRecorder {
  public:
    virtual ~OrderRecorder() = default;
    virtual void Passed(const Order& order, const MatchState& after) = 0;
};

class GameController {
  public:
    /// Creates the four players (not yet taking part) under `playersNode`.
    GameController(MatchContext& context, BoardInfo& board, platform::Node& playersNode,
                   platform::Node& picker, platform::Node& tmpPicker);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    CentreGameControl* centre = nullptr;
    std::array<std::unique_ptr<PlayerControl>, kColors> player;
    /// The stage the timeline is showing; the state runs ahead of it by the events still to show.
    GameStage stage = GameStage::STAGE_START;
    const GameRule* currentGameRule = nullptr;
    const RuleParameter* rule = nullptr;
    /// A blocked step, jump or flight was shown: the turn's end waits a moment longer.
    bool turnDelay = false;
    bool isAI_Error = false;
    bool isDebug = false;
    /// The random source of the Low computer player.
    platform::Random* random = nullptr;
    /// Told of every order before it is decided; unset (the default), nothing is called.
    DecisionObserver* observer = nullptr;
    /// Told of every order the door accepted; unset (the default), nothing is called.
    OrderRecorder* recorder = nullptr;
    /// Where the computer's colours take their cells from instead of the computer choice (a
    /// replay of a record whose computer decided on another device): a cell, kNoCell to pass,
    /// or nothing to let the computer choose. Unset (the default), the computer chooses.
    std::function<std::optional<int>(PlayerColor)> recordedChoice;
    /// A state the match starts from instead of the fresh one (a resumed match): it must be one
    /// the stored form accepts with the configuration's colours, waiting for a roll. Set before
    /// the match starts.
    std::optional<MatchState> startFrom;

    void ConfigGameRule(const GameRule& currentRule) { currentGameRule = &currentRule; }
    /// Starts the match: creates the players, the start position and the game loop task.
    void Initial();
    /// Makes the colours of the configuration take part (their pieces in the airports) and
    /// starts the state with them. Returns the colour played by the only person, or -1.
    int CreatePlayer();
    void LoadChessInfo();

    // ---- The state and the door. ----
    [[nodiscard]] const MatchState& state() const { return state_; }
    /// Passes `order` through the door and shows at once what it caused (a pick, a take-off, the
    /// start of a move); the rest is shown by the timeline.
    Outcome Decide(const Order& order);
    /// What the colour on turn may do now: exactly the orders Decide accepts (the HUD, keyboard
    /// play and the headless person ask this).
    [[nodiscard]] LegalOrderList LegalOrders() const { return core::LegalOrders(state_, *rule); }
    /// Developer placement (console, tests): piece k of `color` on `cell` at once.
    [[nodiscard]] std::string Place(PlayerColor color, int k, int cell);
    /// Scenario set-up (console, tests): `color` on turn with roll `n`, ready to move.
    bool SetUpTurn(PlayerColor color, int n);
    /// Scenario set-up: `color` on turn before its roll, after `sixes` sixes in a row.
    bool SetUpRoll(PlayerColor color, int sixes);
    /// Scenario set-up: piece k of `color` in its airport, finished or not.
    bool SetFinished(PlayerColor color, int k, bool finished);

    // ---- Views of the state (no rules are decided here). ----
    /// The colour whose turn the timeline is showing, or -1.
    [[nodiscard]] PlayerColor currentPlayer() const { return playing_; }
    [[nodiscard]] int numberOfPlayer() const { return state_.NumberOfPlayers(); }
    [[nodiscard]] int numberOfHumanPlayer() const { return state_.humansAtStart; }
    [[nodiscard]] int playerDiceNumber(PlayerColor c) const {
        return IsColor(c) ? state_.dice[c] : 0;
    }
    [[nodiscard]] bool isGameCompleted() const { return state_.over != 0; }
    /// Colours in finishing order, -1 where none.
    [[nodiscard]] std::array<int, kColors> winState() const;
    [[nodiscard]] int winStateCount() const { return state_.winCount; }
    [[nodiscard]] bool CanMoveChess(PlayerColor playerColor, int diceNumber) const;
    [[nodiscard]] int CheckNumberOfCheesHaveMovement(PlayerColor playerColor, int diceNumber) const;
    [[nodiscard]] int NumberOfChessCanRaise(PlayerColor playerColor) const;
    [[nodiscard]] int numberOfEnemyOnLocation(int location, PlayerColor exceptPlayer) const {
        return state_.numberOfEnemyOnLocation(location, exceptPlayer);
    }
    [[nodiscard]] bool CanKillChessOn(int location, PlayerColor exceptPlayer) const {
        return numberOfEnemyOnLocation(location, exceptPlayer) > 0;
    }
    /// Host: the device of the colour on turn has left, so the computer plays it; true the
    /// first time this is asked for that colour.
    bool MasterCheckPlayerLogout();
    void AI_Error() { isAI_Error = true; }

    // The computer player, asked of the rules over the state.
    [[nodiscard]] int AIFindChessLocation(PlayerColor playerColor);
    /// The computer's touch for the colour on turn, chosen from the pieces its roll left movable.
    [[nodiscard]] int AISolution(PlayerColor playerColor);
    /// The choice at `level` for the colour's current dice number (Low draws from `random`).
    [[nodiscard]] int AIChoice(PlayerColor playerColor, AILevelType level);
    /// AISolution as a task that sets `target`: an Expert colour runs its playouts a slice per
    /// frame (kExpertPlayoutsPerFrame), so the window keeps drawing while it thinks; the choice
    /// is the one AISolution makes at once.
    [[nodiscard]] platform::Task ComputerSolution(PlayerColor playerColor, int& target);

    /// The game loop task; runs until the game-over panel is shown.
    [[nodiscard]] platform::Task GameLoop();

    /// Shows the pieces `captured` (bit 4c + k: piece k of colour c, as a capture leg lists
    /// them) going back to their airports; true if any went.
    bool KillChessOn(std::uint16_t captured);

    // Messages.
    void ShowMessage(std::string_view message);
    void ClearMessage();
    void BlockedMessage();
    void BlockedJumpMessage();
    void BlockedFlyMessage();
    void DelayMessage();

    // Picking and confirming.
    void NeedConfirmMovement();
    void NeedConfirmDisable();
    /// Confirms the picked stack of the colour on turn; a refusal puts it back with "notMove".
    void ConfirmMovement();

    [[nodiscard]] MatchContext& context() const { return context_; }

  private:
    platform::Task PlayerSequenceLoop();
    platform::Task RollDice(PlayerColor playerColor);
    platform::Task ChessMove(PlayerColor c);
    platform::Task CheckComplete();
    platform::Task GameOver();
    /// Shows the end of the roll: the bonus label and the third-six penalty. True when the turn
    /// passed because of the penalty.
    [[nodiscard]] bool PenaltyPassed() const;
    /// Puts the state and the pieces where `startFrom` has them.
    void Restore(const MatchState& from);
    /// When a wait for another device's decision that starts now gives up.
    [[nodiscard]] platform::Micros RemoteDecisionDeadline() const;
    /// The timeline moves on to the colour the state has on turn.
    void FollowTurn();
    [[nodiscard]] std::string_view ColorKey(PlayerColor c, int kind) const;

    MatchContext& context_;
    MatchState state_;
    PlayerColor playing_ = -1;
    /// The match began from `startFrom` in the roll stage: the HUD gets the play order and the
    /// places first.
    bool resumed_ = false;
    /// Colours whose departure the host has already handed to the computer.
    std::array<bool, kColors> handedOver_{};
    /// What the last roll caused (bonus count, penalty, no move), shown after the roll.
    MatchEvents rolled_;
    /// The pieces the last roll left movable (the door's answer, what the computer chooses from).
    std::uint8_t movable_ = 0;
    platform::Node& playersNode_;  // owns the turn engine's task
    platform::TaskHandle loopTask_;
    // Message keys built once: colour label + " Player" / " Turn".
    std::array<std::array<std::string, 2>, kColors> colorKeys_;
};

}  // namespace skyrace::core
