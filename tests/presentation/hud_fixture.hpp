#pragma once
// A match scene with the real HUD and pick controls on virtual time, the way the window builds
// it: a core::Match whose HUD, confirm panel and pick label ports are the presentation's, the
// widgets below "UI Root" laid out for a screen, and a scripted finger pressing them through
// UIPointer, so that every press takes the widgets' own path. The device bridge is the recording
// binding's, so the advertisement calls of the match are seen as the device gets them.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/match.hpp"
#include "device/device_call_manager.hpp"
#include "device/recording_device.hpp"
#include "platform/audio.hpp"
#include "platform/frame_loop.hpp"
#include "platform/input.hpp"
#include "platform/localisation.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "platform/widgets.hpp"
#include "presentation/match_hud.hpp"
#include "presentation/pick_controls.hpp"
#include "tests/support/frame_rig.hpp"

namespace skyrace::presentation::testing {

/// The first node named `name` below `node` (depth first), or null.
inline platform::Node* FindNamed(platform::Node& node, std::string_view name) {
    if (node.name() == name) return &node;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        if (platform::Node* hit = FindNamed(node.child(i), name)) return hit;
    }
    return nullptr;
}

class HudMatch : public test_support::FrameRig {
  public:
    /// A match of `players` (Human, AI or None per colour) that rolls by itself; `dice` are the
    /// first numbers drawn. Built and attached, not started.
    explicit HudMatch(std::array<core::PlayerType, 4> players, std::deque<int> dice = {})
        : FrameRig("NormalGame") {
        uiRoot.SetLayer(platform::Layer::UI);
        uiRoot.AddBehaviour<platform::UIRoot>();
        pivot.SetLocalRotation(platform::Yaw(180.0f));
        camera.SetLocalEuler({55.0f, 0.0f, 0.0f});  // looking down at the board
        EXPECT_TRUE(localisation.LoadFile(SKYRACE_SOURCE_DIR "/assets/localisation.json"));
        hud = std::make_unique<GameGUIController>(
            uiRoot, scheduler, tweens, audio, prefs, localisation,
            [this](std::string_view line) { events.emplace_back(line); },
            [this](std::string_view scene) { scenes.emplace_back(scene); }, 0);
        hud->device = &device;
        pick = std::make_unique<PickControls>(
            hud->pickLayer(), root, clock, localisation,
            [this](std::string_view line) { events.emplace_back(line); }, pivot, camera);
        config.isAutoRoll = true;
        for (core::PlayerColor c = 0; c < core::kColors; ++c) {
            config.SetPlayer(c, players[static_cast<std::size_t>(c)]);
            config.SetAILevel(c, core::AILevelType::Mid);
        }
        rollDice.scripted = std::move(dice);
        core::Ports ports = core::Ports::Null();
        ports.hud = hud.get();
        ports.confirm = &pick->countSelect;
        ports.pickLabel = &pick->pickerLabel;
        match = std::make_unique<core::Match>(scheduler, tweens, root, config, ports, rollDice);
        match->control.random = &choiceRandom;
        hud->Attach(*match);
        pick->Attach(*match);
        Layout();
    }
    ~HudMatch() {
        match.reset();  // first: its tasks wait on the HUD
        pick.reset();
        hud.reset();
    }

    void Layout() { platform::LayoutUI(uiRoot, screen, safeArea); }
    /// One frame as the window runs it: pointer, the parts' upkeep, the frame loop, the layout.
    void Frame() {
        hud->Update(input);
        pick->Update(input);
        loop.Frame();
        // What the board scene does before it draws.
        if (match != nullptr) ShowStackBadges(*match, ViewOf(pivot, camera));
        Layout();
        input.BeginFrame();
    }
    /// Runs frames (skipping idle ones) until `done` holds or `seconds` of virtual time passed;
    /// whether it holds.
    bool RunUntil(const std::function<bool()>& done, double seconds = 600.0) {
        loop.RunVirtual(done, static_cast<std::uint64_t>(seconds * 30.0));
        Frame();
        return done();
    }
    void RunFor(double seconds) {
        const platform::Micros end = clock.now() + platform::ToMicros(seconds);
        RunUntil([&] { return clock.now() >= end; }, seconds + 1.0);
    }

    /// The widget of a visible node named `name`.
    platform::UIElement& Widget(std::string_view name) {
        platform::Node* node = FindNamed(uiRoot, name);
        EXPECT_NE(node, nullptr) << name;
        static platform::UIElement none;
        if (node == nullptr) return none;
        EXPECT_TRUE(node->ActiveInHierarchy()) << name << " is hidden";
        auto* e = node->GetBehaviour<platform::UIElement>();
        return e != nullptr ? *e : none;
    }
    /// A finger pressed at `at` on one frame and lifted on the next.
    void TapAt(glm::vec2 at) {
        input.FingerDown(1, at, clock.now());
        pointer.Update(uiRoot, input);
        Frame();
        input.FingerUp(1, at, clock.now());
        pointer.Update(uiRoot, input);
        Frame();
    }
    /// Taps the middle of the widget named `name`.
    void Tap(std::string_view name) { TapAt(Widget(name).rect().centre()); }
    /// Drags the slider named `name` to `value` (0..1) and lets go.
    void SlideTo(std::string_view name, float value) {
        const platform::ScreenRect r = Widget(name).rect();
        const float radius = r.size().y * 0.5f;
        const glm::vec2 at{r.min.x + radius + (r.size().x - 2.0f * radius) * value, r.centre().y};
        TapAt(at);
    }
    [[nodiscard]] bool Saw(std::string_view line) const {
        return std::find(events.begin(), events.end(), line) != events.end();
    }

    platform::Node& pivot = root.AddChild("Camera Pivot");
    platform::Node& camera = pivot.AddChild("Main Camera");
    platform::MemoryPreferences prefs;
    device::RecordingDevice binding{clock};
    device::RecordingPrivacy privacy{clock};
    device::DeviceCallManager device{binding, privacy, prefs};
    platform::Localisation localisation{prefs};
    platform::SilentAudio audio;
    std::vector<std::string> events;
    std::vector<std::string> scenes;
    core::GameRule config;
    platform::SeededRandom diceRandom{11};
    platform::SeededRandom choiceRandom{12};
    core::RollDice rollDice{diceRandom};
    std::unique_ptr<GameGUIController> hud;
    std::unique_ptr<PickControls> pick;
    std::unique_ptr<core::Match> match;
    platform::ScriptedInput input;
    platform::UIPointer pointer;
    glm::ivec2 screen{1280, 720};
    platform::ScreenRect safeArea{{0.0f, 0.0f}, {1280.0f, 720.0f}};
};

}  // namespace skyrace::presentation::testing
