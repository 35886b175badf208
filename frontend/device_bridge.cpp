/*
 * Writes device calls as event lines, with the argument after a blank if there is one;
 * ApplicationExit reports before it runs `onExit`.
 */
#include "frontend/device_bridge.hpp"

namespace skyrace::frontend {

void DeviceBridge::ApplicationExit() {
    Line("ApplicationExit", {});
    if (onExit) onExit();
}

void DeviceBridge::Line(std::string_view call, std::string_view argument) {
    if (!events_) return;
    std::string line = "device ";
    line += call;
    if (!argument.empty()) {
        line += ' ';
        line += argument;
    }
    events_(line);
}

}  // namespace skyrace::frontend
