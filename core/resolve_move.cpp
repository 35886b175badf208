#include "core/resolve_move.hpp"

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"

namespace skyrace::core {

namespace {

/// The rules of CanJump, CanFly and CaptureOn, inlined into the resolver.
[[gnu::always_inline]] inline bool JumpAllowed(const MatchState& s, const RuleParameter& r,
                                               PlayerColor color, int p, int n,
                                               bool* blockedMessage) {
    const Route& route = movingOrder[color];
    if (p < 0 || p >= kBoardCells || CellColor(p) != color) return false;
    if (p == route[kRouteHomeEntrance] || p >= route[kRouteFirstHome]) return false;
    const bool onFlyStart = p == route[kRouteFlyStart];
    if (onFlyStart && !r.isCanNotFlyThenJump) return false;
    bool blocked = false;
    if (!r.canJumpThrough) {
        int cell = p;
        for (int i = 0; i < 3 && !blocked; ++i) {
            cell = NextPosition(color, cell);
            blocked = s.numberOfEnemyOnLocation(cell, color) > n;
        }
    }
    if (!blocked) {
        if (r.canInterceptMoreChess) return true;
        if (s.numberOfEnemyOnLocation(JumpTarget(p), color) <= n) return true;
    }
    // On the flypath start the refused flight has been reported already.
    if (blockedMessage != nullptr && !onFlyStart) *blockedMessage = true;
    return false;
}

[[gnu::always_inline]] inline bool FlyAllowed(const MatchState& s, const RuleParameter& r,
                                              PlayerColor color, int p, int n,
                                              bool* blockedMessage) {
    const Route& route = movingOrder[color];
    if (p != route[kRouteFlyStart]) return false;
    if (r.canFlyThrough) return true;
    const bool midBlocked = s.TotalCount(route[kRouteFlyMid]) > n;
    if (!midBlocked && s.numberOfEnemyOnLocation(route[kRouteFlyEnd], color) <= n) return true;
    if (blockedMessage != nullptr) *blockedMessage = true;
    return false;
}

[[gnu::always_inline]] inline int Capture(MatchState& s, int cell, PlayerColor except) {
    int captured = 0;
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (c != except && s.InPlay(c)) captured += s.SendHome(c, cell);
    }
    return captured;
}

}  // namespace

bool CanJump(const MatchState& s, const RuleParameter& r, PlayerColor color, int p, int n,
             bool* blockedMessage) {
    return JumpAllowed(s, r, color, p, n, blockedMessage);
}

bool CanFly(const MatchState& s, const RuleParameter& r, PlayerColor color, int p, int n,
            bool* blockedMessage) {
    return FlyAllowed(s, r, color, p, n, blockedMessage);
}

int CaptureOn(MatchState& s, int cell, PlayerColor except) {
    return Capture(s, cell, except);
}

namespace {

/// What the look-ahead keeps of a move: the figures alone. It records no legs and does not
/// settle the moved stack, since its copy of the state is thrown away; the captures it makes
/// still change that copy, because the checks after them read it.
struct FiguresOnly {
    std::int8_t from = kNoCell;
    std::int8_t to = kNoCell;
    bool forward = true;
    int kills = 0;
    int distance = 0;
    void Add(MoveLeg::Kind, int, std::uint16_t = 0) {}
};

/// Whether a plan type records the legs and settles the moved stack (the real move) or only
/// counts (the look-ahead).
template <class Plan>
constexpr bool kRealMove = true;
template <>
constexpr bool kRealMove<FiguresOnly> = false;

/// The walk, leg by leg, as the real move plays it.
template <class Plan>
class Walk {
  public:
    Walk(MatchState& s, const RuleParameter& r, PlayerColor color, int from, int size, Plan& plan)
        : s_(s),
          intercept_(r.canInterceptMoreChess),
          passThrough_(r.canPassThrough),
          rebound_(r.isCannotPassThroughRebound),
          color_(color),
          next_(kNextCell[color].data()),
          size_(size),
          plan_(plan),
          cur_(from) {}

    /// Walks `step` cells; returns whether the stack may still jump or fly.
    bool Run(int step) {
        remaining_ = step;
        const int start = movingOrder[color_][kRouteStart];
        bool blocked = false;
        bool forward = true;
        while (remaining_ > 0) {
            const int next = next_[cur_];
            if (next == cur_) {
                // On the final cell with steps left: bounce back down the home column.
                while (remaining_ > 0)
                    To(cur_ - 1, -1);
                forward = false;
                break;
            }
            if (!intercept_) {
                if (Enemies(next) <= size_ ||
                    (passThrough_ && CheckForwardSpace(s_, color_, cur_, size_, remaining_))) {
                    To(next, 1);
                    continue;
                }
                forward = false;
                while (true) {
                    if (cur_ == start || !rebound_ || passThrough_) {
                        blocked = true;
                        break;
                    }
                    const int back = BackPosition(color_, cur_);
                    if (Enemies(back) > size_) {
                        blocked = true;
                        break;
                    }
                    To(back, -1);
                    if (remaining_ == 0) break;
                }
                break;
            }
            if (!passThrough_) {
                if (Enemies(cur_) <= size_) {
                    To(next, 1);
                    continue;
                }
                // Stepped onto a larger enemy stack with steps left: it may not pass.
                forward = false;
                while (true) {
                    if (cur_ == start) {
                        blocked = true;
                        break;
                    }
                    To(BackPosition(color_, cur_), -1);
                    if (!rebound_) {
                        blocked = true;
                        break;
                    }
                    if (remaining_ == 0) break;
                }
                break;
            }
            To(next, 1);
        }
        if (blocked && remaining_ > 0) plan_.Add(MoveLeg::Blocked, cur_);
        plan_.distance += gained_;
        return forward;
    }

    [[nodiscard]] int cell() const { return cur_; }

  private:
    [[nodiscard]] int Enemies(int cell) const { return s_.numberOfEnemyOnLocation(cell, color_); }
    void To(int cell, int gain) {
        cur_ = cell;
        --remaining_;
        gained_ += gain;
        plan_.Add(MoveLeg::Step, cell);
    }

    MatchState& s_;
    // The switches the walk reads at every step, held here rather than read through the rule.
    bool intercept_;
    bool passThrough_;
    bool rebound_;
    PlayerColor color_;
    const std::int8_t* next_;  // the colour's row of kNextCell: the walk only stands on cells
    int size_;
    Plan& plan_;
    int cur_;
    int remaining_ = 0;
    int gained_ = 0;  // cells gained, added to the plan when the walk ends
};

/// The one resolver of a move: the real move records into a MovePlan and settles the stack, the
/// look-ahead counts into FiguresOnly; both walk, capture, fly and jump by the same code.
template <class Plan>
[[gnu::always_inline]] inline void Resolve(MatchState& s, const RuleParameter& r, PlayerColor color,
                                           int from, std::uint8_t mask, int size, int step,
                                           int pickBase, Plan& plan) {
    plan.from = static_cast<std::int8_t>(from);
    const Route& route = movingOrder[color];
    Walk<Plan> walk(s, r, color, from, size, plan);
    plan.forward = walk.Run(step);
    int cur = walk.cell();

    // Every enemy piece on the cell goes home, but the computer's figure counts the first enemy
    // colour's pieces there (numberOfEnemyOnLocation), as the blocking comparisons do.
    auto capture = [&](MoveLeg::Kind kind, int cell) {
        const int enemies = s.numberOfEnemyOnLocation(cell, color);
        if (enemies == 0) return;
        plan.kills += enemies;
        if constexpr (kRealMove<Plan>) {
            const auto captured = static_cast<std::uint16_t>(s.Presence(cell) & s.InPlayBits() &
                                                             ~(0x0fu << (4 * color)));
            Capture(s, cell, color);
            plan.Add(kind, cell, captured);
        } else {
            Capture(s, cell, color);
        }
    };
    // Landing: capture, then at most one flight and one jump, in either order.
    capture(MoveLeg::Capture, cur);
    if (plan.forward) {
        bool blockedFly = false;
        bool blockedJump = false;
        auto fly = [&] {
            plan.Add(MoveLeg::Fly, route[kRouteFlyEnd]);
            capture(MoveLeg::FlyCapture, route[kRouteFlyMid]);
            capture(MoveLeg::FlyCapture, route[kRouteFlyEnd]);
            plan.distance += 12;
            cur = route[kRouteFlyEnd];
        };
        auto jump = [&] {
            cur = JumpTarget(cur);
            plan.Add(MoveLeg::Jump, cur);
            capture(MoveLeg::Capture, cur);
            plan.distance += 4;
        };
        auto report = [&](bool& flag, MoveLeg::Kind kind) {
            if (flag) plan.Add(kind, cur);
            flag = false;
        };
        if (FlyAllowed(s, r, color, cur, size, &blockedFly)) {
            fly();
            if (JumpAllowed(s, r, color, cur, size, &blockedJump)) jump();
            report(blockedJump, MoveLeg::BlockJump);
        } else {
            report(blockedFly, MoveLeg::BlockFly);
            if (JumpAllowed(s, r, color, cur, size, &blockedJump)) {
                jump();
                if (FlyAllowed(s, r, color, cur, size, &blockedFly)) fly();
                report(blockedFly, MoveLeg::BlockFly);
            } else {
                report(blockedJump, MoveLeg::BlockJump);
            }
        }
    }
    if (cur == route[kRouteFinal]) plan.distance = 12;
    plan.to = static_cast<std::int8_t>(cur);

    // The moving pieces settle on top of what stands on the cell, keeping their order.
    if constexpr (kRealMove<Plan>) {
        if (cur != from || plan.count > 0) {
            const int base = s.TotalCount(cur) - (cur == from ? MatchState::NibbleCount(mask) : 0);
            for (int k = 0; k < kPiecesPerColor; ++k) {
                if ((mask >> k & 1) != 0) s.Put(color, k, cur, base + s.level[color][k] - pickBase);
            }
        }
    } else {
        (void)mask;
        (void)pickBase;
    }
}

}  // namespace

MovePlan ResolveMove(MatchState& s, const RuleParameter& r, PlayerColor color, int from,
                     std::uint8_t mask, int size, int step, int pickBase) {
    MovePlan plan;
    ResolveMove(s, r, color, from, mask, size, step, pickBase, plan);
    return plan;
}

void ResolveMove(MatchState& s, const RuleParameter& r, PlayerColor color, int from,
                 std::uint8_t mask, int size, int step, int pickBase, MovePlan& plan) {
    Resolve(s, r, color, from, mask, size, step, pickBase, plan);
}

MoveFigures ScoreMove(const MatchState& s, const RuleParameter& r, PlayerColor color, int from,
                      int size, int step) {
    MatchState scratch = s;
    FiguresOnly plan;
    Resolve(scratch, r, color, from, 0, size, step, 0, plan);
    return MoveFigures{plan.kills, plan.distance};
}

}  // namespace skyrace::core
