#pragma once
// The take-off table: how many pieces a roll raises from the airport.
namespace skyrace::core {

/// Pieces that a roll of `dice` raises under take-off rule `startNumber`: rule 1 raises one on
/// a 5 or a 6, rule 2 one on a 6, any other rule half of an even roll (none on an odd one).
[[nodiscard]] constexpr int NumberOfChessCanRaise(int startNumber, int dice) {
    switch (startNumber) {
        case 1:
            return dice == 5 || dice == 6 ? 1 : 0;
        case 2:
            return dice == 6 ? 1 : 0;
        default:
            return dice % 2 == 0 ? dice / 2 : 0;
    }
}

}  // namespace skyrace::core
