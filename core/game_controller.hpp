#pragma once
// The turn engine: the players of the colours in play, the colour on turn and its dice number,
// the counts every movement rule compares with, captures, and the pick-and-confirm steps.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/board.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "core/player_control.hpp"
#include "platform/random.hpp"

namespace skyrace::core {

class CentreGameControl;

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
    GameStage stage = GameStage::STAGE_START;
    int numberOfPlayer = 0;
    std::vector<PlayerColor> playerSequence;
    int currentPlayerIndex = 0;
    std::array<int, kColors> playerDiceNumber{};
    int bonusTurnCount = 0;
    int numberOfHumanPlayer = 0;
    std::array<bool, kColors> playerAvialable{};
    std::array<int, kColors> winState{-1, -1, -1, -1};
    int winStateCount = 0;
    bool isGameCompleted = false;
    const GameRule* currentGameRule = nullptr;
    const RuleParameter* rule = nullptr;
    bool turnDelay = false;
    bool isAI_Error = false;

    bool isDebug = false;

    void ConfigGameRule(const GameRule& currentRule) { currentGameRule = &currentRule; }
    /// Starts the match: creates the players, the start position and the game loop task.
    void Initial();
    /// Makes the colours of the configuration take part (their pieces in the airports) and
    /// sets the play order to colour order. Returns the colour played by the only person, or -1.
    int CreatePlayer();
    void LoadChessInfo();

    [[nodiscard]] PlayerColor currentPlayer() const;
    /// Makes `color` the colour on turn (it must take part); false if it does not.
    bool SetCurrentPlayer(PlayerColor color);
    /// Advances the turn to the next colour that has not finished and returns it.
    PlayerColor NextPlayer();
    [[nodiscard]] bool CanMoveChess(PlayerColor playerColor, int diceNumber) const;
    [[nodiscard]] int CheckNumberOfCheesHaveMovement(PlayerColor playerColor, int diceNumber) const;
    /// Host: the colour on turn lost its device; it becomes a computer colour. True if so.
    bool MasterCheckPlayerLogout();
    void AI_Error() { isAI_Error = true; }

    // The computer player (stateless; no effect on the board, no message).
    [[nodiscard]] int AIFindChessLocation(PlayerColor playerColor);
    [[nodiscard]] int AISolution(PlayerColor playerColor);
    /// The choice at `level` for the colour's current dice number (Low draws from `random`).
    [[nodiscard]] int AIChoice(PlayerColor playerColor, AILevelType level);

    /// The game loop task; runs until the game-over panel is shown.
    [[nodiscard]] platform::Task GameLoop();

    // Counts and captures.
    [[nodiscard]] int NumberOfChessCanRaise(PlayerColor playerColor) const;
    [[nodiscard]] int numberOfEnemyOnLocation(int location, PlayerColor exceptPlayer) const;
    [[nodiscard]] bool CanKillChessOn(int location, PlayerColor exceptPlayer) const;
    bool KillChessOn(int location, PlayerColor exceptPlayer);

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
    void ConfirmMovement();

    [[nodiscard]] MatchContext& context() const { return context_; }
    /// The random source of the Low computer player.
    platform::Random* random = nullptr;

  private:
    platform::Task PlayerSequenceLoop();
    platform::Task RollDice(PlayerColor playerColor);
    platform::Task ChessMove(PlayerColor c);
    platform::Task CheckComplete();
    platform::Task GameOver();
    /// The unfinished piece's cell when the colour has exactly one, else -1.
    [[nodiscard]] int OnlyPieceCell(PlayerColor c) const;
    void PassTurn();
    [[nodiscard]] std::string_view ColorKey(PlayerColor c, int kind) const;

    MatchContext& context_;
    platform::Node& playersNode_;  // owns the turn engine's task
    platform::TaskHandle loopTask_;
    // Message keys built once: colour label + " Player" / " Turn".
    std::array<std::array<std::string, 2>, kColors> colorKeys_;
};

}  // namespace skyrace::core
