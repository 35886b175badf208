// The window modes on the command line: `skyrace` and `skyrace --match [match options]` (a local
// match in a window, optionally printing its events or played by a script) and `skyrace
// --screenshot FILE` (the still board in a picture). Their body lives in the window library,
// libskyrace_window.so beside the executable, which brings SDL, its sound and font libraries and
// OpenGL with it. The library is opened only when one of these modes runs, so the headless, bench,
// console and wire modes start without loading any of them. The options are checked here, before
// the library is opened, so a usage mistake exits 2 whether or not the library is there.
#include <dlfcn.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/command_line.hpp"
#include "app/match_args.hpp"
#include "app/match_record_file.hpp"
#include "app/mode.hpp"
#include "app/network_args.hpp"
#include "app/window_args.hpp"
#include "net/unicode.hpp"
#include "platform/asset_paths.hpp"
#include "platform/log.hpp"

namespace skyrace::app {

namespace {

/// The window options as the command line gives them, before they are checked.
struct WindowOptionText {
    std::string screenshot;
    std::string size = "1280x720";
    std::string theme = "0";
    std::string font;
    bool match = false;
    bool events = false;
    std::string script;
};

/// Parses "WxH" with both sides 16..8192; false for anything else.
bool ParseSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    return ParseDecimal(text.substr(0, x), w) && ParseDecimal(text.substr(x + 1), h) && w >= 16 &&
           h >= 16 && w <= 8192 && h <= 8192;
}

/// Hands a line logged inside the window library to the sink this program installed.
void WriteToProgramLog(platform::LogLevel level, std::string_view message) {
    if (level == platform::LogLevel::Error) {
        platform::LogError("{}", message);
    } else {
        platform::LogInfo("{}", message);
    }
}

/// Opens the window library and runs its entry point. A missing or unloadable library (or one of
/// the libraries it needs) is exit status 1 with the loader's own reason. The library stays
/// loaded until the process ends: its threads (sound) and exit handlers may still run code in it.
int RunWindowLibrary(const WindowArgs& args) {
    const std::string path = (platform::ExecutableDir() / kWindowLibraryName).string();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << "skyrace: cannot load the window library " << path << ": " << dlerror()
                  << "\nskyrace: the window needs it beside the program (build it with the "
                     "program; --headless, bench, console and wire work without it)\n";
        return 1;
    }
    auto* entry = reinterpret_cast<RunWindowEntry>(dlsym(library, kRunWindowSymbol));
    if (entry == nullptr) {
        std::cerr << "skyrace: the window library " << path << " has no entry point: " << dlerror()
                  << "\n";
        return 1;
    }
    return entry(args, &WriteToProgramLog);
}

/// Checks the options, then runs the window library; a mistake is a usage error (2). Match
/// options need `--match` (or `--headless`); a script is read and checked before anything opens.
int RunWindowMode(const CLI::App& cli, const WindowOptionText& text, const MatchArgs& matchArgs,
                  const NetworkArgs& networkArgs) {
    WindowArgs args;
    // The folder of the stored preferences belongs to the menus as much as to a match; a
    // replay is a scene of its own.
    const bool replay = !matchArgs.replay.empty();
    if (replay && text.match) {
        std::cerr << "skyrace: --replay plays a record back in its own scene: give it without "
                     "--match\n";
        return kUsageError;
    }
    // Without --match, --record names the file the network matches of the menus record into.
    if (!text.match && !matchArgs.record.empty() && (replay || !text.screenshot.empty())) {
        std::cerr << "skyrace: --record without --match records the network matches of the "
                     "menus: give it without "
                  << (replay ? "--replay" : "--screenshot") << "\n";
        return kUsageError;
    }
    if (const std::string given =
            FirstGivenIn(cli, kMatchGroup, {"--data-dir", "--replay", "--record"});
        !given.empty() && !text.match) {
        std::cerr << "skyrace: " << given
                  << " is a match option: give it with --match (a match in the window) or "
                     "--headless\n";
        return kUsageError;
    }
    if (!text.screenshot.empty() && (text.match || text.events || !text.script.empty())) {
        std::cerr << "skyrace: --screenshot draws the still board and cannot be combined with "
                  << (text.match    ? "--match"
                      : text.events ? "--events"
                                    : "--script")
                  << "\n";
        return kUsageError;
    }
    if (text.screenshot.empty()) {
        if (std::string error = ToOptions(matchArgs, args.match); !error.empty()) {
            std::cerr << "skyrace --match: " << error << '\n';
            return kUsageError;
        }
        if (replay) {
            std::string error;
            if (!ReadRecordFile(matchArgs.replay, core::RecordRead::Whole, error)) {
                std::cerr << "skyrace: " << net::Escaped(error) << '\n';
                return kUsageError;
            }
        }
        args.startMatch = text.match;
        args.dataDir = matchArgs.dataDir;
        args.events = text.events;
        if (!text.script.empty()) {
            args.scriptFile = text.script;
            if (std::string error = LoadScript(text.script, args.script); !error.empty()) {
                std::cerr << error << '\n';
                return kUsageError;
            }
        }
    }
    if (!ParseSize(text.size, args.width, args.height)) {
        std::cerr << "skyrace: --size wants WxH, for example 1280x720 (16..8192 each)\n";
        return kUsageError;
    }
    if (!ParseDecimal(text.theme, args.theme) || args.theme < 0 || args.theme > 3) {
        std::cerr << "skyrace: --theme must be 0..3\n";
        return kUsageError;
    }
    NetworkOptions network;
    if (std::string error = ToMenuNetworkOptions(networkArgs, network); !error.empty()) {
        std::cerr << "skyrace: " << net::Escaped(error) << '\n';
        return kUsageError;
    }
    args.port = network.port;
    args.broadcast = network.broadcastTargets.empty() ? "" : network.broadcastTargets.front();
    args.name = network.name;
    args.screenshot = text.screenshot;
    args.font = text.font;
    return RunWindowLibrary(args);
}

}  // namespace

void AddWindowMode(CLI::App& cli, Modes& modes, std::shared_ptr<const MatchArgs> matchArgs,
                   std::shared_ptr<const NetworkArgs> networkArgs) {
    auto a = std::make_shared<WindowOptionText>();
    const std::string g = "Window";
    cli.add_option("--screenshot", a->screenshot, "Draw the board offscreen into this PNG and exit")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--size", a->size, "Picture or window size WxH (default 1280x720)")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--theme", a->theme, "Theme 0..3 (0 and 1 light, 2 and 3 dark)")
        ->type_name("INT")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--font", a->font, "Font file (default: $SKYRACE_FONT, then the system's)")
        ->check(NotEmpty())
        ->group(g);
    cli.add_flag("--match", a->match, "Open the window straight into a local match")->group(g);
    cli.add_flag("--events", a->events, "Print the match's event lines on standard output")
        ->group(g);
    cli.add_option("--script", a->script, "Play input from this file on the virtual clock")
        ->check(NotEmpty())
        ->group(g);
    // The default mode: chosen when no other mode was (it must come last).
    modes.push_back(Mode{"the game window", [] { return true; },
                         [&cli, a, matchArgs, networkArgs] {
                             return RunWindowMode(cli, *a, *matchArgs, *networkArgs);
                         },
                         [&cli, g] { return FirstGivenIn(cli, g); }, "skyrace", true, true});
}

}  // namespace skyrace::app
