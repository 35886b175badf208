#pragma once
// What an order caused, in order: the presentation plays these back (messages, animations,
// sounds) and the network and match records need nothing else. Fixed capacity, no allocation.
#include <array>
#include <cstdint>

#include "core/resolve_move.hpp"
#include "core/types.hpp"

namespace skyrace::core {

struct MatchEvent {
    enum Kind : std::uint8_t {
        Rolled,           // color rolled a (play-order rolls included)
        PlayOrder,        // the play order is settled (MatchState::sequence)
        SixCount,         // the colour's run of sixes is now a (the bonus label)
        Penalty,          // the third-six penalty starts for color (a = 1: finished pieces too)
        PenaltyCell,      // the penalty sends color's pieces b (piece mask) on cell a home
        PenaltyFinished,  // the penalty sends color's finished piece a back to the airport
        NoMove,           // nothing of color can move: the turn passes
        TurnPassed,       // the turn passed to color (the sixes start over)
        Picked,           // color picked the stack on cell a: piece mask b
        PutBack,          // color put its picked stack back on cell a
        Kept,             // color's piece a, the lowest picked, leaves the pick (one event
                          // per piece, lowest first); b: the pieces still picked
        Raised,           // color's piece a took off (to stack place b)
        Moved,            // color's picked stack moved: Outcome::move tells how
        Finished,         // color's piece a reached home
        ColourFinished,   // color finished all its pieces, in place a
        NextTurn,         // the turn goes on to color (the colour that moved again: its
                          // bonus turn after a six)
        TakenOver,        // the computer plays color from now on
        Left,             // the device of color left the match
        GameOver,         // the match has ended
    };
    Kind kind;
    std::int8_t color;
    std::int8_t a;
    std::int8_t b;
};

class MatchEvents {
  public:
    static constexpr int kCapacity = 48;
    void Add(MatchEvent::Kind kind, int color, int a = 0, int b = 0) {
        if (count_ < kCapacity)
            list_[count_++] = MatchEvent{kind, static_cast<std::int8_t>(color),
                                         static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)};
    }
    [[nodiscard]] int size() const { return count_; }
    [[nodiscard]] const MatchEvent& operator[](int i) const { return list_[i]; }
    [[nodiscard]] const MatchEvent* begin() const { return list_.data(); }
    [[nodiscard]] const MatchEvent* end() const { return list_.data() + count_; }
    /// Whether some event of `kind` is in the list.
    [[nodiscard]] bool Has(MatchEvent::Kind kind) const {
        for (const MatchEvent& e : *this) {
            if (e.kind == kind) return true;
        }
        return false;
    }

  private:
    std::array<MatchEvent, kCapacity> list_;  // only the first count_ are set
    int count_ = 0;
};

}  // namespace skyrace::core
