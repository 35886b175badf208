#pragma once
// The one resolver of a move: the walk of a stack under the blocking, pass-through, rebound and
// bounce rules, then the capture where it lands, then at most one flight and one jump (in either
// order) with their captures, and the pieces that reach their final cell. The real move, the
// computer's look-ahead and the tests all call it; the result lists what happened in order, so
// the presentation can play it back.
#include <array>
#include <cstdint>

#include "core/game_rule.hpp"
#include "core/match_state.hpp"

namespace skyrace::core {

/// One thing that happens during a move, in the order it happens.
struct MoveLeg {
    enum Kind : std::uint8_t {
        Step,        // the stack steps onto `cell` (forward, rebound or bounce)
        Blocked,     // stopped with steps left: "Block" and a pause
        Capture,     // the enemy pieces `captured` on `cell` go back to their airports; the
                     // stack settles
        Fly,         // the stack flies to `cell`, the flypath end
        FlyCapture,  // a laser sends the enemy pieces `captured` on `cell` (flypath mid or
                     // end) back to their airports
        Jump,        // the stack jumps to `cell`
        BlockJump,   // a jump was refused: "BlockJump"
        BlockFly,    // a flight was refused: "BlockFly"
    };
    Kind kind;
    std::int8_t cell;
    /// Capture and FlyCapture: the pieces sent home, bit 4c + k for piece k of colour c (as
    /// MatchState::Presence counts them); 0 for the other legs. (No default member initialiser:
    /// a plan's legs are not zero-filled, Add sets every field.)
    std::uint16_t captured;
};

/// What a move did.
struct MovePlan {
    static constexpr int kMaxLegs = 24;
    std::array<MoveLeg, kMaxLegs> legs;  // only the first `count` are set
    std::uint8_t count = 0;
    std::int8_t from = kNoCell;
    std::int8_t to = kNoCell;  // where the stack ended
    bool forward = true;       // not blocked and not bounced (jumps and flights allowed)
    /// The computer's figures: enemy pieces captured (on each cell the first enemy colour's
    /// pieces, numberOfEnemyOnLocation, even when a second enemy colour goes home too), and
    /// cells gained (12 on reaching the final cell).
    int kills = 0;
    int distance = 0;

    void Add(MoveLeg::Kind kind, int cell, std::uint16_t captured = 0) {
        if (count < kMaxLegs)
            legs[count++] = MoveLeg{kind, static_cast<std::int8_t>(cell), captured};
    }
};

/// The computer's figures of a move, as a MovePlan would count them.
struct MoveFigures {
    int kills = 0;
    int distance = 0;
};

/// Whether a stack of `size` pieces of `color` on cell `p` may jump; `blockedMessage` is set
/// when a refused jump is to be reported.
[[nodiscard]] bool CanJump(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                           int p, int size, bool* blockedMessage = nullptr);
/// Whether a stack of `size` pieces of `color` on cell `p` may fly; `blockedMessage` is set
/// when a refused flight is to be reported.
[[nodiscard]] bool CanFly(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                          int p, int size, bool* blockedMessage = nullptr);

/// Sends every piece of a colour other than `except` on `cell` back to its airport (a piece on
/// its own final cell arrives finished). Returns how many went.
int CaptureOn(MatchState& state, int cell, PlayerColor except);

/// Moves the pieces `mask` of `color` (all on `from`) `step` cells and applies everything the
/// move causes to `state`. Rule comparisons use `size` as the stack size: the moving pieces'
/// count for a real move; the computer's look-ahead passes the whole stack on the cell, as its
/// scoring always has. `pickBase` is the stack place the moving pieces count their heights from.
[[nodiscard]] MovePlan ResolveMove(MatchState& state, const RuleParameter& rule, PlayerColor color,
                                   int from, std::uint8_t mask, int size, int step, int pickBase);
/// ResolveMove into a plan the caller holds (the door's fresh outcome), saving a copy; `plan`
/// must be as a new MovePlan is, with no legs and no figures.
void ResolveMove(MatchState& state, const RuleParameter& rule, PlayerColor color, int from,
                 std::uint8_t mask, int size, int step, int pickBase, MovePlan& plan);

/// The look-ahead: what ResolveMove would count (captures, cells gained) for the stack on
/// `from` moving `step` cells, compared as `size` pieces, resolved on a copy of `state` by the
/// same code without recording legs.
[[nodiscard]] MoveFigures ScoreMove(const MatchState& state, const RuleParameter& rule,
                                    PlayerColor color, int from, int size, int step);

}  // namespace skyrace::core
