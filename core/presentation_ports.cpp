#include "core/presentation_ports.hpp"

namespace skyrace::core {

Ports Ports::Null() {
    static SoundPort sound;
    static LightingPort lighting;
    static EffectsPort effects;
    static PickLabelPort pickLabel;
    static HudPort hud;
    static ConfirmPanelPort confirm;
    return Ports{&sound, &lighting, &effects, &pickLabel, &hud, &confirm};
}

}  // namespace skyrace::core
