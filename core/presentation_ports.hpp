#pragma once
// The operations the match core asks of the presentation: messages, sounds, lighting, labels,
// effects and the how-many panel. Each port has a null implementation, so a match runs without
// a display. Ports only show things: they never change match state.
#include <glm/vec3.hpp>

#include <string_view>

namespace skyrace::core {

/// Sounds of moves (Sound manager).
class SoundPort {
  public:
    virtual ~SoundPort() = default;
    virtual void PlayMoveSound() {}
    virtual void PlaySelectSound() {}
    virtual void PlayJumpSound() {}
    virtual void PlayFlySound() {}
    virtual void PlayCompletedSound() {}
};

/// Cell lighting of the dark themes.
class LightingPort {
  public:
    virtual ~LightingPort() = default;
    /// Highlights the picked cell; -1 clears the highlight.
    virtual void Pickup(int /*cell*/) {}
    virtual void UpdateLighting() {}
};

/// One-shot effects; the core never waits for them, it keeps its own fixed pauses.
class EffectsPort {
  public:
    virtual ~EffectsPort() = default;
    virtual void SpawnSmoke(glm::vec3 /*at*/) {}
    virtual void SpawnFire(glm::vec3 /*at*/) {}
    virtual void FireLaser(glm::vec3 /*from*/, glm::vec3 /*to*/, float /*seconds*/) {}
    virtual void CreateLightBall() {}
    virtual void FireLightBall(glm::vec3 /*target*/, float /*seconds*/) {}
    virtual void DestroyLightBall() {}
};

/// The label of the picked stack ("Refresh", "ClearPickupLabel").
class PickLabelPort {
  public:
    virtual ~PickLabelPort() = default;
    virtual void Refresh() {}
    virtual void ClearPickupLabel() {}
};

/// The message line of the match display. Keys are unlocalised ("Block", "Red Turn").
class HudPort {
  public:
    virtual ~HudPort() = default;
    virtual void ShowMessage(std::string_view /*key*/) {}
    virtual void ClearMessage() {}
};

/// The how-many / confirm panel.
class ConfirmPanelPort {
  public:
    virtual ~ConfirmPanelPort() = default;
    /// Opens the panel for `color` with a stack of `stackSize` pieces.
    virtual void SelectNumberOfChess(int /*color*/, int /*stackSize*/) {}
    virtual void CancelAll() {}
};

/// The ports a match uses; every pointer is non-null (null ports by default).
struct Ports {
    SoundPort* sound;
    LightingPort* lighting;
    EffectsPort* effects;
    PickLabelPort* pickLabel;
    HudPort* hud;
    ConfirmPanelPort* confirm;

    /// Every port the null one.
    [[nodiscard]] static Ports Null();
};

}  // namespace skyrace::core
