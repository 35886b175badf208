#pragma once
// The game's window: the SDL window with its GL context, the renderer with the board's art and a
// font, sound, the gesture input, the scene and its frame loop. It draws frames on request
// (tests, screenshots, the benchmark), runs the app's loop at the frame rate the device bridge
// asks for (30 frames per second unless a scene asks for another; sleeping while nothing moves
// and no input arrives), or steps frames of exactly 1/30 s with input a script gives (Step).
//
// Scenes by name: "Loading" (the backdrop for 0.6 s), "MainMenu" (the menus over the
// demonstration board), "NormalGame" (a match of the app's match configuration, which the setup
// menus write), "NetworkGame" (this device's scene of a network match, which the network's lobby
// asks for; its end by itself, a lost host or a timeout, returns to "MainMenu"); or, outside the
// app's flow, the still board (`--screenshot`) or a match of the command line's options
// (`--match`). A scene asks for another by name; the switch happens between frames: the old scene
// with its tasks and tweens goes, then the new one is built and reported as "scene <Name>". The
// app's settings (GameManager) and match configuration outlive the scenes; the window closes only
// through the quit menu (the device bridge's exit), the window's close button or the end of a
// script.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/developer_tools.hpp"
#include "app/window/match_recording.hpp"
#include "app/window/replay_controls.hpp"
#include "core/match_options.hpp"
#include "core/match_record.hpp"
#include "device/ad_privacy.hpp"
#include "device/device_call_manager.hpp"
#include "device/device_interface.hpp"
#include "frontend/game_manager.hpp"
#include "frontend/loading.hpp"
#include "frontend/menu_scene.hpp"
#include "frontend/setup_menu_hook.hpp"
#include "net/game_network_control.hpp"
#include "platform/clock.hpp"
#include "platform/frame_loop.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/network.hpp"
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
    /// A match that starts at once (with the stored preferences it uses); null: the still board,
    /// or with `menus` the app's scenes from "Loading" on.
    const core::MatchOptions* match = nullptr;
    bool menus = false;
    platform::Preferences* prefs = nullptr;
    presentation::EventSink events;  // the scenes' event lines
    /// Which binding of the device services the app uses.
    struct Device {
        /// The recording binding (tests and scripts) instead of the desktop's: consent as
        /// below, every advertisement ready, UTC time from 2025-01-01T00:00:00Z on the clock.
        bool recording = false;
        /// No network is reachable (the recording binding).
        bool offline = false;
        /// The consent plug-in's answers the recording binding plays.
        bool consent = true;
        bool eu = false;
    } device;
    /// Seeds of the matches started from the menus (each next one adds 1); 0: drawn at random.
    std::uint64_t seed = 0;
    /// Builds the setup menus of the menu scene; none: the game's own (BuildSetupMenus).
    frontend::SetupMenusBuilder setupMenus;
    /// The file the `match` records itself into ("": none).
    std::string record;
    /// The resume record: every match started from the menus records itself there, the main
    /// menu offers to continue it, a match on it that ends removes it ("": none is kept).
    std::string resumeRecord;
    /// A read match record to play back (the replay scene "Replay"); null: none.
    const core::MatchRecord* replay = nullptr;
    /// The network manager of the menu scene's network menus; null: no network play (unless
    /// `network` makes the window's own).
    net::BattleService* battle = nullptr;
    /// Network play: the window makes the app's one network manager, kept for the whole run,
    /// and gives it to the menus (instead of `battle`).
    struct Network {
        bool enabled = false;
        std::uint16_t port = net::kGamePort;
        /// Where a host's announcements go; empty: every non-loopback interface's broadcast.
        std::vector<std::string> broadcast;
        /// This device's name in rooms and announcements; empty: the machine's model text.
        std::string name;
        /// The network binding; null: the desktop's (ENet and UDP sockets).
        platform::NetworkFactory* factory = nullptr;
        /// The file each network match records itself into, replacing the last one's ("":
        /// none).
        std::string record;
    } network;
    /// Told of the menu scene's network menus when they are made, and of null when they go.
    std::function<void(net::NetworkMenus*)> networkMenus;
    /// The developer tools' pictures go here (with stored preferences only; empty: nowhere).
    std::filesystem::path pictures;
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
    /// pressed, a `--match` match is left or the quit menu ends the app.
    int Run();
    /// The interactive loop's frame length: one frame at the device bridge's frame rate (at 30
    /// frames per second without a bridge), read afresh every frame.
    [[nodiscard]] platform::Micros frameStep() const;
    /// One frame of exactly 1/30 s with this input (already filled for the frame): the widgets
    /// take what they can, the match the rest, then the frame runs and is drawn. While a network
    /// game runs, a frame starts no sooner than 1/30 s of wall clock after the last.
    void Step(platform::GestureInput& input);
    /// Drains the window's own events (a script runs while the window may be shown); true when
    /// the window was closed.
    bool PumpEvents();
    /// The app ended (the quit menu, a `--match` match left), or the window was closed.
    [[nodiscard]] bool closing() const { return closing_; }
    /// Fullscreen on or off (F11).
    void ToggleFullscreen();

    /// The board of the scene (the still board, the menu's or the match's); the loading scene
    /// has none.
    [[nodiscard]] presentation::BoardScene& scene() { return *scene_; }
    /// The running match, or null.
    [[nodiscard]] presentation::MatchScene* match() { return match_.get(); }
    /// The menu scene, or null.
    [[nodiscard]] frontend::MenuScene* menu() { return menu_.get(); }
    /// The running scene's name ("Loading", "MainMenu", "NormalGame", "NetworkGame"; "Match" for
    /// `--match`, "Replay" for `--replay`, "Board" for the still board).
    [[nodiscard]] const std::string& sceneName() const { return sceneName_; }
    /// The widgets' root of the running scene.
    [[nodiscard]] platform::Node& uiRoot() { return *view_.uiRoot; }
    /// What `tree` prints of the running scene.
    [[nodiscard]] std::vector<std::string> Tree() const;
    [[nodiscard]] frontend::GameManager* manager() { return manager_.get(); }
    /// The app's network manager (null without network play).
    [[nodiscard]] net::GameNetworkControl* network() { return network_.get(); }
    /// The device bridge (null for the still board).
    [[nodiscard]] device::DeviceCallManager* device() { return device_.get(); }
    /// Asks for a scene by name; it starts between this frame and the next.
    void RequestScene(std::string_view name) { pending_ = name; }
    /// Starts the scene asked for, if any.
    void ApplySceneRequest();
    /// The renderer, with this window's GL context made current.
    [[nodiscard]] platform::gl::GlRenderer& renderer() {
        window_->MakeCurrent();
        return *renderer_;
    }
    [[nodiscard]] platform::Audio& audio() { return *audio_; }
    [[nodiscard]] glm::ivec2 size() const { return window_->drawableSize(); }

  private:
    /// What the renderer draws of the running scene.
    struct View {
        platform::Node* root = nullptr;
        platform::Camera* camera = nullptr;
        platform::Environment* environment = nullptr;
        platform::Node* uiRoot = nullptr;
    };

    BoardWindow() = default;
    /// Ends the running scene (its nodes, tasks and tweens) and starts `name`.
    void StartScene(const std::string& name);
    void EndScene();
    /// Makes the app's network manager (BoardWindowOptions::network).
    void OpenNetwork();
    /// The match scenes' light-theme backdrop (a new picture each match).
    void InstallMatchBackground();
    /// The seed of the next match started from the menus.
    [[nodiscard]] std::uint64_t NextMatchSeed();
    /// Builds this device's scene of a network match, of the host's configuration, on `hub`.
    void StartNetworkMatch(net::NetPlayerManager* hub);
    /// The network's part of a frame `dt` long; in a network match scene, the end of the game
    /// by itself (the network stopped without the player leaving) returns to the main menu.
    void UpdateNetwork(platform::Micros dt);
    void Draw();
    /// Hands a frame's input to the widgets, then (when they did not take it) to the match.
    void Route(platform::GestureInput& input);
    /// The running scene's camera view alone over a solid background, read back.
    [[nodiscard]] platform::Image RenderView(glm::vec4 background);
    /// The match scene of the app's match configuration, or (after Continue) of the resume
    /// record's unfinished match, recorded into the resume record.
    void StartLocalMatch();
    /// Goes on with the resume record's match; false when it cannot (it is left as it is).
    bool StartResumedMatch();
    /// A window frame's match frames: one, or in a replay as many as its speed (none while
    /// paused: the frame is only drawn).
    void StepMatchFrames();
    /// The replay scene is running.
    [[nodiscard]] bool replaying() const { return replay_ != nullptr && sceneName_ == "Replay"; }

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
    BoardWindowOptions options_;
    std::unique_ptr<frontend::GameManager> manager_;
    std::unique_ptr<device::DeviceInterface> deviceBinding_;
    std::unique_ptr<device::AdPrivacy> privacy_;
    std::unique_ptr<device::DeviceCallManager> device_;
    std::unique_ptr<platform::NetworkFactory> netFactory_;
    std::unique_ptr<net::NetworkAddressControl> discovery_;
    std::unique_ptr<net::GameNetworkControl> network_;
    bool leavingNetworkGame_ = false;  // the player left it, or its end was seen
    std::unique_ptr<presentation::BoardScene> still_;
    std::unique_ptr<frontend::Loading> loading_;
    std::unique_ptr<frontend::MenuScene> menu_;
    std::unique_ptr<presentation::MatchScene> match_;
    std::unique_ptr<LiveRecord> record_;  // the running match's record
    /// A script's next frame while a network game runs starts no sooner (see Step).
    std::chrono::steady_clock::time_point networkPace_;
    std::unique_ptr<ReplayControls> replay_;
    bool resuming_ = false;       // the next "NormalGame" goes on with the resume record
    bool resumeDamaged_ = false;  // the damaged-record notice is still to be shown
    presentation::BoardScene* scene_ = nullptr;
    View view_;
    std::string sceneName_;
    std::string pending_;
    std::uint64_t matches_ = 0;  // started from the menus
    std::unique_ptr<platform::FrameLoop> loop_;
    std::unique_ptr<DeveloperTools> tools_;
    bool closing_ = false;
    glm::ivec2 sceneSize_{0, 0};
};

}  // namespace skyrace::app
