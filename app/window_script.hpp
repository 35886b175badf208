#pragma once
// The input scripts of `skyrace --match --script FILE`: one command per line, `#` starts a
// comment. They play input on the virtual clock (every frame 1/30 s), so a run is the same for a
// given seed and script: for tests and bug reports. The program reads and checks the whole file
// before the window opens; the window library plays the commands (app/window/script_player).
//
//   wait MS                      virtual milliseconds
//   await TEXT                   until an event line starting with TEXT is printed
//   tap X Y                      screen pixels from the bottom left, as `tree` prints them
//   drag X1 Y1 X2 Y2 MS          one finger from the first point to the second
//   pinch CX CY RATIO MS         two fingers about a centre, their spread times RATIO
//   twist CX CY DEGREES MS       two fingers turning about a centre, counter-clockwise
//   wheel N                      the mouse wheel, positive away from the user
//   key NAME                     an SDL key name (Space, Return, Tab, Left, 1, Escape, F1 ...)
//   click NAME                   the visible button or toggle with this widget name
//   tapcell N                    the topmost piece on cell N, or the cell itself when empty
//   shot FILE                    a PNG of the current frame
//   tree                         what is on screen (ui, label and end lines)
//   quit
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"

namespace skyrace::app {

struct ScriptCommand {
    enum class Kind : std::uint8_t {
        Wait,
        Await,
        Tap,
        Drag,
        Pinch,
        Twist,
        Wheel,
        Key,
        Click,
        TapCell,
        Shot,
        Tree,
        Quit,
    };
    Kind kind = Kind::Quit;
    int line = 0;                // in the file, from 1
    std::vector<float> numbers;  // the command's numbers in order (MS last)
    std::string text;            // await's text, click's name, shot's file
    platform::Key key = platform::Key::Space;
};

/// Virtual time an `await` waits at most before the run fails (exit status 3).
inline constexpr int kAwaitLimitSeconds = 600;

/// Parses a whole script. On a malformed line returns "<line>: <reason>" and leaves `commands`
/// with the lines before it; "" when every line is good.
[[nodiscard]] std::string ParseScript(std::string_view text, std::vector<ScriptCommand>& commands);

/// Reads and parses FILE; on failure returns the message to print, "skyrace: FILE:LINE: <reason>"
/// (or "skyrace: cannot read FILE: <reason>").
[[nodiscard]] std::string LoadScript(const std::string& file, std::vector<ScriptCommand>& commands);

}  // namespace skyrace::app
