// `skyrace` with no arguments: the board in a window. `skyrace --screenshot FILE [--size WxH]
// [--theme 0..3]`: the same view drawn offscreen into a PNG file. This is the body of the window
// library (libskyrace_window.so); the program's command line (window_loader.cpp) opens it only
// for these modes, so the other modes never load the window and sound libraries.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>

#include "app/window/board_window.hpp"
#include "app/window_args.hpp"
#include "platform/gl/png.hpp"
#include "platform/log.hpp"

namespace skyrace::app {

namespace {

/// Parses "WxH" with both sides 16..8192; false for anything else.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
    } catch (...) {
        return false;
    }
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

int RunWindow(const WindowArgs& a) {
    BoardWindowOptions o;
    if (!ParseSize(a.size, o.width, o.height)) {
        std::cerr << "--size wants WxH, for example 1280x720 (16..8192 each)\n";
        return 2;
    }
    o.theme = a.theme;
    o.font = a.font.empty() && std::getenv("SKYRACE_FONT") != nullptr ? std::getenv("SKYRACE_FONT")
                                                                      : a.font;
    const bool shot = !a.screenshot.empty();
    if (shot) {
        // A picture needs no screen: draw offscreen whatever display there is.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        o.hidden = true;
        o.sound = false;
        o.multisample = 4;  // one frame: smooth edges are worth their cost even in software
    }
    auto window = BoardWindow::Open(o);
    if (window == nullptr) {
        std::cerr << "skyrace: cannot open the game window (see the error above)\n";
        return 1;
    }
    if (!shot) return window->Run();
    window->Frame();
    if (!platform::gl::WritePng(window->ReadPixels(), a.screenshot)) {
        std::cerr << "skyrace: cannot write " << a.screenshot << "\n";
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
