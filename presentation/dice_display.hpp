#pragma once
// The die of the match HUD. The turn engine tells it the face to end on and starts the roll; the
// die spins large in the middle of the screen until the roll is stopped (by the turn engine, or
// by the person on this device pressing the Stop control over the die), turns the chosen face to
// the player, and after a moment shrinks into its resting place at the bottom right.
//
// The die lives in a small scene of its own ("Dice Root": an orthographic camera whose units are
// the die area's, and a light), drawn over the board and under the widgets by Draw. Its
// animation runs on the match's scheduler; a run that never draws still ends every roll, since
// the roll's state does not depend on the animation.
#include <glm/glm.hpp>

#include <array>

#include "core/presentation_ports.hpp"
#include "platform/camera.hpp"
#include "platform/light.hpp"
#include "platform/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "platform/widgets.hpp"

namespace skyrace::core {
class Match;
}

namespace skyrace::presentation {

class DiceDisplay final : public core::DicePort {
  public:
    /// Frames of the docking move.
    static constexpr int timeStep = 6;
    static constexpr float dockingScale = 19.0f;
    static constexpr float rollingScale = 40.0f;
    /// Seconds the chosen face shows before the die docks.
    static constexpr double kShowFace = 0.45;
    /// Spin of a rolling die, degrees per second about x, y and z.
    static constexpr glm::vec3 kSpin{-330.0f, 850.0f, 40.0f};
    /// Final local rotation (degrees about x, y, z) that turns face n (entry n - 1) to the
    /// player.
    static constexpr std::array<glm::vec3, 6> PhaseAngle = {{
        {-90.0f, 0.0f, 0.0f},
        {0.0f, 90.0f, 0.0f},
        {0.0f, 180.0f, 0.0f},
        {0.0f, -90.0f, 0.0f},
        {0.0f, 0.0f, 90.0f},
        {0.0f, 90.0f, 90.0f},
    }};
    /// The short side of the screen is this many die-area units.
    static constexpr float kAreaShortSide = 200.0f;

    /// The Stop control goes under `uiRoot` as "StopRollButton".
    DiceDisplay(platform::Scheduler& scheduler, platform::Node& uiRoot);
    ~DiceDisplay() override;
    DiceDisplay(const DiceDisplay&) = delete;
    DiceDisplay& operator=(const DiceDisplay&) = delete;

    /// The match whose controller the Stop control asks (`OnTouchStopRollButton`).
    void Attach(core::Match& match) { match_ = &match; }

    // DicePort
    void TargetNumber(int targetNumber) override;
    void Roll() override;
    void StopRoll() override;
    void Hidden() override;

    /// Screen size in pixels: the die area's camera, the resting place and the Stop control.
    void SetScreenSize(int width, int height);
    /// Draws the die over what is drawn so far (after the board, before the widgets, whose
    /// layout comes after it), first taking the screen size of this frame.
    void Draw(platform::Renderer& renderer, glm::ivec2 screen);

    [[nodiscard]] bool isDocked() const { return docked_; }
    /// Where the die rests, in die-area units from the screen's centre.
    [[nodiscard]] glm::vec3 dockPosition() const { return dock_; }
    /// The die's node (its local position in die-area units, its scale and rotation).
    [[nodiscard]] platform::Node& die() const { return die_; }
    [[nodiscard]] platform::Camera& camera() const { return camera_; }
    [[nodiscard]] platform::UIButton& stopRollButton() const { return stop_; }
    /// The die shows (a roll, its face or its rest).
    [[nodiscard]] bool visible() const { return area_.activeSelf(); }

    platform::Node root{"Dice Root"};
    platform::Environment environment;

  private:
    [[nodiscard]] platform::Task RollTask();
    [[nodiscard]] platform::Task Dock();
    void ShowStop(bool show);
    /// Sizes the Stop control to the spinning die.
    void LayoutStop();
    /// Screen pixels per die-area unit.
    [[nodiscard]] float PixelsPerUnit() const;

    platform::Scheduler& scheduler_;
    platform::Camera& camera_;
    platform::Node& area_;
    platform::Node& die_;
    platform::UIButton& stop_;
    const platform::UIRoot* layoutRoot_;
    core::Match* match_ = nullptr;
    glm::vec3 dock_{0.0f};
    glm::ivec2 screen_{0, 0};
    bool docked_ = true;
    platform::TaskHandle rollTask_;
    platform::TaskHandle dockTask_;
};

}  // namespace skyrace::presentation
