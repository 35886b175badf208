#pragma once
// What the program hands to the window library: the parsed and checked window options and the way
// back to its log. The program parses the command line without any window or sound library
// loaded, then opens libskyrace_window.so (beside the executable) and calls its entry point with
// these.
//
// Both sides are built from the same sources in the same build, so the layout needs no version;
// only the entry point's name is looked up at run time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_script.hpp"
#include "core/match_options.hpp"
#include "platform/log.hpp"

namespace skyrace::app {

/// The window options as checked by the program's command line: a usage mistake has ended the
/// program before the library is opened, so the library takes these as they are.
struct WindowArgs {
    std::string screenshot;  // empty: the interactive window
    int width = 1280;
    int height = 720;
    int theme = 0;  // 0..3
    std::string font;
    /// `--match`: the window opens straight into a match of `match`; otherwise (and not a
    /// screenshot) it opens the app's scenes from the loading scene on.
    bool startMatch = false;
    core::MatchOptions match;
    std::string dataDir;  // folder of the stored preferences; empty: the user's data folder
    bool events = false;  // print the event lines on standard output
    /// Input played on the virtual clock (`--script FILE`), checked already; empty: the person
    /// plays.
    std::string scriptFile;
    std::vector<ScriptCommand> script;
    /// Network play from the menus: the game port (`--port`), the announcement target
    /// (`--broadcast`; empty: every non-loopback interface's broadcast address) and the name
    /// shown to the other devices (`--name`; empty: the machine's model text).
    std::uint16_t port = 25328;
    std::string broadcast;
    std::string name;
};

/// The program's log as a plain function, so that lines logged in the window library (which
/// carries its own copy of the log) reach the sink the program installed.
using LogWriter = void (*)(platform::LogLevel level, std::string_view message);

/// The window library's entry point: runs the window mode and returns the exit status.
using RunWindowEntry = int (*)(const WindowArgs& args, LogWriter log);

/// The exported name of the entry point in the window library.
inline constexpr const char* kRunWindowSymbol = "skyrace_run_window";

/// The file name of the window library, looked for in the executable's folder.
inline constexpr const char* kWindowLibraryName = "libskyrace_window.so";

}  // namespace skyrace::app
