#pragma once
// The match HUD: the flat overlay of the match scene. A play-order bar with one tag per colour
// across the top, the turn icon with the bonus-turn count beside it, the message line, and three
// panels: the option (pause) menu with the volume slider, the quit confirmation and the game-over
// panel. It holds no rules: the turn engine calls it (core::HudPort) to show what it decided.
// It owns the stored sound volume and the way back to the main menu.
//
// Widgets below "UI Root" (names a script can click: Pause, Home, Resume, Quit, Exit, Cancel,
// Okay; the panels' shades optionMenuShade, quitMenuShade, gameOverMenuShade take touches
// without doing anything, so that nothing below an open panel is pressed):
//   HUD/icon, HUD/bonusLabel, HUD/GameMessage/Text, HUD/topBar/sequenceOrder/Player-<c>/Place
//   HUD/PickPanels (the pick controls put their panels here, below the menus)
//   bottomBar/Pause, bottomBar/Home
//   optionMenu/Frame/{Title, VolumeLabel, soundBar, Resume, Quit}
//   quitMenu/Frame/{Title, Exit, Cancel}
//   gameOverMenu/Frame/{Title, Winner, WinnerName, Okay}
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/presentation_ports.hpp"
#include "device/device_call_manager.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/localisation.hpp"
#include "platform/preferences.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"
#include "platform/widgets.hpp"
#include "presentation/presentation_events.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::core {
class Match;
class CentreGameControl;
}  // namespace skyrace::core

namespace skyrace::presentation {

/// Every localisation key of the HUD's and the pick controls' own texts (buttons and titles).
inline constexpr std::array<std::string_view, 12> kHudTextKeys = {
    "Pause", "Home",        "Options", "Volume",   "Resume", "Quit",
    "Exit",  "QuitConfirm", "Cancel",  "GameOver", "Okay",   "Move"};

/// The stored master volume: "SoundVolume" holds 1 - volume, so that an absent key (read as 0)
/// means full volume; a stored value outside 0..1 (or not a number) reads as full volume.
[[nodiscard]] float ReadSoundVolume(const platform::Preferences& preferences);

/// One player tag of the play-order bar: the colour's image and the finishing place.
class PlayerStatusLabel {
  public:
    PlayerStatusLabel(platform::UIImage& userImage, platform::UILabel& label)
        : userImage(userImage), label(label) {}

    platform::UIImage& userImage;
    platform::UILabel& label;
    /// The colour's colour-blind mark (colour_marks.hpp) in the tag's lower right corner.
    platform::UIImage* mark = nullptr;

    [[nodiscard]] platform::Node& node() const { return userImage.node(); }
    void ChangeRendererMaterial(glm::vec4 colour) { userImage.colour = colour; }
    /// "W" for place 1, "2" and "3" for places 2 and 3, "L" for any other.
    void DisplayWinState(int state);
};

/// The message line. A new text grows in from zero width over eight frames, one step a frame,
/// the first in the frame of the call; it stays until the next message ("" clears it).
class GameMessage {
  public:
    static constexpr int timeConstant = 8;

    GameMessage(platform::UIPanel& backdrop, platform::UILabel& label,
                platform::Scheduler& scheduler);

    platform::UILabel& mLabel;

    void NewMessage(std::string_view text);

  private:
    platform::Task GrowIn();

    platform::UIPanel& backdrop_;
    platform::Scheduler& scheduler_;
};

/// The turn icon: the colour on turn. The first selection unfolds it (162 degrees down to 0 in
/// 10 frames); later ones flip it (0 to 360 degrees in 20 frames, the colour changing while it
/// shows its back). On the flat HUD the turn about the vertical axis shows as the icon's width
/// shrinking with the cosine of the angle.
class PlayerIcon {
  public:
    PlayerIcon(platform::UIImage& image, platform::UILabel& bonusLabel,
               platform::Scheduler& scheduler, int type);

    platform::UIImage& image;
    platform::UILabel& bonusLabel;
    int type;
    int selectedNumber = -1;

    void SelectPlayer(int number);
    /// The icon's turn about its vertical axis, degrees.
    void SetAngle(float degrees);

  private:
    platform::Task Unfold();
    platform::Task Flip(int number);
    void ShowColour(int number);

    platform::Scheduler& scheduler_;
};

/// The HUD controller, one per match scene. Built before the match; `Attach` once it exists.
class GameGUIController final : public core::HudPort {
  public:
    /// The stored volume's key.
    static constexpr std::string_view kSoundVolumeKey = "SoundVolume";

    /// Builds the widgets below `uiRoot` (which holds the UIRoot) and sets the master volume to
    /// the stored one. `colorIndex` is the colour scheme (0..1). Everything here must outlive
    /// the HUD.
    GameGUIController(platform::Node& uiRoot, platform::Scheduler& scheduler,
                      platform::Tweens& tweens, platform::Audio& audio,
                      platform::Preferences& preferences,
                      const platform::Localisation& localisation, EventSink events,
                      SceneRequest sceneRequest, int colorIndex);
    ~GameGUIController() override;
    GameGUIController(const GameGUIController&) = delete;
    GameGUIController& operator=(const GameGUIController&) = delete;

    /// The device bridge (none: no advertisements). Set before Attach.
    device::DeviceCallManager* device = nullptr;
    /// The match whose board touch the HUD switches. The match's first frame: a local match
    /// shows banner 0; every match preloads full-screen advertisement 0.
    void Attach(core::Match& match);
    /// Once per frame before the frame loop's step: fits the layout to the screen's shape and
    /// the bottom bar to the safe area (laid out by the next LayoutUI). Reads no input.
    void Update(const platform::GestureInput& input);

    /// The device's back key (Escape): opens the option menu, or resumes when it is open.
    void BackKey() { OnClickLoadOptionMenuButton(); }
    /// The home button was pressed (the camera returns to its home view).
    std::function<void()> onHome;
    /// A new colour's turn starts: the die is put away (the dice view fills this in).
    std::function<void()> onSelectPlayer;
    /// The tags carry their colours' marks, as the pieces do (ColourMarksOn); applied each
    /// Update.
    bool colourMarks = true;

    // core::HudPort
    void ShowMessage(std::string_view key) override;
    void ClearMessage() override;
    void CreatePlayer(const std::array<bool, 4>& available, int humanColor) override;
    void SelectPlayer(int color) override;
    void BonusTrunCountLabel(int color, int count) override;
    void PlayerWinState(int color, int rank) override;
    platform::Task UpdatePlayerSequenceOrder(std::vector<int> order) override;
    void LoadGameoverMenu(const std::array<int, 4>& winState) override;

    // Button handlers.
    void OnClickLoadOptionMenuButton();
    void OnClickResumeButton();
    void OnClickLoadQuitMenuButton();
    void OnClickCancelGameExitButton();
    void OnClickGameExitButton();
    void OnClickGameOverOkayButton() { OnClickGameExitButton(); }
    void OnChangeSoundVolume(float value);

    /// The master volume as stored.
    [[nodiscard]] float soundVolume() const { return ReadSoundVolume(preferences_); }
    /// Stores `volume` (as 1 - volume), flushes and reports the written preference.
    void soundVolume(float volume);

    /// Board touches are enabled (the match controller's switch once attached).
    [[nodiscard]] bool isTouchEnable() const;
    /// The top edge of the bottom button bar, screen pixels from the bottom (after a layout):
    /// taps and gestures below it belong to the bar.
    [[nodiscard]] float bottomRange() const;
    /// Where the pick controls put their panels (below the menus, so menus cover them).
    [[nodiscard]] platform::Node& pickLayer() const { return pickLayer_; }

    // Parts, for the scene and tests.
    [[nodiscard]] platform::Node& sequenceOrder() const { return sequenceOrder_; }
    [[nodiscard]] PlayerIcon& icon() const { return *icon_; }
    [[nodiscard]] GameMessage& mDisplayMessage() const { return *message_; }
    [[nodiscard]] const std::array<std::unique_ptr<PlayerStatusLabel>, 4>& playerlabel() const {
        return playerlabel_;
    }
    [[nodiscard]] MenuEffect& optionMenu() const { return *optionMenu_; }
    [[nodiscard]] MenuEffect& quitMenu() const { return *quitMenu_; }
    [[nodiscard]] MenuEffect& gameOverMenu() const { return *gameOverMenu_; }
    [[nodiscard]] platform::UISlider& soundBar() const { return *soundBar_; }
    [[nodiscard]] int numberOfPlayer() const { return numberOfPlayer_; }

  private:
    void SetTouch(bool enable);
    /// A panel under the UI root: a full-screen shade that takes touches and a framed box.
    MenuEffect& MakePanel(std::unique_ptr<MenuEffect>& slot, std::string name, glm::vec2 size,
                          std::string_view titleKey, platform::Node*& frame);
    UIButtonClick& Button(platform::Node& parent, std::string name, std::string_view key,
                          glm::vec2 anchor, glm::vec2 position, std::function<void()> onPress);
    /// The world point of `local` in `parent`'s space (tweens move world positions).
    static glm::vec3 WorldPoint(const platform::Node& parent, glm::vec3 local);

    platform::Node& uiRoot_;
    platform::Scheduler& scheduler_;
    platform::Tweens& tweens_;
    platform::Audio& audio_;
    platform::Preferences& preferences_;
    const platform::Localisation& localisation_;
    EventSink events_;
    SceneRequest sceneRequest_;
    int colorIndex_;
    core::CentreGameControl* centre_ = nullptr;
    bool ownTouch_ = true;  // board touch before a match is attached

    platform::Node& hud_;
    platform::Node& sequenceOrder_;
    platform::Node& pickLayer_;
    platform::UIElement* bottomBar_ = nullptr;
    std::unique_ptr<UIShift> bottomShift_;
    std::unique_ptr<PlayerIcon> icon_;
    std::unique_ptr<GameMessage> message_;
    std::array<std::unique_ptr<PlayerStatusLabel>, 4> playerlabel_;
    int numberOfPlayer_ = 0;
    std::unique_ptr<MenuEffect> optionMenu_, quitMenu_, gameOverMenu_;
    platform::UISlider* soundBar_ = nullptr;
    platform::Node* gameOverFrame_ = nullptr;
    std::string prefLine_;
};

}  // namespace skyrace::presentation
