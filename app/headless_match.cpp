/*
 * Runs a whole match with no display by giving the core one Stage object as its HUD, confirm
 * panel, dice and log. Events from the core become text lines, and where a person would have to
 * act the Stage schedules a delayed reply that calls back into the match. Impl holds the clock,
 * scheduler, tweens and frame loop beside the match, so replies and waits advance as frames are
 * stepped. Callers either use Run, which starts the match itself, or call Start once and step
 * frames by hand.
 */
#include "app/headless_match.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include "core/computer_choice.hpp"
#include "core/legal_orders.hpp"
#include "core/match.hpp"
#include "platform/frame_loop.hpp"

namespace skyrace::app {

namespace {

/// The display-less presentation of a headless match: records events and plays persons' seats.
class Stage final : public core::HudPort,
                    public core::ConfirmPanelPort,
                    public core::DicePort,
                    public core::MatchLog {
  public:
    explicit Stage(HeadlessMatch::Emit emit) : lines(std::move(emit)) {}

    presentation::MatchEventLines lines;

    // The match takes its ports on construction, so the Stage exists first and is attached
    // afterwards. Until then match_ is null, and Later and IsPersonHere dereference it.
    void Attach(core::Match& match) { match_ = &match; }
    PersonChoices* choices = nullptr;
    [[nodiscard]] bool done() const { return done_; }

    // HudPort
    void ShowMessage(std::string_view key) override {
        lines.Message(key);
        // The turn may have changed when the delay ends, so PickForPerson checks the seat again.
        if (key == "Select") Later(0.5, [this] { PickForPerson(); });
    }
    void PlayerWinState(int color, int rank) override { lines.Win(color, rank); }
    void LoadGameoverMenu(const std::array<int, 4>&) override { done_ = true; }

    // ConfirmPanelPort: a person moves the whole picked stack.
    void SelectNumberOfChess(int color, int stackSize) override {
        if (!IsPersonHere(color)) return;
        Later(0.4, [this, color, stackSize] {
            // Asked when the delay fires, not when the panel opens. Without an answer a stack of 3
            // moves as 3.
            const std::optional<int> n = choices ? choices->HowMany(color) : std::nullopt;
            match_->centre.PlayerSelectHowManyChess(color, n.value_or(stackSize));
        });
    }

    // DicePort: a person stops a hand-rolled dice after a moment.
    void Roll() override {
        DicePort::Roll();
        if (isTouchScreenStopRoll) Later(0.6, [this] { match_->centre.OnTouchStopRollButton(); });
    }

    // MatchLog: recorded; a new roll lets the person try every piece again.
    void Rolled(int color, int number) override {
        tried_.clear();
        lines.Rolled(color, number);
    }
    void Touched(int color, int cell) override { lines.Touched(color, cell); }

  private:
    template <class Fn>
    void Later(double seconds, Fn fn) {
        match_->context.scheduler.Delay(seconds, std::move(fn), match_->playersNode);
    }
    // The range check comes first because the colour is then used to query the state. A human seat
    // played on another device gives false, so this Stage does not answer for it.
    [[nodiscard]] bool IsPersonHere(int color) const {
        if (!core::IsColor(color)) return false;
        const core::MatchState& s = match_->control.state();
        return s.InPlay(color) && s.IsHuman(color) && match_->centre.isLocalPlayer(color);
    }

    /// The person on turn taps the piece the Mid computer player would move; after a refused
    /// confirmation it tries another movable piece.
    void PickForPerson() {
        const int c = match_->context.touchColor;
        if (!IsPersonHere(c) || !match_->control.player[c]->isPlayerTurn) return;
        core::GameController& control = match_->control;
        core::PlayerControl& p = *control.player[c];
        const core::MatchState& s = control.state();
        const core::LegalOrderList legal = control.LegalOrders();
        if (legal.color != c) return;
        const std::optional<int> chosen = choices ? choices->Touch(c) : std::nullopt;
        int target = chosen ? *chosen
                            : core::AIChoice(s, *control.rule, c, core::AILevelType::Mid, nullptr,
                                             legal.movable);
        // Bit k of movable stands for piece k. With movable 0b0101, piece 0 on cell 12 and piece 2
        // on cell 20, a repeated choice of 12 skips piece 0 as tried and piece 1 as not movable,
        // and takes 20. If every movable cell was tried, the computer's choice is tapped again. A
        // touch supplied by choices is never replaced.
        if (!chosen && tried_.count(target) > 0) {
            for (int k = 0; k < core::kPiecesPerColor; ++k) {
                const int cell = s.Cell(c, k);
                if ((legal.movable >> k & 1) != 0 && tried_.count(cell) == 0) {
                    target = cell;
                    break;
                }
            }
        }
        tried_.insert(target);
        // One tap is enough for a stack, so the loop ends at the first piece on the cell; if none
        // stands there, nothing is tapped.
        for (core::ChessInfo* piece : p.chess) {
            if (piece->currentPosition() == target) {
                piece->UserTouched();
                return;
            }
        }
    }

    core::Match* match_ = nullptr;
    // Holds cells, not piece numbers, so pieces sharing a cell count as one try.
    std::set<int> tried_;
    bool done_ = false;
};

}  // namespace

struct HeadlessMatch::Impl {
    Impl(const HeadlessOptions& options, const platform::Preferences& prefs, Emit emit,
         core::NetworkHub* hub)
        : scheduler(clock),
          tweens(clock),
          loop(clock, scheduler, tweens, root),
          setup(options, prefs),
          stage(std::move(emit)),
          speed(options.speed) {
        Build(hub);
    }
    // Speed 0 means Run never paces a match built this way.
    Impl(const core::GameRule& config, std::uint64_t seed, Emit emit)
        : scheduler(clock),
          tweens(clock),
          loop(clock, scheduler, tweens, root),
          setup(config, seed),
          stage(std::move(emit)),
          speed(0) {
        Build(nullptr);
    }
    void Build(core::NetworkHub* hub) {
        core::Ports ports = core::Ports::Null();
        ports.hud = &stage;
        ports.confirm = &stage;
        ports.dice = &stage;
        ports.log = &stage;
        match = std::make_unique<core::Match>(scheduler, tweens, root, setup.config, ports,
                                              setup.rollDice, hub);
        // Points into setup, so a generator assigned there before Start is the one the match draws
        // from.
        match->control.random = &setup.choiceRandom;
        stage.Attach(*match);
    }

    // Declaration order matters: the scheduler, tweens and loop are built from members above them,
    // and match comes last so that it is destroyed first, while what it uses still exists.
    platform::Clock clock;
    platform::Scheduler scheduler;
    platform::Tweens tweens;
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop;
    core::MatchSetup setup;
    Stage stage;
    double speed;
    std::function<void()> beforeFrame;
    bool stopped = false;
    std::unique_ptr<core::Match> match;
};

HeadlessMatch::HeadlessMatch(const HeadlessOptions& options, const platform::Preferences& prefs,
                             Emit emit, core::NetworkHub* hub)
    : impl_(std::make_unique<Impl>(options, prefs, std::move(emit), hub)) {}

HeadlessMatch::HeadlessMatch(const core::GameRule& config, std::uint64_t seed, Emit emit)
    : impl_(std::make_unique<Impl>(config, seed, std::move(emit))) {}

core::MatchSetup& HeadlessMatch::setup() const {
    return impl_->setup;
}

void HeadlessMatch::SetPersonChoices(PersonChoices* choices) {
    impl_->stage.choices = choices;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
HeadlessMatch::~HeadlessMatch() = default;

void HeadlessMatch::Start() {
    impl_->match->Start();
}

void HeadlessMatch::Frame() {
    impl_->loop.Frame();
}

void HeadlessMatch::NetworkFrame(platform::Micros realSinceLast) {
    if (waitingOnOthers()) {
        // Two calls within the same microsecond would give 0, so the step is at least 1.
        impl_->loop.Frame(std::max<platform::Micros>(1, realSinceLast));
    } else {
        impl_->loop.Frame();
    }
}

bool HeadlessMatch::done() const {
    return impl_->stage.done();
}

core::Match& HeadlessMatch::match() const {
    return *impl_->match;
}

core::GameRule& HeadlessMatch::config() {
    return impl_->setup.config;
}

const core::GameRule& HeadlessMatch::config() const {
    return impl_->setup.config;
}

bool HeadlessMatch::Run(std::uint64_t maxFrames) {
    Impl& m = *impl_;
    Start();
    const auto done = [&m] { return m.stage.done() || m.stopped; };
    if (m.speed > 0) {
        m.loop.RunPaced(m.speed, done, maxFrames, m.beforeFrame);
    } else if (m.beforeFrame) {
        using Wall = std::chrono::steady_clock;
        Wall::time_point last = Wall::now();
        for (std::uint64_t f = 0; f < maxFrames && !done(); ++f) {
            m.beforeFrame();
            // Read after the hook, so time spent waiting in it counts: a 200 µs frame and a 1000
            // µs hook give 1200. Updating last on fixed steps too keeps their real time from
            // piling up for the next wait.
            const Wall::time_point now = Wall::now();
            NetworkFrame(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
            last = now;
        }
    } else {
        m.loop.RunVirtual(done, maxFrames);
    }
    // Also true after Stop, so a caller that must tell a finished match from an abandoned one
    // checks HeadlessMatch::done() as well.
    return done();
}

void HeadlessMatch::OnEachFrame(std::function<void()> service) {
    impl_->beforeFrame = std::move(service);
}

bool HeadlessMatch::waitingOnOthers() const {
    return impl_->tweens.idle() && !impl_->scheduler.HasTimedWait();
}

void HeadlessMatch::Stop() {
    // Only sets a flag that Run polls between frames; when called from the hook, the frame about
    // to run is still stepped.
    impl_->stopped = true;
}

std::uint64_t HeadlessMatch::hash() const {
    return impl_->match->control.state().PieceHash();
}

std::vector<core::PlayerColor> HeadlessMatch::finishingOrder() const {
    std::vector<core::PlayerColor> order;
    core::FinishingOrder(impl_->match->control.state(), order);
    return order;
}

std::uint64_t HeadlessMatch::frames() const {
    return impl_->clock.frame();
}

presentation::MatchEventLines& HeadlessMatch::lines() const {
    return impl_->stage.lines;
}

std::uint64_t HeadlessMatch::framesRun() const {
    return impl_->loop.framesRun();
}

}  // namespace skyrace::app
