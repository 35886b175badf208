#pragma once
// The button that lets users under the European consent rules change their advertising choice.
// Each time the panel holding it becomes active, it shows only when the consent bridge is
// initialised and the user falls under those rules; its press asks the consent plug-in to let
// the user change the choice.
#include "device/device_call_manager.hpp"
#include "platform/scene.hpp"

namespace skyrace::device {

class PrivacyButton {
  public:
    /// Hides `button` until the first OnEnable.
    PrivacyButton(platform::Node& button, DeviceCallManager& device);
    /// The panel holding the button became active.
    void OnEnable();
    void OnClickChangePrivacy() { device_.ChangePrivacy(); }
    [[nodiscard]] bool shown() const { return button_.activeSelf(); }

  private:
    platform::Node& button_;
    DeviceCallManager& device_;
};

}  // namespace skyrace::device
