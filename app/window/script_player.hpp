#pragma once
// Plays an input script (app/window_script.hpp) in the window on the virtual clock: every frame
// is exactly 1/30 s and is drawn, input goes through the same gesture input, widgets and picking
// as a person's, so a seed and a script always give the same run.
//
// tap, click, tapcell, key and wheel take one frame each; drag, pinch and twist take their time
// (at least one frame); wait waits; await waits for an event line starting with its text, looked
// for after the line the previous await found, at most kAwaitLimitSeconds; shot and tree take no
// frame. The end of the script ends the run like quit.
#include <string>
#include <vector>

#include "app/window/board_window.hpp"
#include "app/window_script.hpp"
#include "platform/input.hpp"

namespace skyrace::app {

class ScriptPlayer {
  public:
    /// `lines` is every event line printed so far; it grows while the script plays.
    ScriptPlayer(BoardWindow& window, const std::vector<ScriptCommand>& commands, std::string file,
                 const std::vector<std::string>& lines)
        : window_(window), commands_(commands), file_(std::move(file)), lines_(lines) {}

    /// Plays the script; the exit status: 0 at its end or quit (or when the window closes), 3
    /// when an await is not met in time or a click finds no such button, 1 when a shot cannot
    /// be written.
    int Run();

  private:
    /// Runs one frame with what `feed` puts into this frame's input.
    template <class Feed>
    void Frame(Feed feed);
    void Frame();
    /// Moves fingers from `from` to `to` over `ms`: the gestures drag, pinch and twist.
    void Gesture(const std::vector<glm::vec2>& from, const std::vector<glm::vec2>& to, float ms);
    void TapAt(glm::vec2 p);
    [[nodiscard]] bool Await(const std::string& text);
    /// The clickable widget of this name, or null; `visible` gets the names of every one.
    platform::UIElement* FindClickable(const std::string& name, std::string& visible);
    [[nodiscard]] std::string Where(const ScriptCommand& c) const;

    BoardWindow& window_;
    const std::vector<ScriptCommand>& commands_;
    std::string file_;
    const std::vector<std::string>& lines_;
    platform::ScriptedInput input_;
    std::uint64_t frames_ = 0;
    std::size_t awaitFrom_ = 0;
    std::int64_t nextFinger_ = 1;
};

}  // namespace skyrace::app
