/*
 * Yields dice numbers 1 to 6, taking scripted values first and recording either kind in a two-slot
 * history.
 */
#include "core/roll_dice.hpp"

namespace skyrace::core {

int RollDice::Number() {
    while (!scripted.empty() && (scripted.front() < 1 || scripted.front() > 6)) {
        scripted.pop_front();
    }
    int a = 0;
    if (!scripted.empty()) {
        a = scripted.front();
        scripted.pop_front();
    } else {
        a = random_.Uniform(1, 6);
        // A fresh history holds zeros, which match no face, so the first two draws never reroll.
        if (a == oldDiceNumber[0] && a == oldDiceNumber[1] && random_.Uniform(0, 2) == 0) {
            a = random_.Uniform(1, 6);
        }
    }
    oldDiceNumber[oldPointer] = a;
    oldPointer = oldPointer + 1 == 2 ? 0 : oldPointer + 1;
    return a;
}

}  // namespace skyrace::core
