#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(SKYRACE_SANITIZE_ADDRESS)
// The driver's own leaks are suppressed in driver_leak_suppressions.cpp.
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/log.hpp"

namespace skyrace::platform::sdl {

namespace {
SDL_Window* Win(void* w) {
    return static_cast<SDL_Window*>(w);
}

// The renderer's name through SDL's loader, so this binding needs no GL header.
bool IsSoftware() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get != nullptr ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
    if (name == nullptr) return false;
    const std::string_view n(name);
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"}) {
        if (n.find(soft) != std::string_view::npos) return true;
    }
    return false;
}

void* TryContext(SDL_Window* window, bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(window);
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options) {
    // Touches must not also arrive as mouse clicks; the input binding filters any that still do.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError("cannot start video: {}", SDL_GetError());
        return nullptr;
    }
    // SDL unloads the GL driver with the last GL window; one load of our own keeps it for the
    // whole process, so later windows (and the quick reopen for multisampling) start fast.
    static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverLoaded;
    std::unique_ptr<SdlWindow> self(new SdlWindow());
    const char* driver = SDL_GetCurrentVideoDriver();
    self->offscreen_ = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    LogInfo("video driver: {}", driver != nullptr ? driver : "none");
    // SDL falls back to drawing offscreen by itself when no display answers; unasked, that
    // looks like a game that starts and shows nothing.
    if (self->offscreen_ && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        LogError(
            "no display found (is DISPLAY or WAYLAND_DISPLAY set?): drawing offscreen, so no "
            "window will appear; SDL_VIDEODRIVER chooses a video driver");
    }

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable && !options.hidden) flags |= SDL_WINDOW_RESIZABLE;

    // Automatic multisampling starts without and reopens with it once the context shows
    // graphics hardware; an explicit request tries it first and falls back to none when the
    // driver refuses.
    const bool automatic = options.multisample == kAutoMultisample;
    const int first = automatic ? 0 : options.multisample;
    if (!self->OpenWith(options, flags, first) &&
        (first == 0 || !self->OpenWith(options, flags, 0))) {
        LogError("cannot open an OpenGL 3.3 or OpenGL ES 3.0 window: {}", SDL_GetError());
        return nullptr;
    }
    self->software_ = IsSoftware();
    if (automatic && !self->software_) {
        self->Close();
        if (!self->OpenWith(options, flags, 4) && !self->OpenWith(options, flags, 0)) {
            LogError("cannot open an OpenGL 3.3 or OpenGL ES 3.0 window: {}", SDL_GetError());
            return nullptr;
        }
    }
    SDL_GL_MakeCurrent(Win(self->window_), self->context_);
#if defined(SKYRACE_SANITIZE_ADDRESS)
    // The GL driver tears itself down in an exit handler of its own and leaves memory behind
    // that no stack can be told for any more. Checking for leaks in a handler registered after
    // the driver's (so run before it) still finds ours while the driver's memory is reachable.
    static const bool checkBeforeDriverExit = [] {
        std::atexit([] { __lsan_do_leak_check(); });
        return true;
    }();
    (void)checkBeforeDriverExit;
#endif
    // Offscreen drawing has no display to wait for.
    SDL_GL_SetSwapInterval(options.vsync && !self->offscreen_ ? 1 : 0);
    return self;
}

bool SdlWindow::OpenWith(const WindowOptions& options, unsigned flags, int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (window == nullptr) return false;
    void* context = TryContext(window, options.preferGles);
    if (context == nullptr) context = TryContext(window, !options.preferGles);
    if (context == nullptr) {
        SDL_DestroyWindow(window);
        return false;
    }
    window_ = window;
    context_ = context;
    SDL_GL_MakeCurrent(window, context);
    return true;
}

void SdlWindow::Close() {
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(Win(window_));
    context_ = nullptr;
    window_ = nullptr;
}

SdlWindow::~SdlWindow() {
    // The video subsystem stays up until the process ends: shutting it down unloads the GL
    // driver, which costs the next window its start-up again and leaves the driver's own
    // allocations unattributable to leak checkers.
    Close();
}

glm::ivec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return {w, h};
}

void SdlWindow::Present() {
    SDL_GL_SwapWindow(Win(window_));
}

void SdlWindow::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(Win(window_), context_);
}

void SdlWindow::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(Win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogError("cannot switch fullscreen: {}", SDL_GetError());
    }
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(Win(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

glm::vec4 SdlWindow::safeArea() const {
    const glm::ivec2 size = drawableSize();
    return {0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
}

}  // namespace skyrace::platform::sdl
