/*
 * Steers a match along a recorded one, and sets up a match that begins after some of a record's
 * turns. The cursor next_ ties the replay together: Touch, HowMany and Computer only look at the
 * order it points to, and Passed moves it on once the match has really given that order. After the
 * first difference Next gives null, so no further decisions are supplied. The functions at the end
 * put dice, choice stream and starting state where the record had them.
 */
#include "app/match_replay.hpp"

#include <algorithm>
#include <string>

namespace skyrace::app {

namespace {

std::string Describe(const core::Order& order) {
    // The colour may come from a faulty order, so it is checked before it indexes the labels.
    return std::string(core::IsColor(order.color) ? core::kColorLabel[order.color] : "?") + " " +
           core::OrderText(order);
}

}  // namespace

const core::RecordedOrder* ReplayCheck::Next() const {
    return !fault_ && next_ < record_.orders.size() ? &record_.orders[next_] : nullptr;
}

void ReplayCheck::Passed(const core::Order& order, const core::MatchState&) {
    // The first difference stays the fault; what follows from it is not compared.
    if (fault_) return;
    const core::RecordedOrder* want = Next();
    if (want == nullptr) {
        const int after = record_.orders.empty() ? 0 : record_.orders.back().line;
        fault_ = core::RecordError{
            after + 1, "the match goes on after the record's last order (" + Describe(order) + ")"};
        return;
    }
    const core::Order& w = want->order;
    if (order.kind != w.kind || order.color != w.color || order.value != w.value) {
        fault_ = core::RecordError{want->line, "the match gives " + Describe(order) +
                                                   " where the record has " + Describe(w)};
        return;
    }
    // The cursor moves first, because ScheduleHandOver looks at the order that is now next.
    ++next_;
    ScheduleHandOver();
}

bool ReplayCheck::HandOverDue() const {
    const core::RecordedOrder* o = Next();
    return o != nullptr && core::HandsOver(o->order.kind);
}

void ReplayCheck::HandOver(core::GameController& control) {
    // Keeps Passed from scheduling another hand-over while the loop below is already giving them.
    handingOver_ = true;
    // Each accepted order comes back through Passed (the check is the match's recorder, or
    // the recorder hands it on), which moves on to the record's next order.
    for (std::size_t at = next_; HandOverDue(); at = next_) {
        const core::RecordedOrder& o = *Next();
        const core::Outcome outcome = control.Decide(o.order);
        if (!outcome.accepted()) {
            fault_ = core::RecordError{o.line, "the match refuses " + Describe(o.order) + " (" +
                                                   std::string(RefusalText(outcome.refusal)) + ")"};
        }
        // No progress means the order was refused or differed from the record; going on would
        // offer the same order again. With hand-overs at 7 and 8, the cursor runs 7, 8, 9 and the
        // loop ends at 9.
        if (next_ == at) break;
    }
    handingOver_ = false;
}

void ReplayCheck::HandOverIn(core::Match& match) {
    match_ = &match;
    // The record's first order may itself be a hand-over, and no Passed call would come before it
    // to schedule it.
    ScheduleHandOver();
}

void ReplayCheck::ScheduleHandOver() {
    if (match_ == nullptr || handingOver_ || !HandOverDue()) return;
    // Passed runs while an order is still being handled, so the hand-over is put off instead of
    // being given from inside it.
    match_->context.scheduler.Delay(
        0, [this] { HandOver(match_->control); }, match_->playersNode);
}

// Nothing is returned when the record's next order is of another kind or colour. The cursor stays,
// so asking twice gives the same answer.
std::optional<int> ReplayCheck::Touch(int color) {
    const core::RecordedOrder* o = Next();
    if (o == nullptr || o->order.kind != core::Order::Touch || o->order.color != color)
        return std::nullopt;
    return o->order.value;
}

std::optional<int> ReplayCheck::HowMany(int color) {
    const core::RecordedOrder* o = Next();
    if (o == nullptr || o->order.kind != core::Order::HowMany || o->order.color != color)
        return std::nullopt;
    return o->order.value;
}

std::optional<int> ReplayCheck::Computer(int color) const {
    const core::RecordedOrder* o = Next();
    if (o == nullptr || o->order.color != color) return std::nullopt;
    if (o->order.kind == core::Order::Touch) return o->order.value;
    // A pass is a decision too: kNoCell tells it apart from the empty result, which means the
    // record has none for this colour here.
    if (o->order.kind == core::Order::Pass) return core::kNoCell;
    return std::nullopt;
}

std::optional<core::RecordError> ReplayCheck::Fault() const {
    // Meaningful only once the match is over, since before that the orders still to come count as
    // missing. With 12 orders and the cursor at 9, the fault names the line of orders[9].
    if (fault_ || next_ == record_.orders.size()) return fault_;
    return core::RecordError{record_.orders[next_].line, "the match ended before this order"};
}

void PrepareReplay(HeadlessMatch& match, const core::MatchRecord& record, ReplayCheck& check) {
    ScriptRolls(record, 0, match.setup().rollDice);
    match.match().control.recorder = &check;
    match.SetPersonChoices(&check);
    UseRecordedComputer(record, match.match().control, check);
    check.HandOverIn(match.match());
}

void UseRecordedComputer(const core::MatchRecord& record, core::GameController& control,
                         const ReplayCheck& check) {
    // For a local record the computer decides anew, and Passed compares its orders with the
    // recorded ones.
    if (record.source == core::RecordSource::Network)
        control.recordedChoice = [&check](core::PlayerColor c) { return check.Computer(c); };
}

void ScriptRolls(const core::MatchRecord& record, std::size_t from, core::RollDice& dice) {
    const std::vector<int> rolls = record.Rolls();
    // `from` is held to the number of rolls: 10 rolls from 4 on leave 6 scripted, and from 12 on
    // leave none.
    dice.scripted.assign(rolls.begin() + static_cast<std::ptrdiff_t>(std::min(from, rolls.size())),
                         rolls.end());
    dice.oldDiceNumber = record.oldDiceNumber;
    dice.oldPointer = record.oldPointer;
}

bool RestoreSources(const core::MatchRecord& record, core::MatchSetup& setup) {
    const std::size_t rolls = record.Rolls().size();
    if (!core::RestoreDice(record, rolls, setup.rollDice, setup.diceRandom)) return false;
    setup.choiceRandom = platform::SeededRandom(record.seed ^ core::kChoiceStream);
    // choiceDrawn counts from the start of the match, so skipping the last turn's count on a
    // freshly seeded stream is enough.
    if (!record.turns.empty()) setup.choiceRandom.Skip(record.turns.back().choiceDrawn);
    return true;
}

core::MatchRecord FirstTurns(const core::MatchRecord& record, std::size_t turns) {
    core::MatchRecord first = record;
    turns = std::min(turns, record.turns.size());
    first.turns.resize(turns);
    // A turn's `orders` is the running total at its end: with totals 4, 9 and 15, two turns keep 9
    // orders.
    first.orders.resize(turns == 0 ? 0 : record.turns[turns - 1].orders);
    first.finished = record.finished && turns == record.turns.size();
    return first;
}

bool StartAfterTurns(const core::MatchRecord& record, std::size_t turns, core::MatchSetup& setup,
                     core::GameController& control) {
    const core::MatchRecord first = FirstTurns(record, turns);
    // A network device's dice came from the host: its own seed does not give them.
    if (record.source == core::RecordSource::Network) {
        // The rolls come from the full record, as `first` holds just those already played; their
        // number is where the script begins.
        ScriptRolls(record, first.Rolls().size(), setup.rollDice);
    } else if (!RestoreSources(first, setup)) {
        return false;
    }
    // With no whole turn to skip, startFrom is left alone and the match begins as usual.
    if (!first.turns.empty()) control.startFrom = core::RebuildState(record, first.turns.size());
    return true;
}

}  // namespace skyrace::app
