#pragma once
// The match's side of the dark themes: which cell lights shine as pieces come and go, and the
// picker light over a picked stack. In a dark theme each track cell's light is on exactly while
// pieces stand on it; a picked stack is lit by the picker light instead of its cell light, and
// the picker light follows the picker wherever it moves until the pick is dropped. In the light
// themes every call changes nothing. The themes' lights themselves are SceneLights'.
#include "core/match.hpp"
#include "core/presentation_ports.hpp"
#include "platform/task.hpp"
#include "presentation/scene_lights.hpp"

namespace skyrace::presentation {

class DarkModeController final : public core::LightingPort {
  public:
    /// `lights` are the scene's lights (their theme already applied or applied later);
    /// `scheduler` runs the picker-light task while a pick is held.
    DarkModeController(SceneLights& lights, platform::Scheduler& scheduler);

    /// The match whose board and picker are lit; called once the match exists.
    void Attach(core::Match& match);

    void UpdateLighting() override;
    void Pickup(int cell) override;
    /// Switches the light of one track cell (dark themes only).
    void Lighting(int cell, bool state);

    [[nodiscard]] bool isDarkMode() const { return lights_.isDarkMode(); }
    [[nodiscard]] bool isPickup() const { return isPickup_; }
    [[nodiscard]] int pickupNumber() const { return pickupNumber_; }

  private:
    /// Moves the picker light over the picker, keeping its height.
    void FollowPicker();
    [[nodiscard]] bool PickerMoved() const;
    platform::Task PickerLightTask();

    SceneLights& lights_;
    platform::Scheduler& scheduler_;
    core::Match* match_ = nullptr;
    platform::TaskHandle task_;
    bool following_ = false;  // the picker-light task runs
    bool isPickup_ = false;
    int pickupNumber_ = -1;
};

}  // namespace skyrace::presentation
