#pragma once
// The turn engine: the players of the colours in play, the colour on turn and its dice number,
// the counts every movement rule compares with, captures, and the pick-and-confirm steps.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "core/board.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "core/player_control.hpp"

namespace skyrace::core {

class CentreGameControl;

class GameController {
  public:
    /// Creates the four players (not yet taking part) under `playersNode`.
    GameController(MatchContext& context, BoardInfo& board, platform::Node& playersNode,
                   platform::Node& picker, platform::Node& tmpPicker);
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

    void ConfigGameRule(const GameRule& currentRule) { currentGameRule = &currentRule; }
    /// Makes the colours of the configuration take part (their pieces in the airports) and
    /// sets the play order to colour order. Returns the colour played by the only person, or -1.
    int CreatePlayer();

    [[nodiscard]] PlayerColor currentPlayer() const;
    /// Makes `color` the colour on turn (it must take part); false if it does not.
    bool SetCurrentPlayer(PlayerColor color);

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

  private:
    MatchContext& context_;
};

}  // namespace skyrace::core
