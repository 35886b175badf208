/*
 * Holds the state of a running match and keeps the pieces on the board in step with it. Orders go
 * through Decide, which applies them to the state and then replays the resulting events on the
 * player controls; placing, restoring and set-up calls likewise change the state first and the
 * pieces after. Computer decisions read the same state, and ComputerSolution spreads the costly
 * ones over frames. CreatePlayer has to run before orders are decided, since it sets the rule they
 * are judged by.
 */
#include "core/game_controller.hpp"

#include <string>

#include "core/can_move_chess_on.hpp"
#include "core/centre_game_control.hpp"
#include "core/computer_choice.hpp"
#include "core/expert_choice.hpp"
#include "core/scenario.hpp"
#include "core/take_off.hpp"

namespace skyrace::core {

GameController::GameController(MatchContext& context, BoardInfo& board, platform::Node& playersNode,
                               platform::Node& picker, platform::Node& tmpPicker)
    : context_(context), playersNode_(playersNode) {
    // Controls are made for all the colours, in play or not, so later code can index `player` with
    // any valid colour.
    for (PlayerColor c = 0; c < kColors; ++c) {
        platform::Node& node = playersNode.AddChild("Player-" + std::string(kColorLabel[c]));
        player[c] =
            std::make_unique<PlayerControl>(context, *this, board, node, picker, tmpPicker, c);
        colorKeys_[c] = {std::string(kColorLabel[c]) + " Player",
                         std::string(kColorLabel[c]) + " Turn"};
    }
}

GameController::~GameController() = default;

int GameController::CreatePlayer() {
    rule = currentGameRule ? &currentGameRule->rule() : nullptr;
    std::uint8_t inPlay = 0;
    std::uint8_t humans = 0;
    int humanColor = -1;
    for (PlayerColor c = 0; c < kColors; ++c) {
        // Without a rule set each colour counts as None, and the match starts with nobody in play.
        const PlayerType type = currentGameRule ? currentGameRule->player[c] : PlayerType::None;
        if (type == PlayerType::None) continue;
        // One bit per colour: colours 0 and 2 in play give 0b0101.
        inPlay = static_cast<std::uint8_t>(inPlay | 1u << c);
        if (type == PlayerType::Human) {
            humans = static_cast<std::uint8_t>(humans | 1u << c);
            humanColor = c;
        }
        player[c]->centre = centre;
        player[c]->Available();
    }
    state_ = MatchState::Start(inPlay, humans);
    playing_ = state_.Current();
    handedOver_ = {};
    std::array<bool, kColors> available{};
    for (PlayerColor c = 0; c < kColors; ++c)
        available[c] = state_.InPlay(c);
    // humanColor holds the last person found, so it is meaningful only when there is exactly one;
    // otherwise -1 goes to the display and the caller.
    const int onlyHuman = state_.NumberOfHumans() == 1 ? humanColor : -1;
    context_.ports.hud->CreatePlayer(available, onlyHuman);
    return onlyHuman;
}

// Lists the colours in finishing order, with -1 for places not yet taken: colours 3 and then 1
// home give {3, 1, -1, -1}.
std::array<int, kColors> GameController::winState() const {
    std::array<int, kColors> w{-1, -1, -1, -1};
    for (int i = 0; i < state_.winCount; ++i)
        w[i] = state_.winOrder[i];
    return w;
}

// The observer hears of an order before it is applied, the recorder and the hub only after it was
// accepted. A refused order returns early and moves no piece. By the time the player controls are
// called, state_ already holds the result of the whole order.
Outcome GameController::Decide(const Order& order) {
    if (observer != nullptr) observer->Deciding(order);
    Outcome o = Apply(state_, *rule, order);
    if (!o.accepted()) return o;
    if (recorder != nullptr) recorder->Passed(order, state_);
    if (centre != nullptr && centre->hub() != nullptr) centre->hub()->OrderPassed(order, state_);
    bool firstRaise = true;
    for (const MatchEvent& e : o.events) {
        // Events for no single colour, such as the end of the match with colour -1, have no player
        // to act on.
        if (!IsColor(e.color)) continue;
        PlayerControl& p = *player[e.color];
        switch (e.kind) {
            case MatchEvent::Picked:
                p.PickupChess(e.a, static_cast<std::uint8_t>(e.b),
                              MovesWholeStack(*rule, e.color, e.a));
                break;
            case MatchEvent::PutBack:
                p.ReturnPickup();
                break;
            case MatchEvent::Kept:
                p.KeepPicked(e.a);
                break;
            case MatchEvent::Raised:
                context_.touchColor = -1;
                // Several pieces can be raised by one order; the flag tells the player which of
                // these calls is the first.
                p.RaiseChess(e.a, e.b, firstRaise);
                firstRaise = false;
                break;
            case MatchEvent::Moved:
                // The steps come from the outcome's move, not from the event, which only says when
                // to start.
                p.MoveChessWithStep(o.move);
                break;
            default:
                break;
        }
    }
    return o;
}

// Returns an error text, or an empty string on success. The state is asked first, so a refused
// placement leaves the piece where it was.
std::string GameController::Place(PlayerColor color, int k, int cell) {
    if (std::string e = PlacePiece(state_, color, k, cell); !e.empty()) return e;
    player[color]->ForceChessGoTo(k, cell);
    return {};
}

// Takes over a saved state and rebuilds the pieces of the colours in play from it. The cells are
// set first, then the completed flags, and the labels last.
void GameController::Restore(const MatchState& from) {
    state_ = from;
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (!state_.InPlay(c)) continue;
        PlayerControl& p = *player[c];
        // Stacks are built from the bottom up, so each piece lands at its own place.
        for (int place = 0; place < kPiecesPerColor; ++place) {
            for (int k = 0; k < kPiecesPerColor; ++k) {
                if (state_.level[c][k] == place) p.ForceChessGoTo(k, state_.cell[c][k]);
            }
        }
        for (int k = 0; k < kPiecesPerColor; ++k)
            p.chess[k]->isCompleted = state_.IsFinished(c, k);
        p.UpdateChessLabel();
    }
    playing_ = state_.Current();
    stage = state_.stage;
    // Set only for a state saved before a roll; one saved in the middle of a move does not count
    // as resumed here.
    resumed_ = stage == GameStage::STAGE_ROLL;
}

// Puts a colour on turn with a roll already made. Besides the state it marks the player as on turn
// and lets that colour touch; SetUpRoll does neither, because the dice come first.
bool GameController::SetUpTurn(PlayerColor color, int n) {
    if (!core::SetUpTurn(state_, color, n)) return false;
    playing_ = color;
    player[color]->isPlayerTurn = true;
    context_.touchColor = color;
    return true;
}

bool GameController::SetUpRoll(PlayerColor color, int sixes) {
    if (!core::SetUpRoll(state_, color, sixes)) return false;
    playing_ = color;
    return true;
}

bool GameController::SetFinished(PlayerColor color, int k, bool finished) {
    if (!core::SetFinished(state_, color, k, finished)) return false;
    PlayerControl& p = *player[color];
    // The piece goes to its base whether it is being marked finished or unfinished; the flag alone
    // tells the two apart.
    p.ForceChessGoTo(k, p.basePosition());
    p.chess[k]->isCompleted = finished;
    return true;
}

void GameController::FollowTurn() {
    // Decide does not touch playing_, so after an order that passes the turn on it still names the
    // earlier colour until this is called.
    playing_ = state_.Current();
}

bool GameController::CanMoveChess(PlayerColor c, int diceNumber) const {
    return CheckNumberOfCheesHaveMovement(c, diceNumber) > 0;
}

int GameController::CheckNumberOfCheesHaveMovement(PlayerColor c, int diceNumber) const {
    return core::CheckNumberOfCheesHaveMovement(state_, *rule, c, diceNumber);
}

int GameController::NumberOfChessCanRaise(PlayerColor c) const {
    if (!IsColor(c) || rule == nullptr) return 0;
    return core::NumberOfChessCanRaise(rule->startNumber, state_.dice[c]);
}

platform::Micros GameController::RemoteDecisionDeadline() const {
    // An absolute time on the scheduler's clock, to be compared with later readings of that same
    // clock.
    return context_.scheduler.clock().now() +
           platform::ToMicros(CentreGameControl::kRemoteDecisionTimeoutSeconds);
}

// Tells the master, once per colour, that the colour on turn has left. handedOver_ remembers the
// answer, so repeated calls give false until CreatePlayer clears it.
bool GameController::MasterCheckPlayerLogout() {
    if (centre == nullptr || !centre->isMaster) return false;
    const PlayerColor c = currentPlayer();
    if (!IsColor(c) || (state_.left >> c & 1) == 0 || handedOver_[c]) return false;
    handedOver_[c] = true;
    return true;
}

int GameController::AIChoice(PlayerColor c, AILevelType level) {
    if (rule == nullptr) return kNoCell;
    return core::AIChoice(state_, *rule, c, level, random);
}

int GameController::AIFindChessLocation(PlayerColor c) {
    if (!IsColor(c) || currentGameRule == nullptr) return kNoCell;
    return AIChoice(c, currentGameRule->AILevel[c]);
}

int GameController::AISolution(PlayerColor c) {
    if (!IsColor(c) || currentGameRule == nullptr || rule == nullptr) return kNoCell;
    // movable_ is used as it stands, so it must stem from this colour's latest roll.
    return core::AISolution(state_, *rule, c, currentGameRule->AILevel[c], random, movable_);
}

// Writes the cell to touch into `target`, which must stay alive until the task ends. A recorded
// choice wins over everything else and draws nothing from the random stream.
platform::Task GameController::ComputerSolution(PlayerColor c, int& target) {
    if (recordedChoice) {
        if (const std::optional<int> recorded = recordedChoice(c)) {
            target = *recorded;
            co_return;
        }
    }
    // Only an Expert with more than one unfinished piece needs the search; the other cases are
    // answered within the same frame.
    const bool expert = IsColor(c) && currentGameRule != nullptr && rule != nullptr &&
                        currentGameRule->AILevel[c] == AILevelType::Expert && state_.InPlay(c) &&
                        state_.OnlyPieceCell(c) == kNoCell;
    if (!expert) {
        target = AISolution(c);
        co_return;
    }
    ExpertSearch search(state_, *rule, c, random);
    while (true) {
        search.Step(kExpertPlayoutsPerFrame);
        // Checked before waiting, so a finished search costs no extra frame: 1200 playouts at 100
        // a step take 12 steps and 11 waits.
        if (search.Done()) break;
        co_await platform::NextFrame();
    }
    target = search.Choice();
}

// Sends captured pieces back and tells whether any went. `captured` holds four bits per colour,
// colour 0 lowest: 0x0120 gives colour 1 the mask 0x2 and colour 2 the mask 0x1.
bool GameController::KillChessOn(std::uint16_t captured) {
    bool any = false;
    for (PlayerColor c = 0; c < kColors; ++c) {
        PlayerControl& p = *player[c];
        // The call stands before `|| any`; the other way round, the first success would skip the
        // remaining colours.
        if (p.isAvailable) any = p.BackToAirport(captured >> (4 * c) & 0x0fu, false) || any;
    }
    return any;
}

void GameController::ShowMessage(std::string_view message) {
    context_.ports.hud->ShowMessage(message);
}

void GameController::ClearMessage() {
    context_.ports.hud->ClearMessage();
}

void GameController::BlockedMessage() {
    turnDelay = true;
    ShowMessage("Block");
}

void GameController::BlockedJumpMessage() {
    turnDelay = true;
    ShowMessage("BlockJump");
}

void GameController::BlockedFlyMessage() {
    turnDelay = true;
    ShowMessage("BlockFly");
}

void GameController::DelayMessage() {
    ShowMessage("Select");
}

// Asks the local player to confirm the picked pieces. A single piece is confirmed at once when the
// rules ask for no confirmation; two or more always bring up the question, because the player also
// selects how many move.
void GameController::NeedConfirmMovement() {
    const PlayerColor c = currentPlayer();
    if (!IsColor(c) || centre == nullptr || !centre->isLocalPlayer(c)) return;
    const int size = player[c]->pickedCount();
    if (!currentGameRule->isNeedConfirm && size < 2) {
        centre->PlayerConfirmMovement();
        return;
    }
    ShowMessage(size > 1 ? "MoveHowMany" : "MoveThis");
    context_.ports.confirm->SelectNumberOfChess(c, size);
}

void GameController::NeedConfirmDisable() {
    context_.ports.confirm->CancelAll();
}

void GameController::ConfirmMovement() {
    const PlayerColor c = currentPlayer();
    if (!IsColor(c)) return;
    PlayerControl& p = *player[c];
    // A confirmation while the stack walks (a repeated tap, a duplicated command) is ignored.
    if (!p.moveRunning()) {
        // A refused confirmation is followed by PutBack, so the pieces do not stay picked. The
        // notice then gives way to the select prompt after one second.
        const Outcome o = Decide(Order{Order::Confirm, static_cast<std::int8_t>(c)});
        if (!o.accepted()) {
            (void)Decide(Order{Order::PutBack, static_cast<std::int8_t>(c)});
            ShowMessage("notMove");
            // Owned by the player's node, so it dies with the match scene.
            context_.scheduler.Delay(
                1.0, [this] { DelayMessage(); }, p.node());
        }
    }
    // Runs for an ignored or refused confirmation as well, so the confirm display closes in each
    // of these cases.
    context_.ports.confirm->CancelAll();
}

}  // namespace skyrace::core
