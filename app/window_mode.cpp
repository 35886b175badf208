// `skyrace [--events] [--script FILE]`: the game from the loading scene on (menus, then matches);
// `skyrace --match [match options] [--events] [--script FILE]`: straight into a local match.
// `--port N`, `--broadcast ADDRESS` and `--name TEXT` set up network play from the menus.
// `skyrace --screenshot FILE [--size WxH] [--theme 0..3]`: the still board drawn offscreen into a
// PNG file. This is the body of the window library (libskyrace_window.so); the program's command
// line (window_loader.cpp) checks the options and opens it only for these modes, so the other modes
// never load the window and sound libraries.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/match_preferences.hpp"
#include "app/match_record_file.hpp"
#include "app/window/board_window.hpp"
#include "app/window/match_recording.hpp"
#include "app/window/script_player.hpp"
#include "app/window_args.hpp"
#include "frontend/game_manager.hpp"
#include "net/unicode.hpp"
#include "platform/desktop/data_dir.hpp"
#include "platform/gl/png.hpp"
#include "platform/log.hpp"

namespace skyrace::app {

namespace {

/// Whether some display can show a window: an X or Wayland display, or a video driver chosen
/// by hand (SDL_VIDEODRIVER, offscreen included).
bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

/// Whether the machine has a sound card ALSA could open (a PCM device node).
bool HaveSoundCard() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    }
    return false;
}

/// Keeps the libraries below the window from drowning the game's own messages: without a
/// runtime folder no sound server can be reached, and without a sound card ALSA only prints its
/// failures, so the silent driver is chosen at once (a driver chosen by hand is kept).
void QuietLibraries() {
    if (std::getenv("SDL_AUDIODRIVER") != nullptr) return;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr && !HaveSoundCard()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
}

/// Prints each event line on standard output as it happens (flushed) when asked, and keeps
/// every line for a script's awaits.
class EventPrinter {
  public:
    EventPrinter(bool print, bool keep) : print_(print), keep_(keep) {}
    void operator()(std::string_view line) {
        if (print_) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        if (keep_) lines.emplace_back(line);
    }
    std::vector<std::string> lines;

  private:
    bool print_;
    bool keep_;
};

/// The device services' binding the environment asks for: SKYRACE_DEVICE=recording (with
/// ",noconsent" or ",eu": the consent plug-in's answers) plays the recording binding, and
/// SKYRACE_OFFLINE=1 the recording binding without a network, so scripts can play the
/// advertisement moments and the offline gate; otherwise the desktop's.
BoardWindowOptions::Device DeviceChoice() {
    BoardWindowOptions::Device d;
    const char* offline = std::getenv("SKYRACE_OFFLINE");
    d.offline = offline != nullptr && std::string_view(offline) == "1";
    const char* chosen = std::getenv("SKYRACE_DEVICE");
    const std::string_view words = chosen != nullptr ? chosen : "";
    d.recording = d.offline || words.rfind("recording", 0) == 0;
    d.consent = words.find(",noconsent") == std::string_view::npos;
    d.eu = words.find(",eu") != std::string_view::npos;
    return d;
}

/// The resume record in the data folder (`dataDir`, or the user's); "" when there is none.
std::string ResumeRecordPath(const std::string& dataDir) {
    const std::filesystem::path dir =
        dataDir.empty() ? platform::DefaultDataDir() : std::filesystem::path(dataDir);
    return dir.empty() ? std::string() : (dir / kResumeRecordName).string();
}

int RunWindow(const WindowArgs& a) {
    BoardWindowOptions o;
    o.width = a.width;
    o.height = a.height;
    o.theme = a.theme;
    o.font = a.font.empty() && std::getenv("SKYRACE_FONT") != nullptr ? std::getenv("SKYRACE_FONT")
                                                                      : a.font;
    const bool shot = !a.screenshot.empty();
    const bool scripted = !a.scriptFile.empty();
    if (shot) {
        // A picture needs no screen: draw offscreen whatever display there is.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        o.hidden = true;
        o.sound = false;
        o.multisample = 4;  // one frame: smooth edges are worth their cost even in software
    } else if (!HaveDisplay()) {
        if (!scripted) {
            std::cerr << "skyrace: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                         "are not set); skyrace --screenshot FILE draws the board without one\n";
            return 1;
        }
        // A script plays the same without a screen.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    QuietLibraries();
    if (scripted) o.multisample = 0;  // the same picture on every machine
    std::unique_ptr<platform::Preferences> prefs;
    EventPrinter printer(a.events, scripted);
    std::optional<core::MatchRecord> replay;
    if (!shot) {
        prefs = OpenMatchPreferences(a.dataDir, true);
        o.match = a.startMatch ? &a.match : nullptr;
        o.menus = !a.startMatch;
        o.resumeRecord = ResumeRecordPath(a.dataDir);
        o.record = a.match.record.empty() ? o.resumeRecord : a.match.record;
        if (!a.match.replay.empty()) {
            std::string error;
            replay = ReadRecordFile(a.match.replay, core::RecordRead::Whole, error);
            if (!replay) {
                std::cerr << "skyrace: " << net::Escaped(error) << '\n';
                return 2;
            }
            o.replay = &*replay;
        }
        o.prefs = prefs.get();
        o.pictures = PicturesDir(a.dataDir);
        o.device = DeviceChoice();
        // A script's matches are the same every run.
        o.seed = scripted ? 1 : 0;
        o.events = [&printer](std::string_view line) { printer(line); };
        // Network play from the menus (a `--match` match is local).
        o.network.enabled = !a.startMatch;
        o.network.port = a.port;
        if (!a.broadcast.empty()) o.network.broadcast = {a.broadcast};
        o.network.name = a.name;
        if (!a.startMatch) o.network.record = a.match.record;
    }
    auto window = BoardWindow::Open(o);
    if (window == nullptr) {
        std::cerr << "skyrace: cannot open the game window (see the error above)\n";
        return 1;
    }
    if (scripted) return ScriptPlayer(*window, a.script, a.scriptFile, printer.lines).Run();
    if (!shot) return window->Run();
    window->Frame();
    if (std::string why; !platform::gl::WritePng(window->ReadPixels(), a.screenshot, &why)) {
        std::cerr << "skyrace: cannot write " << net::Escaped(a.screenshot) << ": " << why << "\n";
        return 1;
    }
    return 0;
}

/// Sends the library's log lines (its own copy of the log) on to the program's sink.
class ForwardingLogSink final : public platform::LogSink {
  public:
    explicit ForwardingLogSink(LogWriter writer) : writer_(writer) {}
    void Write(platform::LogLevel level, std::string_view message) override {
        writer_(level, message);
    }

  private:
    LogWriter writer_;
};

}  // namespace

}  // namespace skyrace::app

// The entry point the program looks up by name (kRunWindowSymbol); the only symbol the library
// exports.
extern "C" __attribute__((visibility("default"))) int skyrace_run_window(
    const skyrace::app::WindowArgs& args, skyrace::app::LogWriter log) {
    skyrace::app::ForwardingLogSink sink(log);
    skyrace::platform::ScopedLogSink scope(sink);
    return skyrace::app::RunWindow(args);
}
static_assert(std::is_same_v<decltype(&skyrace_run_window), skyrace::app::RunWindowEntry>);
