#pragma once
// The operations the match core asks of the presentation: messages, sounds, lighting, labels,
// effects and the how-many panel. Each port has a null implementation, so a match runs without
// a display. Ports only show things: they never change match state.
#include <glm/vec3.hpp>

#include <array>
#include <string_view>
#include <vector>

#include "platform/task.hpp"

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

/// The match display: message line, play-order bar, turn icon, bonus count, finishing tags and
/// the game-over panel. Message keys are unlocalised ("Block", "Red Turn").
class HudPort {
  public:
    virtual ~HudPort() = default;
    virtual void ShowMessage(std::string_view /*key*/) {}
    virtual void ClearMessage() {}
    /// The colours taking part; `humanColor` is the only person's colour, or -1.
    virtual void CreatePlayer(const std::array<bool, 4>& /*available*/, int /*humanColor*/) {}
    virtual void SelectPlayer(int /*color*/) {}
    virtual void BonusTrunCountLabel(int /*color*/, int /*count*/) {}
    /// `color` finished all its pieces in place `rank` (from 1).
    virtual void PlayerWinState(int /*color*/, int /*rank*/) {}
    /// Shows the play order; the turn engine waits for the returned task.
    virtual platform::Task UpdatePlayerSequenceOrder(std::vector<int> /*order*/) { co_return; }
    /// `winState`: colours in finishing order, -1 where none.
    virtual void LoadGameoverMenu(const std::array<int, 4>& /*winState*/) {}
};

/// The dice view. The base class is the display-less dice: it stops at once on its target.
class DicePort {
  public:
    virtual ~DicePort() = default;
    /// The face the next roll stops on.
    virtual void TargetNumber(int n) { target_ = n; }
    virtual void Roll() { rolling_ = true; }
    virtual void StopRoll() { rolling_ = false; }
    /// Hides the die (the HUD, when a new colour's turn starts).
    virtual void Hidden() {}
    [[nodiscard]] virtual bool rolling() const { return rolling_; }
    /// The face the roll ends on.
    [[nodiscard]] virtual int number() const { return target_; }

    /// The person on this device stops the roll (the Stop control is shown).
    bool isTouchScreenStopRoll = false;

  protected:
    int target_ = 1;
    bool rolling_ = false;
};

/// Device services the match asks for.
class DevicePort {
  public:
    virtual ~DevicePort() = default;
    virtual void LoadFullScreenAd(int /*kind*/) {}
};

/// A record of what the match does, for logs and tests: rolls read and touches applied.
class MatchLog {
  public:
    virtual ~MatchLog() = default;
    virtual void Rolled(int /*color*/, int /*number*/) {}
    virtual void Touched(int /*color*/, int /*cell*/) {}
};

/// The how-many / confirm panel.
class ConfirmPanelPort {
  public:
    virtual ~ConfirmPanelPort() = default;
    /// Opens the panel for `color` with a stack of `stackSize` pieces.
    virtual void SelectNumberOfChess(int /*color*/, int /*stackSize*/) {}
    virtual void CancelAll() {}
};

/// The ports a match uses; every pointer is non-null once the match is built (null ports by
/// default; a null `dice` is replaced by the match's own display-less dice).
struct Ports {
    SoundPort* sound;
    LightingPort* lighting;
    EffectsPort* effects;
    PickLabelPort* pickLabel;
    HudPort* hud;
    ConfirmPanelPort* confirm;
    DicePort* dice;
    DevicePort* device;
    MatchLog* log;

    /// Every port the null one.
    [[nodiscard]] static Ports Null();
};

}  // namespace skyrace::core
