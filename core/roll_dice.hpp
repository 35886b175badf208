#pragma once
// The dice number source: a fair six-sided dice, except that a third equal number in a row is
// less likely (13/108 instead of 1/6). The two remembered numbers carry over between matches.
#include <array>
#include <deque>

#include "platform/random.hpp"

namespace skyrace::core {

class RollDice {
  public:
    explicit RollDice(platform::Random& random) : random_(random) {}

    /// The next dice number, 1..6.
    [[nodiscard]] int Number();

    /// Numbers returned before any drawn one, in order (scenarios and tests); values outside
    /// 1..6 are skipped.
    std::deque<int> scripted;

    std::array<int, 2> oldDiceNumber{0, 0};
    int oldPointer = 0;

  private:
    platform::Random& random_;
};

}  // namespace skyrace::core
