#pragma once
// The app's window with its OpenGL context (3.3 core on desktop, falling back to GLES 3.0), or
// the same without a screen when SDL's offscreen video driver is chosen (SDL_VIDEODRIVER=
// offscreen), which is how tests and screenshots render. The window owns SDL's video
// subsystem for its lifetime.
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace skyrace::platform::sdl {

inline constexpr int kAutoMultisample = -1;

struct WindowOptions {
    std::string title = "Skyrace";
    int width = 1280;
    int height = 720;
    bool hidden = false;  // never shown (screenshots)
    bool resizable = true;
    int multisample = 4;  // samples per pixel, 0 for none
    bool vsync = true;
    bool preferGles = false;  // ask for OpenGL ES 3.0 first (as on Android)
};

class SdlWindow {
  public:
    /// Opens the window; null (with the reason logged) when no window or context can be made.
    [[nodiscard]] static std::unique_ptr<SdlWindow> Open(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Drawable size in pixels (may differ from the window size on high-density screens).
    [[nodiscard]] glm::ivec2 drawableSize() const;
    /// Shows the finished frame.
    void Present();
    /// Makes this window's GL context the current one (several windows may exist at once).
    void MakeCurrent();
    [[nodiscard]] bool offscreen() const { return offscreen_; }
    /// The context draws on the CPU (Mesa llvmpipe or softpipe and the like).
    [[nodiscard]] bool softwareRenderer() const { return software_; }
    /// Fills the screen (desktop fullscreen) or goes back to the window.
    void SetFullscreen(bool on);
    [[nodiscard]] bool fullscreen() const;
    /// The part of the drawable free of notches and system bars, pixels, origin bottom-left.
    [[nodiscard]] glm::vec4 safeArea() const;

  private:
    SdlWindow() = default;
    bool OpenWith(const WindowOptions& options, unsigned flags, int samples);
    void Close();
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool software_ = false;
};

}  // namespace skyrace::platform::sdl
