#pragma once
// The game's window: the SDL window with its GL context, the renderer with the board's art and a
// font, sound, the gesture input, the scene (a running match, or the still board) and its frame
// loop. It draws frames on request (tests, screenshots, the benchmark), runs the app's loop at 30
// frames per second (sleeping while nothing moves and no input arrives), or steps frames of
// exactly 1/30 s with input a script gives (Step).
#include <memory>
#include <string>

#include "core/match_options.hpp"
#include "platform/clock.hpp"
#include "platform/frame_loop.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/preferences.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_font.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/seeded_random.hpp"
#include "platform/widgets.hpp"
#include "presentation/board_scene.hpp"
#include "presentation/match_scene.hpp"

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
    /// A match that starts at once (with the stored preferences it uses); null: the still board.
    const core::MatchOptions* match = nullptr;
    platform::Preferences* prefs = nullptr;
    presentation::EventSink events;  // the match's event lines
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
    /// Runs the interactive loop until the window is closed, the still board's back key is
    /// pressed or the match asks for the main menu.
    int Run();
    /// One frame of exactly 1/30 s with this input (already filled for the frame): the widgets
    /// take what they can, the match the rest, then the frame runs and is drawn.
    void Step(platform::GestureInput& input);
    /// Drains the window's own events (a script runs while the window may be shown); true when
    /// the window was closed.
    bool PumpEvents();
    /// The match asked to leave (the main menu), or the window was closed.
    [[nodiscard]] bool closing() const { return closing_; }
    /// Fullscreen on or off (F11).
    void ToggleFullscreen();

    [[nodiscard]] presentation::BoardScene& scene() { return *scene_; }
    /// The running match, or null for the still board.
    [[nodiscard]] presentation::MatchScene* match() { return match_.get(); }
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
    /// Hands a frame's input to the widgets, then (when they did not take it) to the match.
    void Route(platform::GestureInput& input);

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
    std::unique_ptr<presentation::BoardScene> still_;
    std::unique_ptr<presentation::MatchScene> match_;
    presentation::BoardScene* scene_ = nullptr;
    std::unique_ptr<platform::FrameLoop> loop_;
    bool closing_ = false;
    glm::ivec2 sceneSize_{0, 0};
};

}  // namespace skyrace::app
