// `skyrace` with no arguments: the board in a window. `skyrace --screenshot FILE [--size WxH]
// [--theme 0..3]`: the same view drawn offscreen into a PNG file. This is the body of the window
// library (libskyrace_window.so); the program's command line (window_loader.cpp) checks the
// options and opens it only for these modes, so the other modes never load the window and sound
// libraries.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/window/board_window.hpp"
#include "app/window_args.hpp"
#include "net/unicode.hpp"
#include "platform/gl/png.hpp"
#include "platform/log.hpp"

namespace skyrace::app {

namespace {

int RunWindow(const WindowArgs& a) {
    BoardWindowOptions o;
    o.width = a.width;
    o.height = a.height;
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
