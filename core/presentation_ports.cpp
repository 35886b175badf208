#include "core/presentation_ports.hpp"

namespace skyrace::core {

Ports Ports::Null() {
    static SoundPort sound;
    static LightingPort lighting;
    static EffectsPort effects;
    static PickLabelPort pickLabel;
    static HudPort hud;
    static ConfirmPanelPort confirm;
    static DevicePort device;
    static MatchLog log;
    // The dice keeps state: each match supplies its own (Match does when this is null).
    return Ports{&sound, &lighting, &effects, &pickLabel, &hud, &confirm, nullptr, &device, &log};
}

}  // namespace skyrace::core
