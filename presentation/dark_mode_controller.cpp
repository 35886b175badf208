/*
 * Moves light between a cell and the picker as a stack is picked up and dropped. Pickup enables
 * the picker light, darkens the picked cell and starts a task that follows the picker; dropping
 * clears isPickup_, which ends the task, and has the cell lights updated from the board. Until
 * Attach has given it a match, Pickup and UpdateLighting do nothing.
 */
#include "presentation/dark_mode_controller.hpp"

#include "core/types.hpp"

namespace skyrace::presentation {

DarkModeController::DarkModeController(SceneLights& lights, platform::Scheduler& scheduler)
    : lights_(lights), scheduler_(scheduler) {}

void DarkModeController::Attach(core::Match& match) {
    match_ = &match;
}

void DarkModeController::UpdateLighting() {
    if (match_ != nullptr) lights_.UpdateLighting(match_->board.board);
}

void DarkModeController::Pickup(int cell) {
    platform::Light* light = lights_.pickerLight();
    if (!isDarkMode() || light == nullptr || match_ == nullptr) return;
    if (cell == core::kNoCell) {
        isPickup_ = false;
        light->enabled = false;
        pickupNumber_ = core::kNoCell;
        UpdateLighting();
        return;
    }
    FollowPicker();
    light->enabled = true;
    isPickup_ = true;
    // following_ stays true until the task leaves its loop, so a new pick made before then reuses
    // the running task.
    if (!following_) task_ = scheduler_.StartOwned(PickerLightTask(), match_->picker);
    // Changing the pick from cell 12 to 15 without a drop turns 12 back on, then 15 off.
    if (pickupNumber_ != core::kNoCell) Lighting(pickupNumber_, true);
    pickupNumber_ = cell;
    Lighting(cell, false);
}

void DarkModeController::Lighting(int cell, bool state) {
    const auto& cells = lights_.boardLight();
    if (!isDarkMode() || cell < 0 || cell >= static_cast<int>(cells.size())) return;
    cells[static_cast<std::size_t>(cell)]->enabled = state;
}

void DarkModeController::FollowPicker() {
    platform::Node& light = lights_.pickerLight()->node();
    const glm::vec3 p = match_->picker.WorldPosition();
    light.SetLocalPosition({p.x, light.localPosition().y, p.z});
}

bool DarkModeController::PickerMoved() const {
    const glm::vec3 light = lights_.pickerLight()->node().localPosition();
    const glm::vec3 p = match_->picker.WorldPosition();
    // Height is left out because the light keeps its own; exact comparison works since
    // FollowPicker copies x and z unchanged.
    return light.x != p.x || light.z != p.z;
}

platform::Task DarkModeController::PickerLightTask() {
    // Runs while the pick is held, waking only on frames on which the picker has moved away
    // from the light: a held stack standing still costs no frame.
    following_ = true;
    while (isPickup_) {
        co_await platform::WaitUntil([this] { return !isPickup_ || PickerMoved(); });
        if (isPickup_) FollowPicker();
    }
    following_ = false;
}

}  // namespace skyrace::presentation
