/*
 * Opens a window with its renderer, font and sound, adds the game's services when settings are
 * given, and plays one scene at a time in it. StartScene takes the old scene down through
 * EndScene, gives the new one its own scheduler, tweens and frame loop, and points view_ at what
 * Draw shows. A scene asks for its successor by name; the name waits in pending_ until
 * ApplySceneRequest builds that scene between frames, so no scene is destroyed from inside its own
 * frame. Run drives the window from events and the wall clock, Step from fixed frames, and both
 * send input through Route.
 */
#include "app/window/board_window.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <future>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "device/desktop/desktop_device.hpp"
#include "device/locale_language.hpp"
#include "device/recording_device.hpp"
#include "platform/enet/desktop_network.hpp"
#include "platform/gl/png.hpp"
#include "platform/log.hpp"
#include "presentation/board_art.hpp"

namespace skyrace::app {

namespace {

/// The board's art made without a GL context: a renderer that only keeps the shapes, materials
/// and pictures it is given, so that the art can be made on another thread while the window
/// and its context open, then handed to the real renderer.
class RecordedArt final : public platform::Renderer {
  public:
    void SetShape(int id, const platform::MeshData& mesh,
                  platform::ShapeOptions options = {}) override {
        // The mesh is copied, because the caller's own may be gone by the time InstallInto runs.
        shapes_.push_back({id, mesh, options});
    }
    void SetMaterial(int id, const platform::Material& material) override {
        materials_.emplace_back(id, material);
    }
    // The pointer leads into the vector, so it holds only until the next SetMaterial, which may
    // move the elements. An id not set yet gives nullptr.
    [[nodiscard]] platform::Material* FindMaterial(int id) override {
        for (auto& [key, material] : materials_) {
            if (key == id) return &material;
        }
        return nullptr;
    }
    void SetTexture(int id, const platform::Image& image) override {
        textures_.emplace_back(id, image);
    }
    // Nothing can be drawn without a context: from here on the drawing calls do nothing and the
    // reads return empty values.
    void SetGlyphSource(platform::GlyphSource*) override {}
    void BeginFrame(int, int) override {}
    void DrawScene(platform::Node&, const platform::Camera&, const platform::Environment&,
                   bool) override {}
    void DrawUI(platform::Node&) override {}
    [[nodiscard]] platform::Image ReadPixels() override { return {}; }
    void Finish() override {}
    [[nodiscard]] platform::RenderStats stats() const override { return {}; }

    /// Gives everything kept, in the order it came, to `renderer`.
    void InstallInto(platform::Renderer& renderer) const {
        // The order of calls is kept within each kind; between kinds it is shapes, then pictures,
        // then materials.
        for (const Shape& s : shapes_)
            renderer.SetShape(s.id, s.mesh, s.options);
        for (const auto& [id, image] : textures_)
            renderer.SetTexture(id, image);
        for (const auto& [id, material] : materials_)
            renderer.SetMaterial(id, material);
    }

  private:
    struct Shape {
        int id;
        platform::MeshData mesh;
        platform::ShapeOptions options;
    };
    std::vector<Shape> shapes_;
    std::vector<std::pair<int, platform::Material>> materials_;
    std::vector<std::pair<int, platform::Image>> textures_;
};

/// This machine's model as its firmware names it, else its host name, else "Desktop": the name
/// other devices see in the room and in the list of found matches.
std::string DeviceModelText() {
    // The file exists on Linux with DMI firmware only; where it is missing or unreadable, getline
    // fails and the host name is tried.
    std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    // A blank name or the placeholder that some boards ship with would tell players nothing, so
    // both fall through to the host name.
    if (std::getline(product, line) && line.find_first_not_of(" \t") != std::string::npos &&
        line != "To Be Filled By O.E.M.")
        return line;
    std::array<char, 256> host{};
    // The array starts zeroed and its last byte is withheld from the call, so the text ends in a
    // zero even if a long name is cut.
    if (gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0') return host.data();
    return "Desktop";
}

}  // namespace

// Returns nullptr when the window, the renderer or the font fails. Such an early return still
// waits for the art thread, because the future of std::async blocks in its destructor until the
// work is done.
std::unique_ptr<BoardWindow> BoardWindow::Open(const BoardWindowOptions& options) {
    std::unique_ptr<BoardWindow> self(new BoardWindow());
    // The art is made by code on the CPU: it takes shape while the window, the GL driver and
    // the shaders start.
    std::future<RecordedArt> art =
        std::async(std::launch::async, [background = options.background] {
            // The thread touches only its own recorder and a copy of the background option, so it
            // shares nothing with the window being opened beside it.
            RecordedArt recorded;
            presentation::InstallBoardArt(recorded);
            presentation::InstallBackground(recorded, background);
            return recorded;
        });
    platform::sdl::WindowOptions w;
    w.width = options.width;
    w.height = options.height;
    w.hidden = options.hidden;
    w.resizable = !options.hidden;
    w.vsync = !options.hidden;
    w.multisample = options.multisample;
    w.preferGles = options.preferGles;
    // The window comes before the renderer, since GL calls need the context that is opened with
    // it.
    self->window_ = platform::sdl::SdlWindow::Open(w);
    if (self->window_ == nullptr) return nullptr;
    self->renderer_ = platform::gl::GlRenderer::Create({.shadowMapSize = options.shadowMapSize});
    if (self->renderer_ == nullptr) return nullptr;
    self->font_ = platform::sdl::SdlFont::Open(options.font);
    if (self->font_ == nullptr) return nullptr;
    self->renderer_->SetGlyphSource(self->font_.get());
    // Waits for the art thread if it is still at work. The upload happens on this thread, where
    // the GL context is current.
    art.get().InstallInto(*self->renderer_);
    if (options.sound) {
        self->audio_ = std::make_unique<platform::sdl::SdlAudio>();
    } else {
        self->audio_ = std::make_unique<platform::SilentAudio>();
    }

    self->options_ = options;
    // Seed 0 stands for none given: this generator then starts from 1, while NextMatchSeed draws
    // random numbers for the matches.
    self->random_ = std::make_unique<platform::SeededRandom>(options.seed != 0 ? options.seed : 1);
    if (options.prefs != nullptr) {
        // The callbacks keep a plain pointer: returning `self` moves the owner, not the window
        // itself, and the objects holding the callbacks are members of that window.
        BoardWindow* raw = self.get();
        self->manager_ = std::make_unique<frontend::GameManager>(*options.prefs, options.events);
        // Only a flag is set, so the caller of quit finishes normally; Run looks at the flag after
        // Route.
        const auto quit = [raw] { raw->closing_ = true; };
        if (options.device.recording) {
            auto recording = std::make_unique<device::RecordingDevice>(self->clock_);
            recording->reachable = !options.device.offline;
            recording->systemLanguage =
                device::LanguageOfEnvironment([](const char* name) { return std::getenv(name); });
            recording->onQuit = quit;
            auto privacy = std::make_unique<device::RecordingPrivacy>(self->clock_);
            privacy->initialized = options.device.consent;
            privacy->eu = options.device.eu;
            self->deviceBinding_ = std::move(recording);
            self->privacy_ = std::move(privacy);
        } else {
            self->deviceBinding_ = std::make_unique<device::DesktopDevice>(quit);
            self->privacy_ = std::make_unique<device::NoConsent>();
        }
        // Holds the binding and the privacy object by reference, so both members have to be filled
        // before this line.
        self->device_ = std::make_unique<device::DeviceCallManager>(
            *self->deviceBinding_, *self->privacy_, *options.prefs, options.events);
    }
    // Has to follow the copy into options_, which OpenNetwork changes, and precede StartScene,
    // which hands those changed options to the menu.
    if (options.prefs != nullptr && options.network.enabled) self->OpenNetwork();
    if (options.prefs != nullptr) {
        BoardWindow* raw = self.get();
        self->tools_ = std::make_unique<DeveloperTools>(
            tools::ToolContext{*options.prefs, options.pictures, &platform::gl::WritePng,
                               options.events},
            [raw](glm::vec4 background) { return raw->RenderView(background); },
            self->window_->drawableSize());
    }
    // The first match wins: a replay goes before a set match, and that before the menus. Without
    // settings every case ends at the still board, since the other scenes need them.
    if (options.replay != nullptr && options.prefs != nullptr) {
        self->replay_ = std::make_unique<ReplayControls>(*options.replay, options.events);
        self->StartScene("Replay");
    } else if (options.match != nullptr && options.prefs != nullptr) {
        self->StartScene("Match");
    } else if (options.menus && options.prefs != nullptr) {
        self->StartScene("Loading");
    } else {
        self->StartScene("Board");
    }
    return self;
}

// Runs for a half-opened window too, when Open gives up early, which is why window_ is tested
// before its context is made current.
BoardWindow::~BoardWindow() {
    // The scene's tasks and tweens refer to the scheduler and tweens: the scene goes first,
    // and GL objects go while the context still exists. The tools store their counters first.
    tools_.reset();
    // EndScene may still call network_ to end a network match, so the network is released only
    // after it.
    EndScene();
    network_.reset();  // after the scenes that used it
    // Both network objects were built on the factory, and network_ on discovery_ as well, so they
    // go in the reverse order of their making.
    discovery_.reset();
    netFactory_.reset();
    device_.reset();  // lets the screen sleep again while SDL still runs
    if (window_ != nullptr) window_->MakeCurrent();
    renderer_.reset();
    font_.reset();
    audio_.reset();
    window_.reset();
}

void BoardWindow::OpenNetwork() {
    const BoardWindowOptions::Network& n = options_.network;
    platform::NetworkFactory* factory = n.factory;
    // A factory from the options stays the caller's; only one made here is kept in netFactory_ and
    // released with the window.
    if (factory == nullptr) {
        netFactory_ = platform::MakeDesktopNetwork();
        factory = netFactory_.get();
    }
    discovery_ = std::make_unique<net::NetworkAddressControl>(*factory);
    discovery_->broadcastTargets = n.broadcast;
    network_ = std::make_unique<net::GameNetworkControl>(
        *factory, *discovery_, n.name.empty() ? DeviceModelText() : n.name);
    network_->port = n.port;
    network_->events = [events = options_.events](std::string_view line) {
        presentation::Report(events, "net " + std::string(line));
    };
    // The lobby's change to the match scene: the scene is built between frames.
    network_->onLoadScene = [this](const std::string& scene) {
        // Requests for other scenes are ignored here; the way back to the menu is taken by
        // UpdateNetwork or by the match's own request.
        if (scene == net::kNetworkGameScene) RequestScene(scene);
    };
    options_.battle = network_.get();
    // The right side is evaluated first, so `outer` holds the caller's hook and not this new one.
    // The network learns of the menus before that hook is called.
    options_.networkMenus = [this, outer = options_.networkMenus](net::NetworkMenus* menus) {
        network_->SetMenus(menus);
        if (outer) outer(menus);
    };
}

void BoardWindow::UpdateNetwork(platform::Micros dt) {
    if (network_ == nullptr) return;
    network_->Update(dt);
    // leavingNetworkGame_ is set as well when the player leaves by choice, so that a network
    // stopped for this reason is not taken for a lost host. It also keeps the request from being
    // repeated on each frame until the scene changes.
    if (sceneName_ == net::kNetworkGameScene && !leavingNetworkGame_ &&
        !network_->layer().running()) {
        // The host went or the game ended by itself: back to the main menu, which shows the
        // lost-connection popup.
        leavingNetworkGame_ = true;
        network_->SetDisconnected(true);
        RequestScene("MainMenu");
    }
}

// With the dark setting the installed background stays and random_ is not used; otherwise a new
// picture is chosen with it for each match. Needs manager_, so it is for scenes that run with
// settings.
void BoardWindow::InstallMatchBackground() {
    if (!manager_->dark()) {
        presentation::InstallBackground(*renderer_, frontend::PictureControl::Initial(*random_));
    }
}

// A given seed counts up, so 40 yields 40, 41, 42 for successive matches and the run can be
// repeated. Otherwise 32 random bits are taken with bit 32 set on top, which keeps the result from
// being 0, the value that means no seed.
std::uint64_t BoardWindow::NextMatchSeed() {
    const std::uint64_t seed =
        options_.seed != 0 ? options_.seed + matches_ : std::random_device()() | 1ull << 32;
    ++matches_;
    return seed;
}

// `hub` must not be null; ApplySceneRequest has tested it before the scene is started.
void BoardWindow::StartNetworkMatch(net::NetPlayerManager* hub) {
    const BoardWindowOptions& o = options_;
    InstallMatchBackground();
    const std::uint64_t seed = NextMatchSeed();
    // Leaving a network match for any scene (the HUD's exit, the game-over panel) ends this
    // device's network game.
    const presentation::SceneRequest request = [this, hub](std::string_view scene) {
        if (scene != net::kNetworkGameScene && !leavingNetworkGame_) {
            // Marked before the disconnect, so that UpdateNetwork does not report a lost
            // connection if it finds the network stopped before the scene has changed.
            leavingNetworkGame_ = true;
            hub->DisconnectGame();
        }
        RequestScene(scene);
    };
    match_ = std::make_unique<presentation::MatchScene>(
        *scheduler_, *tweens_, *audio_, *o.prefs, core::GameRule::CurrentRule(), seed,
        manager_->themes(), o.events, request, device_.get(),
        [this, seed](presentation::MatchScene& scene) {
            if (options_.network.record.empty()) return;
            // A joined device never knows the host's seed.
            record_ = LiveRecord::CreateNetwork(options_.network.record, scene,
                                                network_->isHost ? seed : 0);
        },
        hub);
    scene_ = &match_->board;
    // The flag may still be set from the network match played before; left so, neither a lost host
    // nor the player's exit would be acted on in this one.
    leavingNetworkGame_ = false;
    // Points into match_, so it is good only as long as this scene lives.
    hub->localisation = &match_->localisation;
    match_->netMessage.Connect(
        [this, hub, events = o.events](presentation::NetMessageLabel::Subscriber line) {
            if (network_->matchHub() != hub) return;  // that scene's hub went already
            // An empty subscriber means that the label no longer takes messages: the hub's
            // callback is dropped, as it would call into the label.
            if (!line) {
                hub->message = nullptr;
                return;
            }
            hub->message = [events, line](const std::string& text, float seconds) {
                presentation::Report(events, "net message " + text);
                line(text, seconds);
            };
        });
    const core::CentreGameControl& centre = match_->match().centre;
    // Comes last, once scene_, the localisation and the message callback are in place for whatever
    // the network delivers.
    network_->StartMatchScene(match_->match().centre, match_->setup.config,
                              {centre.colorIndex, centre.themes});
}

// Takes down whatever scene there is; members that are not set are skipped or reset without
// effect, so it also serves the first start and the destructor. sceneName_ still names the old
// scene here, as StartScene changes it only at its end.
void BoardWindow::EndScene() {
    const bool networkGame = sceneName_ == net::kNetworkGameScene;
    // The loop was built on the scheduler, the tweens and the scene's root node, so it goes before
    // all of them.
    loop_.reset();
    // The controls outlive the scene, since a rebuilt replay uses them again; they let go of the
    // match while it still exists.
    if (replay_ != nullptr) replay_->Detach();
    match_.reset();
    record_.reset();  // after the match that writes it
    if (networkGame && network_ != nullptr) network_->EndMatchScene();
    menu_.reset();
    loading_.reset();
    still_.reset();
    tweens_.reset();
    scheduler_.reset();
    scene_ = nullptr;
    // These are plain pointers into the scene just destroyed.
    view_ = {};
}

void BoardWindow::ApplySceneRequest() {
    if (pending_.empty()) return;
    // Emptied before the scene is built, so a request made during the building is kept for the
    // next call and not wiped out.
    const std::string name = std::exchange(pending_, {});
    // Only the app's own scenes are asked for by name, and only where the app has its settings.
    if (manager_ == nullptr || (name != "Loading" && name != "MainMenu" && name != "NormalGame" &&
                                (name != net::kNetworkGameScene || network_ == nullptr ||
                                 network_->matchHub() == nullptr)))
        return;
    StartScene(name);
}

// Must not be called from inside the running scene's own frame, because it destroys that scene
// first; scenes go through RequestScene instead.
void BoardWindow::StartScene(const std::string& name) {
    EndScene();
    scheduler_ = std::make_unique<platform::Scheduler>(clock_);
    tweens_ = std::make_unique<platform::Tweens>(clock_);
    const auto request = [this](std::string_view scene) { RequestScene(scene); };
    // Refers to the member, not to a local copy, so callbacks that capture it stay valid after
    // this function returns.
    const BoardWindowOptions& o = options_;
    // Reported first, so that the lines of the scene's start follow it.
    if (name != "Board" && name != "Match") presentation::Report(o.events, "scene " + name);
    if (name == "Board") {
        still_ =
            std::make_unique<presentation::BoardScene>(*scheduler_, *tweens_, *random_, o.theme);
        scene_ = still_.get();
    } else if (name == "Match") {
        // The recording callback works on the scene it is handed and not on match_, which is
        // assigned only once the constructor has returned.
        match_ = std::make_unique<presentation::MatchScene>(
            *scheduler_, *tweens_, *audio_, *o.prefs, *o.match, o.theme, o.events, request,
            device_.get(), [this, &o](presentation::MatchScene& scene) {
                // No path means no recording. The last argument tells the record whether its file
                // is also the one that the main menu offers to resume.
                if (o.record.empty()) return;
                record_ =
                    LiveRecord::Create(o.record, scene, o.match->seed, o.record == o.resumeRecord);
            });
        scene_ = &match_->board;
    } else if (name == "Replay") {
        match_ = std::make_unique<presentation::MatchScene>(
            *scheduler_, *tweens_, *audio_, *o.prefs, o.replay->config, o.replay->seed, o.theme,
            o.events, request, device_.get(),
            [this](presentation::MatchScene& scene) { replay_->Prepare(scene); });
        scene_ = &match_->board;
    } else if (name == "Loading") {
        loading_ = std::make_unique<frontend::Loading>(*scheduler_, *manager_, request);
        // The loading scene has no board, so scene_ stays null and the view is put together here
        // from the scene's own parts.
        view_ = {&loading_->root, &loading_->camera, &loading_->environment, &loading_->uiRoot};
    } else if (name == "MainMenu") {
        // Looked up each time the menu opens, since a match played in between may have left an
        // unfinished record.
        const ResumeOffer offer = CheckResume(o.resumeRecord);
        if (offer.damaged) {
            presentation::Report(o.events, "resume damaged " + offer.movedTo);
            resumeDamaged_ = true;
        }
        // Stays empty unless a record is ready, which lets the menu tell whether there is anything
        // to resume.
        std::function<void()> resume;
        if (offer.ready) {
            resume = [this] {
                // Tells StartLocalMatch to continue the record; without it the same scene name
                // starts a new match.
                resuming_ = true;
                RequestScene("NormalGame");
            };
        }
        menu_ = std::make_unique<frontend::MenuScene>(
            *scheduler_, *tweens_,
            frontend::MenuSceneParts{*audio_, *o.prefs, *manager_, *device_,
                                     core::GameRule::CurrentRule(), o.events, request, o.setupMenus,
                                     deviceBinding_->SystemLanguage(), random_->NextBits(),
                                     o.battle, o.networkMenus, std::move(resume), &resumeDamaged_});
        scene_ = &menu_->board;
    } else if (name == net::kNetworkGameScene) {
        StartNetworkMatch(network_->matchHub());
    } else {  // "NormalGame"
        StartLocalMatch();
        scene_ = &match_->board;
    }
    if (scene_ != nullptr)
        view_ = {&scene_->root, &scene_->camera, &scene_->environment, &scene_->uiRoot};
    sceneName_ = name;
    // No real window has this size, so the next Draw passes the size to the new scene even though
    // the window has not changed.
    sceneSize_ = {0, 0};
    // Takes the root node by reference, so view_ must have been filled by one of the branches
    // above.
    loop_ = std::make_unique<platform::FrameLoop>(clock_, *scheduler_, *tweens_, *view_.root);
    loop_->onDraw = [this] { Draw(); };
}

void BoardWindow::StartLocalMatch() {
    const BoardWindowOptions& o = options_;
    InstallMatchBackground();
    // The wish to resume is cleared whether or not it works out, so a record that cannot be
    // continued leads to a new match now and does not affect later ones.
    if (std::exchange(resuming_, false) && StartResumedMatch()) return;
    const std::uint64_t seed = NextMatchSeed();
    match_ = std::make_unique<presentation::MatchScene>(
        *scheduler_, *tweens_, *audio_, *o.prefs, core::GameRule::CurrentRule(), seed,
        manager_->themes(), o.events, [this](std::string_view scene) { RequestScene(scene); },
        device_.get(),
        [this, seed](presentation::MatchScene& scene) {
            if (!options_.resumeRecord.empty())
                record_ = LiveRecord::Create(options_.resumeRecord, scene, seed, true);
        });
}

// Returns false without having made a scene, so the caller can start a new match. The seed comes
// from the record, and the count behind NextMatchSeed does not move.
bool BoardWindow::StartResumedMatch() {
    const std::string& path = options_.resumeRecord;
    std::string error;
    std::string text;
    const auto record = ReadRecordFile(path, core::RecordRead::WholeTurns, error, nullptr, &text);
    // A finished match has no turn left to play, so it is refused like one that cannot be read.
    if (!record || record->finished) {
        platform::LogError("the unfinished match cannot go on: {}", error);
        return false;
    }
    match_ = std::make_unique<presentation::MatchScene>(
        *scheduler_, *tweens_, *audio_, *options_.prefs, record->config, record->seed,
        manager_->themes(), options_.events,
        [this](std::string_view scene) { RequestScene(scene); }, device_.get(),
        [&](presentation::MatchScene& scene) {
            // Uses this function's locals by reference, so it has to run before the function
            // returns, while the scene is being made.
            record_ = LiveRecord::Resume(path, *record, text, scene);
        });
    return true;
}

// Matches and menus list their own trees; for the loading scene and the still board the UI nodes
// are listed, closed by a line "end".
std::vector<std::string> BoardWindow::Tree() const {
    if (match_ != nullptr) return match_->Tree();
    if (menu_ != nullptr) return menu_->Tree();
    std::vector<std::string> out;
    presentation::AppendUiTree(*view_.uiRoot, out);
    out.emplace_back("end");
    return out;
}

void BoardWindow::Draw() {
    const glm::ivec2 size = window_->drawableSize();
    if (size != sceneSize_) {
        // scene_ is also set during a match or a menu, as it points to their board, so these two
        // are asked first; otherwise only the board would learn the new size. The loading scene
        // has nothing but its camera to tell.
        if (match_ != nullptr) {
            match_->SetScreenSize(size.x, size.y);
        } else if (menu_ != nullptr) {
            menu_->SetScreenSize(size.x, size.y);
        } else if (scene_ != nullptr) {
            scene_->SetScreenSize(size.x, size.y);
        } else {
            view_.camera->SetScreenSize(size.x, size.y);
        }
        sceneSize_ = size;
    }
    if (scene_ != nullptr) scene_->BeforeDraw();
    if (menu_ != nullptr) menu_->BeforeDraw();
    if (tools_ != nullptr) tools_->BeforeDraw();
    const glm::vec4 safe = window_->safeArea();
    // The safe area comes as corner and size, the layout wants two corners: (0, 40, 800, 560)
    // becomes (0, 40) to (800, 600).
    platform::LayoutUI(*view_.uiRoot, size, {{safe.x, safe.y}, {safe.x + safe.z, safe.y + safe.w}});
    renderer_->BeginFrame(size.x, size.y);
    renderer_->DrawScene(*view_.root, *view_.camera, *view_.environment, true);
    // Drawn after the board and before the UI, so the dice lie over the one and under the other.
    if (match_ != nullptr) match_->dice.Draw(*renderer_, size);
    renderer_->DrawUI(*view_.uiRoot);
    if (tools_ != nullptr && tools_->fpsShown()) {
        // The readout has a tree of its own, apart from the scene's, so it needs its own layout;
        // drawn last, it lies on top.
        platform::LayoutUI(tools_->uiRoot, size,
                           {{safe.x, safe.y}, {safe.x + safe.z, safe.y + safe.w}});
        renderer_->DrawUI(tools_->uiRoot);
    }
    renderer_->EndFrame();
    if (tools_ != nullptr) {
        // Microseconds become seconds: 16667 gives about 0.0167. The pixels are passed as a
        // function, so the slow read happens only when the tools call it.
        tools_->AfterDraw(static_cast<float>(clock_.deltaTime()) / 1e6f,
                          [this] { return renderer_->ReadPixels(); });
    }
}

// Draws the scene as it stands, without dice, UI or any step in time, and returns the pixels.
platform::Image BoardWindow::RenderView(glm::vec4 background) {
    // The camera's own background settings stay as they are: the view is drawn with a copy.
    platform::Environment solid = *view_.environment;
    solid.clearColour = background;
    // No picture behind the scene, so that the plain colour shows.
    solid.backgroundTexture = -1;
    const glm::ivec2 size = window_->drawableSize();
    renderer_->BeginFrame(size.x, size.y);
    renderer_->DrawScene(*view_.root, *view_.camera, solid, true);
    renderer_->EndFrame();
    return renderer_->ReadPixels();
}

void BoardWindow::Frame(platform::Micros dt) {
    window_->MakeCurrent();
    loop_->Frame(dt);
    UpdateNetwork(dt);
}

void BoardWindow::Route(platform::GestureInput& input) {
    for (platform::Key key : input.keys()) {
        if (key == platform::Key::F11) ToggleFullscreen();
    }
    if (tools_ != nullptr) tools_->Update(input.keys(), window_->drawableSize());
    // The UI sees the pointer first; the match is told whether it took it, so that a press on a
    // button need not count as one on the board too.
    const bool took = pointer_.Update(*view_.uiRoot, input);
    if (replaying()) replay_->Update(input);
    if (match_ != nullptr) match_->Update(input, took);
    // The back key goes to the running scene through the device bridge.
    if (device_ != nullptr) device_->Update(clock_.now(), input.backPressed());
}

void BoardWindow::Step(platform::GestureInput& input) {
    // A script's frames keep to the virtual clock, but while a network game runs they go no
    // faster than the wall clock: the other devices live on it, so a wait for them (the host's
    // login time-out) lasts at least as long as their messages may take.
    if (network_ != nullptr && network_->layer().running()) {
        const auto now = std::chrono::steady_clock::now();
        // With the pace 10 ms ahead this sleeps 10 ms and then moves the pace on by one step. A
        // pace that has fallen behind restarts from now, so lost time is not made up by a burst of
        // fast frames.
        if (networkPace_ > now) std::this_thread::sleep_until(networkPace_);
        networkPace_ = std::max(networkPace_, now) +
                       std::chrono::microseconds(platform::Clock::kDefaultFrameStep);
    }
    // Takes up a request left by the last frame, so the input goes to the new scene. The second
    // call does the same for a request caused by this input, before the frame is run.
    ApplySceneRequest();
    Route(input);
    ApplySceneRequest();
    window_->MakeCurrent();
    StepMatchFrames();
    UpdateNetwork(platform::Clock::kDefaultFrameStep);
}

// Outside a replay this is one frame of the loop. A replay may run none, one or several, as its
// speed asks.
void BoardWindow::StepMatchFrames() {
    if (!replaying()) {
        loop_->Frame();
        return;
    }
    // Comes before the loop is touched, because starting the scene replaces loop_.
    if (replay_->TakeRebuild()) StartScene("Replay");
    const int frames = replay_->framesPerStep();
    // A standing replay advances nothing but is still drawn, so the window keeps up with its size
    // and controls.
    if (frames == 0) {
        Draw();
        return;
    }
    // Only the last of a fast replay's frames is drawn.
    const std::function<void()> draw = std::exchange(loop_->onDraw, nullptr);
    for (int f = 0; f < frames; ++f) {
        // At four frames per step the first three run without drawing; the callback returns for
        // the fourth and stays in place for later frames.
        if (f + 1 == frames) loop_->onDraw = draw;
        replay_->Drive();
        loop_->Frame();
    }
}

// Reads events for callers that step the window themselves. The time passed is always 0, whereas
// Run passes the time since its start.
bool BoardWindow::PumpEvents() {
    const glm::ivec2 size = window_->drawableSize();
    input_.Poll(0, size.x, size.y);
    if (input_.quitRequested()) closing_ = true;
    return input_.quitRequested();
}

void BoardWindow::ToggleFullscreen() {
    window_->SetFullscreen(!window_->fullscreen());
}

platform::Micros BoardWindow::frameStep() const {
    if (device_ == nullptr) return platform::Clock::kDefaultFrameStep;
    // Whole microseconds, so 60 frames a second give 16666. The device's rate must not be 0.
    return 1'000'000 / device_->frameRate();
}

// Draws only when something has changed or moves, and otherwise sleeps until an event. Returns 0
// when the user quits, when a scene sets closing_, or on the back key at the still board.
int BoardWindow::Run() {
    using Steady = std::chrono::steady_clock;
    const auto micros = [](Steady::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    const auto start = Steady::now();
    auto last = start;
    bool redraw = true;
    while (true) {
        const auto now = Steady::now();
        // Read anew on each turn, so a changed frame rate takes effect at once.
        const platform::Micros step = frameStep();
        const glm::ivec2 size = window_->drawableSize();
        if (!pending_.empty()) {
            ApplySceneRequest();
            redraw = true;
        }
        input_.Poll(micros(now - start), size.x, size.y);
        // The still board ends on the back key; the other scenes play it (a menu, or leaving).
        if (input_.quitRequested() || (still_ != nullptr && input_.backPressed())) return 0;
        // A minimised window is the app in the background: the screen may sleep meanwhile.
        if (device_ != nullptr && input_.minimised() >= 0) {
            // A value of 1 means minimised and pauses the device; the network is told only of that
            // case, not of the return.
            device_->OnApplicationPause(input_.minimised() == 1, clock_.now());
            if (network_ != nullptr && input_.minimised() == 1) network_->OnApplicationPause();
        }
        Route(input_);
        // Tested before a scene request is applied, so no new scene is built for a window that is
        // about to close.
        if (closing_) return 0;
        ApplySceneRequest();
        // The menu's demonstration board turns all the time; the frame-rate readout counts
        // frames that are drawn.
        // A running network is stepped every frame too.
        const bool animating = menu_ != nullptr || (tools_ != nullptr && tools_->fpsShown()) ||
                               (network_ != nullptr && network_->layer().running());
        redraw |= input_.activity() || input_.exposed() || !loop_->idle() || animating;
        if (redraw && replaying()) {
            // A replay runs on whole steps, at its speed.
            window_->MakeCurrent();
            StepMatchFrames();
            Present();
            last = now;
        } else if (redraw) {
            // Limited to four steps, so a long sleep does not make the animations jump: after an
            // idle second at 60 frames a second the scene advances 66664 microseconds.
            Frame(std::clamp<platform::Micros>(micros(now - last), 0, 4 * step));
            Present();
            last = now;
        }
        redraw = false;
        // The asked frame rate while something moves; otherwise sleep until input arrives.
        const platform::Micros spent = micros(Steady::now() - now);
        // The wait is in whole milliseconds: a step of 16666 with 5000 spent leaves 11. A frame
        // that overran waits 0, and an idle window wakes at least once a second.
        const int wait = loop_->idle() && !animating
                             ? 1000
                             : static_cast<int>(std::max<platform::Micros>(step - spent, 0) / 1000);
        if (platform::sdl::SdlInput::WaitForEvent(wait) && (!loop_->idle() || animating)) {
            // Input arrived early: keep the frame rate by waiting out the rest of the frame.
            const platform::Micros left = step - micros(Steady::now() - now);
            // Less than a millisecond left is not worth a sleep.
            if (left > 1000) std::this_thread::sleep_for(std::chrono::microseconds(left));
        }
        // Whatever still moves needs the next frame without any input; an idle scene leaves the
        // flag off until something happens.
        if (!loop_->idle() || animating) redraw = true;
    }
}

}  // namespace skyrace::app
