/*
 * Turns each script command into input for whole window frames, one command after another.
 * Whatever needs time goes through Frame, which sets the clock from the frame count, lets the
 * command add its input and steps the window. Those steps are also what can add event lines, so an
 * await runs empty frames and looks through the shared list again between them. A failed command
 * writes its script position to standard error and ends the run with a nonzero status.
 */
#include "app/window/script_player.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "platform/gl/png.hpp"
#include "platform/widgets.hpp"

namespace skyrace::app {

namespace {

using Kind = ScriptCommand::Kind;

/// Whole frames of 1/30 s in `ms` milliseconds, rounded to nearest.
std::uint64_t FramesOf(float ms) {
    // Halves round up: 50 ms is 1.5 frames and gives 2. 10 ms is 0.3 and gives 0, which is why
    // Gesture raises its count to at least 1.
    return static_cast<std::uint64_t>(
        std::llround(ms * platform::Clock::kDefaultFrameRate / 1000.0));
}

/// Half the distance between a pinch's or twist's two fingers at the start, pixels.
constexpr float kGestureRadius = 100.0f;

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

// The time is set before feed runs, because finger events are stamped with input_.now. It is
// worked out from the frame count, not added up, so rounding does not build up: frames 1, 2 and 3
// are at 33333, 66666 and 100000 microseconds.
template <class Feed>
void ScriptPlayer::Frame(Feed feed) {
    input_.BeginFrame();
    input_.now =
        static_cast<platform::Micros>(frames_ * 1'000'000 / platform::Clock::kDefaultFrameRate);
    feed();
    window_.Step(input_);
    ++frames_;
    (void)window_.PumpEvents();
}

void ScriptPlayer::Frame() {
    Frame([] {});
}

void ScriptPlayer::TapAt(glm::vec2 p) {
    Frame([&] { input_.ScriptTap(p); });
}

// Both lists must have the same length, as `to` is indexed by the fingers of `from`. The touch
// down takes a frame of its own before the n moving ones: 100 ms gives n = 3, so the fingers go
// down, move to 1/3 and 2/3 of the way, and lift at the end point in the fourth frame.
void ScriptPlayer::Gesture(const std::vector<glm::vec2>& from, const std::vector<glm::vec2>& to,
                           float ms) {
    const std::uint64_t n = std::max<std::uint64_t>(1, FramesOf(ms));
    // Ids are not reused: after a drag with finger 1, a pinch gets 2 and 3, so no gesture can be
    // taken for the continuation of an earlier one.
    const std::int64_t first = nextFinger_;
    nextFinger_ += static_cast<std::int64_t>(from.size());
    Frame([&] {
        for (std::size_t i = 0; i < from.size(); ++i)
            input_.FingerDown(first + static_cast<std::int64_t>(i), from[i], input_.now);
    });
    for (std::uint64_t f = 1; f <= n; ++f) {
        const float t = static_cast<float>(f) / static_cast<float>(n);
        Frame([&] {
            for (std::size_t i = 0; i < from.size(); ++i) {
                const std::int64_t id = first + static_cast<std::int64_t>(i);
                const glm::vec2 p = from[i] + (to[i] - from[i]) * t;
                if (f == n) {
                    input_.FingerUp(id, p, input_.now);
                } else {
                    input_.FingerMove(id, p);
                }
            }
        });
    }
}

// rfind from position 0 accepts a match only at the start of a line. A hit uses up that line and
// those before it, so awaiting the same text twice needs two such lines. A miss leaves awaitFrom_
// alone, and the next try looks at the same lines and any new ones.
bool ScriptPlayer::Await(const std::string& text) {
    for (std::size_t i = awaitFrom_; i < lines_.size(); ++i) {
        if (lines_[i].rfind(text, 0) == 0) {
            awaitFrom_ = i + 1;
            return true;
        }
    }
    return false;
}

// Walks depth first, parents before children, and the first match wins when names repeat. An
// inactive node hides everything below it. The walk goes on after a match so that `visible` is
// complete; names are appended, so the caller passes it empty.
platform::UIElement* ScriptPlayer::FindClickable(const std::string& name, std::string& visible) {
    platform::UIElement* found = nullptr;
    std::function<void(platform::Node&)> visit = [&](platform::Node& node) {
        if (!node.activeSelf()) return;
        platform::UIElement* clickable = nullptr;
        if (auto* b = node.GetBehaviour<platform::UIButton>(); b && b->hitArea && b->interactable) {
            clickable = b;
        } else if (auto* s = node.GetBehaviour<platform::UISlider>(); s && s->interactable) {
            clickable = s;
        }
        if (clickable != nullptr) {
            visible += visible.empty() ? "" : ", ";
            visible += node.name();
            if (node.name() == name && found == nullptr) found = clickable;
        }
        for (std::size_t i = 0; i < node.childCount(); ++i)
            visit(node.child(i));
    };
    visit(window_.uiRoot());
    return found;
}

std::string ScriptPlayer::Where(const ScriptCommand& c) const {
    return "skyrace: " + file_ + ":" + std::to_string(c.line) + ": ";
}

int ScriptPlayer::Run() {
    for (const ScriptCommand& c : commands_) {
        if (window_.closing()) return 0;
        const auto& n = c.numbers;
        switch (c.kind) {
            case Kind::Wait:
                for (std::uint64_t f = FramesOf(n[0]); f > 0 && !window_.closing(); --f)
                    Frame();
                break;
            case Kind::Await: {
                const std::uint64_t limit = kAwaitLimitSeconds * platform::Clock::kDefaultFrameRate;
                // The lines are looked at before the first frame, so a text already printed costs
                // no time, and once more after the last allowed frame before giving up.
                for (std::uint64_t waited = 0; !Await(c.text); ++waited) {
                    if (waited >= limit || window_.closing()) {
                        std::cerr << Where(c) << "await " << c.text << ": not printed within "
                                  << kAwaitLimitSeconds << " s of virtual time\n";
                        return 3;
                    }
                    Frame();
                }
                break;
            }
            case Kind::Tap:
                TapAt({n[0], n[1]});
                break;
            case Kind::Drag:
                Gesture({{n[0], n[1]}}, {{n[2], n[3]}}, n[4]);
                break;
            case Kind::Pinch: {
                const glm::vec2 centre(n[0], n[1]), d(kGestureRadius, 0.0f);
                // The fingers start 200 pixels apart and end at that distance times n[2]: 1.5
                // spreads them to 300, 0.5 closes them to 100.
                Gesture({centre - d, centre + d}, {centre - d * n[2], centre + d * n[2]}, n[3]);
                break;
            }
            case Kind::Twist: {
                const glm::vec2 centre(n[0], n[1]);
                const float a = glm::radians(n[2]);
                const glm::vec2 d(kGestureRadius * std::cos(a), kGestureRadius * std::sin(a));
                const glm::vec2 r(kGestureRadius, 0.0f);
                // Gesture moves each finger in a straight line, not along the circle, so they draw
                // nearer on the way: halfway through a 90 degree twist each is about 71 pixels
                // from the centre instead of 100.
                Gesture({centre - r, centre + r}, {centre - d, centre + d}, n[3]);
                break;
            }
            case Kind::Wheel:
                Frame([&] { input_.MouseWheel({0.0f, n[0]}); });
                break;
            case Kind::Key:
                Frame([&] { input_.KeyPress(c.key); });
                break;
            case Kind::Click: {
                std::string visible;
                platform::UIElement* widget = FindClickable(c.text, visible);
                if (widget == nullptr) {
                    std::cerr << Where(c) << "no visible button or toggle named '" << c.text
                              << "' (visible: " << (visible.empty() ? "none" : visible) << ")\n";
                    return 3;
                }
                TapAt(widget->rect().centre());
                break;
            }
            case Kind::TapCell:
                if (presentation::MatchScene* match = window_.match(); match != nullptr)
                    TapAt(match->CellScreenPoint(static_cast<int>(n[0])));
                break;
            case Kind::Shot:
                if (std::string why; !platform::gl::WritePng(window_.ReadPixels(), c.text, &why)) {
                    std::cerr << Where(c) << "cannot write " << c.text << ": " << why << "\n";
                    return 1;
                }
                break;
            case Kind::Tree:
                for (const std::string& line : window_.Tree())
                    PrintLine(line);
                break;
            case Kind::Quit:
                return 0;
        }
    }
    return 0;
}

}  // namespace skyrace::app
