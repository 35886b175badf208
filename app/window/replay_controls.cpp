/*
 * Keeps a replay's place, pause and speed while match scenes come and go, and feeds the recorded
 * decisions into the one being shown. Drive has no effect until Prepare has run on a scene, and
 * Detach drops the scene, check and widget pointers before that scene goes. While playing, Drive
 * hands decisions to the match, the orders come back through Passed, and Passed moves the place
 * on. A seek only stores the new place and raises a flag; the next Prepare builds the state there.
 */
#include "app/window/replay_controls.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "presentation/keyboard_play.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::app {

namespace {

/// A person's recorded decision is played after it has been possible for this many frames, so
/// the watcher sees the pick before it moves (about the headless person's pause).
constexpr int kDecisionFrames = 12;

}  // namespace

ReplayControls::ReplayControls(const core::MatchRecord& record, presentation::EventSink events)
    : record_(record), events_(std::move(events)) {}

// A finished match of 30 turns gives 29, an unfinished one 30. The test for turns > 0 keeps an
// empty record at 0, where the unsigned subtraction would wrap.
std::size_t ReplayControls::lastPlace() const {
    const std::size_t turns = record_.turns.size();
    return record_.finished && turns > 0 ? turns - 1 : turns;
}

void ReplayControls::Prepare(presentation::MatchScene& scene) {
    scene_ = &scene;
    scene.watching = true;
    core::GameController& control = scene.match().control;
    // Checked when the record was read: a local record's rolls follow from its seed (a network
    // device's are played as recorded).
    (void)StartAfterTurns(record_, turn_, scene.setup, control);
    const std::size_t start = turn_ == 0 ? 0 : record_.turns[turn_ - 1].orders;
    check_ = std::make_unique<ReplayCheck>(record_, start);
    control.recorder = this;
    UseRecordedComputer(record_, control, *check_);
    // The new check's passed() could equal a number left from the last scene, and Drive would then
    // hold back a due decision. The largest size_t stands for none.
    issued_ = static_cast<std::size_t>(-1);
    readyFrames_ = 0;

    // At the foot of the screen, clear of the message line and narrow enough to stay between
    // the HUD's corner buttons on a 4:3 screen.
    auto& bar = presentation::AddWidget<platform::UIPanel>(
        scene.board.uiRoot, "ReplayBar", {0.5f, 0.0f}, {0.0f, 8.0f}, {460.0f, 140.0f});
    bar.colour = {0.05f, 0.07f, 0.15f, 0.75f};
    label_ = &presentation::AddWidget<platform::UILabel>(bar.node(), "ReplayLabel", {0.5f, 1.0f},
                                                         {0.0f, -4.0f}, {440.0f, 36.0f});
    label_->fontSize = 26.0f;
    // The keys (two lines), so that a watcher need not know them.
    auto& keys = presentation::AddWidget<platform::UILabel>(bar.node(), "ReplayKeys", {0.5f, 1.0f},
                                                            {0.0f, -42.0f}, {440.0f, 50.0f});
    keys.fontSize = 17.0f;
    keys.text = scene.localisation.Text(kReplayKeysText);
    slider_ = &presentation::AddWidget<platform::UISlider>(bar.node(), "ReplaySlider", {0.5f, 0.0f},
                                                           {0.0f, 10.0f}, {420.0f, 30.0f});
    slider_->maxValue = static_cast<float>(std::max<std::size_t>(lastPlace(), 1));
    slider_->onValueChanged = [this](float v) {
        if (!showing_) Seek(static_cast<std::size_t>(std::lround(std::max(v, 0.0f))));
    };
    Show();
    presentation::Report(events_, "replay turn " + std::to_string(turn_));
}

void ReplayControls::Detach() {
    scene_ = nullptr;
    check_.reset();
    label_ = nullptr;
    slider_ = nullptr;
}

void ReplayControls::Show() {
    if (label_ == nullptr) return;
    label_->text = "turn " + std::to_string(turn_) + " / " + std::to_string(record_.turns.size()) +
                   "   x" + std::to_string(speed_) + (paused_ ? "   paused" : "");
    // SetValue can call onValueChanged, which would take this for the user's move and seek,
    // pausing the replay whenever a turn ends.
    showing_ = true;
    slider_->SetValue(static_cast<float>(turn_));
    showing_ = false;
}

void ReplayControls::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    presentation::Report(events_, paused ? "replay paused" : "replay playing");
    Show();
}

// Seeks within one Update add up on turn_ and cost one rebuild: from 5, two presses of Right ask
// for 7. Places past the end are clamped here, so callers guard only against going below 0.
void ReplayControls::Seek(std::size_t turn) {
    SetPaused(true);
    turn_ = std::min(turn, lastPlace());
    rebuild_ = true;
}

void ReplayControls::Update(const platform::GestureInput& input) {
    using platform::Key;
    for (const Key key : input.keys()) {
        switch (key) {
            case Key::Space:
                SetPaused(!paused_);
                break;
            case Key::Right:
                Seek(turn_ + 1);
                break;
            case Key::Left:
                Seek(turn_ == 0 ? 0 : turn_ - 1);
                break;
            case Key::Up:
                Seek(turn_ + 10);
                break;
            case Key::Down:
                // turn_ is unsigned: at 7, taking off 10 would wrap to a huge number, which Seek
                // would clamp to the last place instead of the start.
                Seek(turn_ < 10 ? 0 : turn_ - 10);
                break;
            case Key::Home:
                Seek(0);
                break;
            case Key::Number1:
            case Key::Number2:
            case Key::Number3:
            case Key::Number4:
                // Relies on the number keys having consecutive values: Number3 is 2 above Number1,
                // and 1 << 2 gives speed 4.
                speed_ = 1 << (static_cast<int>(key) - static_cast<int>(Key::Number1));
                presentation::Report(events_, "replay speed " + std::to_string(speed_));
                Show();
                break;
            case Key::Escape:
                if (scene_ != nullptr) scene_->hud.BackKey();
                break;
            default:
                break;
        }
    }
}

void ReplayControls::Drive() {
    if (scene_ == nullptr || paused_ || check_ == nullptr) return;
    core::Match& m = scene_->match();
    check_->HandOver(m.control);
    // A person's die waits to be stopped: the record's number is already set on it.
    core::DicePort& dice = *m.context.ports.dice;
    if (dice.rolling() && dice.isTouchScreenStopRoll) {
        if (++readyFrames_ >= kDecisionFrames) {
            readyFrames_ = 0;
            m.centre.OnTouchStopRollButton();
        }
        return;
    }
    const core::RecordedOrder* next = check_->next();
    // After a decision is played, passed() equals issued_ until its order goes through; waiting
    // for that keeps the decision from being played twice.
    if (next == nullptr || issued_ == check_->passed()) return;
    const core::Order& o = next->order;
    const bool choosing =
        o.kind == core::Order::Touch && presentation::PersonChoosing(m) == o.color;
    const bool picking = (o.kind == core::Order::HowMany || o.kind == core::Order::Confirm) &&
                         presentation::PersonPickWaiting(m) == o.color;
    if (!choosing && !picking) {
        readyFrames_ = 0;
        return;
    }
    if (++readyFrames_ < kDecisionFrames) return;
    readyFrames_ = 0;
    // Marked before the touch or pick: should the order go through inside that call, passed()
    // would already have moved on, and marking it afterwards would block the next decision.
    issued_ = check_->passed();
    if (choosing) {
        if (core::ChessInfo* piece = presentation::TopPiece(m, o.color, o.value))
            piece->UserTouched();
    } else {
        // Confirm takes its count from the current pick: a pickMask of binary 0101 has two bits
        // set, giving 2.
        const int n =
            o.kind == core::Order::HowMany ? o.value : std::popcount(m.control.state().pickMask);
        m.centre.PlayerSelectHowManyChess(o.color, n);
    }
}

void ReplayControls::Passed(const core::Order& order, const core::MatchState& after) {
    if (check_ == nullptr) return;
    // Read before the new order is checked, so that the report and pause below come only when
    // differs() turns true. While it stays true, a watcher who resumes is not stopped again.
    const bool differed = check_->differs();
    check_->Passed(order, after);
    if (core::EndsTurn(order, after)) {
        // Bounded by the turn count, not by lastPlace(): a finished match of 30 turns plays on to
        // 30, though a seek stops at 29.
        turn_ = std::min(turn_ + 1, record_.turns.size());
        presentation::Report(events_, "replay turn " + std::to_string(turn_));
        Show();
    }
    if (after.over != 0) presentation::Report(events_, "replay end");
    if (!differed && check_->differs()) {
        const core::RecordError fault = *check_->Fault();
        presentation::Report(events_,
                             "replay differs " + std::to_string(fault.line) + ": " + fault.reason);
        SetPaused(true);
    }
}

}  // namespace skyrace::app
