#pragma once
// The first visible board in a window: the SDL window with its GL context, the renderer with
// the board's art and a font, sound, the gesture input, the scene and its frame loop. It draws
// frames on request (tests, screenshots, the benchmark) or runs the app's loop at 30 frames per
// second, sleeping while nothing moves and no input arrives.
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/frame_loop.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_font.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/seeded_random.hpp"
#include "platform/widgets.hpp"
#include "presentation/board_scene.hpp"

namespace skyrace::app {

struct BoardWindowOptions {
    int width = 1280;
    int height = 720;
    int theme = 0;
    bool hidden = false;  // an offscreen picture: no window shown, no vsync
    bool sound = true;    // open a sound device (a silent binding otherwise)
    std::string font;     // font file setting; empty: the known paths
    int multisample = platform::sdl::kAutoMultisample;  // or samples per pixel
    int shadowMapSize = 1024;                           // 0: no shadows
    int background = 0;                                 // light-theme background picture 0..19
    bool preferGles = false;  // an OpenGL ES 3.0 context first, as on Android
};

class BoardWindow {
  public:
    /// Opens everything; null with the reason logged (no GL 3.3/ES 3.0 context, no font).
    [[nodiscard]] static std::unique_ptr<BoardWindow> Open(const BoardWindowOptions& options);
    ~BoardWindow();

    /// Runs one frame of the scene `dt` after the last one and draws it (without presenting).
    void Frame(platform::Micros dt = platform::Clock::kDefaultFrameStep);
    /// Shows the drawn frame.
    void Present() {
        window_->MakeCurrent();
        window_->Present();
    }
    /// The drawn frame, top row first.
    [[nodiscard]] platform::Image ReadPixels() {
        window_->MakeCurrent();
        return renderer_->ReadPixels();
    }
    /// Runs the interactive loop until the window is closed or the back key is pressed.
    int Run();

    [[nodiscard]] presentation::BoardScene& scene() { return *scene_; }
    /// The renderer, with this window's GL context made current.
    [[nodiscard]] platform::gl::GlRenderer& renderer() {
        window_->MakeCurrent();
        return *renderer_;
    }
    [[nodiscard]] platform::Audio& audio() { return *audio_; }
    [[nodiscard]] glm::ivec2 size() const { return window_->drawableSize(); }

  private:
    BoardWindow() = default;
    void Draw();

    std::unique_ptr<platform::sdl::SdlWindow> window_;
    std::unique_ptr<platform::gl::GlRenderer> renderer_;
    std::unique_ptr<platform::sdl::SdlFont> font_;
    std::unique_ptr<platform::Audio> audio_;
    platform::sdl::SdlInput input_;
    platform::UIPointer pointer_;
    platform::Clock clock_;
    std::unique_ptr<platform::Scheduler> scheduler_;
    std::unique_ptr<platform::Tweens> tweens_;
    std::unique_ptr<platform::SeededRandom> random_;
    std::unique_ptr<presentation::BoardScene> scene_;
    std::unique_ptr<platform::FrameLoop> loop_;
    glm::ivec2 sceneSize_{0, 0};
};

}  // namespace skyrace::app
