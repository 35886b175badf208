// `skyrace` with no arguments: the board in a window. `skyrace --screenshot FILE [--size WxH]
// [--theme 0..3]`: the same view drawn offscreen into a PNG file.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/command_line.hpp"
#include "app/mode.hpp"
#include "platform/gl/png.hpp"
#include "platform/log.hpp"
#include "presentation/board_window.hpp"

namespace skyrace::app {

namespace {

struct WindowArgs {
    std::string screenshot;
    std::string size = "1280x720";
    std::string theme = "0";
    std::string font;
};

/// Parses "WxH" with both sides 16..8192; false for anything else.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string_view t(text);
    return ParseDecimal(t.substr(0, x), w) && ParseDecimal(t.substr(x + 1), h) && w >= 16 &&
           h >= 16 && w <= 8192 && h <= 8192;
}

int RunWindow(const WindowArgs& a) {
    presentation::BoardWindowOptions o;
    if (!ParseSize(a.size, o.width, o.height)) {
        std::cerr << "--size wants WxH, for example 1280x720 (16..8192 each)\n";
        return kUsageError;
    }
    if (!ParseDecimal(a.theme, o.theme) || o.theme < 0 || o.theme > 3) {
        std::cerr << "--theme must be 0..3\n";
        return kUsageError;
    }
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
    auto window = presentation::BoardWindow::Open(o);
    if (window == nullptr) {
        std::cerr << "skyrace: cannot open the game window (see the error above)\n";
        return 1;
    }
    if (!shot) return window->Run();
    window->Frame();
    if (std::string why; !platform::gl::WritePng(window->ReadPixels(), a.screenshot, &why)) {
        std::cerr << "skyrace: cannot write " << a.screenshot << ": " << why << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

void AddWindowMode(CLI::App& cli, Modes& modes) {
    auto a = std::make_shared<WindowArgs>();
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
    // The default mode: chosen when no other mode was (it must come last).
    modes.push_back(Mode{"the game window", [] { return true; }, [a] { return RunWindow(*a); },
                         [&cli, g] { return FirstGivenIn(cli, g); }});
}

}  // namespace skyrace::app
