/*
 * Keeps no visibility flag: the node's active state, set at construction and each OnEnable, is the
 * only record.
 */
#include "device/privacy_button.hpp"

namespace skyrace::device {

PrivacyButton::PrivacyButton(platform::Node& button, DeviceCallManager& device)
    : button_(button), device_(device) {
    button_.SetActive(false);
}

void PrivacyButton::OnEnable() {
    button_.SetActive(device_.PrivacyButtonVisible());
}

}  // namespace skyrace::device
