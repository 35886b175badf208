#pragma once
// The piece pick controls: the how-many panel a person answers after picking up a stack, the
// floating number images that show how many pieces stand in a stack and how many the picker
// holds, and the spinning marker under the picked pieces.
//
// Panels (below the HUD's pick layer), each shown alone while a choice is asked:
//   Number1: Number1Move (move the picked piece), Number1Cancel
//   NumberK (K = 2..4, a stack of K): NumberKMove1 .. NumberKMoveK, NumberKCancel
#include <array>
#include <string>

#include "core/presentation_ports.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/localisation.hpp"
#include "platform/scene.hpp"
#include "presentation/presentation_events.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::core {
class Match;
}  // namespace skyrace::core

namespace skyrace::presentation {

/// The match camera as the number labels need it: the yaw of the rig's pivot and the camera's
/// own pitch (degrees down from the horizon), read from the view directions.
struct CameraView {
    float yaw = 0.0f;
    float pitch = 90.0f;
    /// The board is seen from well above: labels show only then.
    [[nodiscard]] bool fromAbove() const { return pitch > 50.0f && pitch < 180.0f; }
};
[[nodiscard]] CameraView ViewOf(const platform::Node& pivot, const platform::Node& camera);

/// A stack count badge (2, 3 or 4) on its own flat surface node: the one place that decides
/// what a badge shows, for the pieces' labels and the picker's. It shows only while the board is
/// seen from well above, turned to the camera's yaw (the badge itself faces the camera), its
/// node kBadgeSide beside its piece so that the badge lies within the cell.
class NumberLabelControl {
  public:
    /// Pieces of a stack stand this far apart.
    static constexpr float kStackStep = 0.375f;

    platform::Node* image = nullptr;
    bool isDisplay = false;
    const CameraView* cam = nullptr;

    void ConfigViewcam(const CameraView* view) { cam = view; }
    /// A piece's label: shows `number` (2..4) when the piece is the top one of its stack
    /// (`top`), so that a stack shows one number; anything else hides it.
    void DisplayNumber(int number, bool top);
    /// The picker's label: `number` held pieces, placed just above the top one.
    void DisplayPickerNumber(int number);
    /// Per frame: while it wants to be seen, it follows the camera.
    void Update();

  private:
    int number_ = 0;
};

/// Every piece's count badge in `match` as `view` sees it (the board scene calls it before each
/// frame is drawn).
void ShowStackBadges(const core::Match& match, const CameraView& view);

/// The label of the picker: it follows the picker and shows how many pieces it holds.
class PickerLabel final : public core::PickLabelPort {
  public:
    /// Makes its nodes under `parent` (not under the picker, whose children it counts).
    explicit PickerLabel(platform::Node& parent);

    platform::Node* target = nullptr;
    NumberLabelControl label;
    int number = 0;

    void Refresh() override;
    /// Hides the label; the next Refresh shows the count again, whatever it is.
    void ClearPickupLabel() override;

    [[nodiscard]] platform::Node& node() const { return node_; }

  private:
    platform::Node& node_;
};

/// The how-many panel, one in the match HUD; the turn engine knows it as its confirm control.
class ChessCountSelect final : public core::ConfirmPanelPort {
  public:
    ChessCountSelect(platform::Node& parent, const platform::Clock& clock,
                     const platform::Localisation& localisation, EventSink events);

    int playerColor = 0;

    void Attach(core::Match& match) { match_ = &match; }

    // core::ConfirmPanelPort
    void SelectNumberOfChess(int color, int stackSize) override;
    void CancelAll() override;

    /// The press of the button for K pieces.
    void PressNumber(int k);
    /// Moves the picked pieces as they are.
    void OnConfirmClick();
    /// Puts the picked pieces back (local match) and closes the panel: the person picks again.
    void OnCancelClick();

    /// The panel shown (1..4), or 0.
    [[nodiscard]] int shown() const { return shown_; }
    /// Whether the shown panel offers a button for `k` pieces (the keyboard's 1-4).
    [[nodiscard]] bool Offers(int k) const;
    [[nodiscard]] platform::Node& panel(int k) const { return *number_[k - 1]; }

  private:
    void Show(int k, bool show);

    core::Match* match_ = nullptr;
    EventSink events_;
    std::array<platform::Node*, 4> number_{};
    std::array<std::string, 4> upLines_, downLines_;
    int shown_ = 0;
};

/// The pick controls of the match scene: the how-many panel, the piece and picker number labels
/// and the spinning selection markers (the pieces' badges are drawn as ShowStackBadges decides).
/// The backbone puts `&countSelect` into the ports as the
/// confirm panel and `&pickerLabel` as the pick label, and calls Update once per frame.
class PickControls {
  public:
    /// Turns of the selection marker, degrees per second.
    static constexpr float kMarkerSpeed = 150.0f;

    /// `panels`: where the how-many panels go (the HUD's pick layer); `sceneRoot`: where the
    /// picker's label goes; `cameraPivot` and `camera`: the match camera rig.
    PickControls(platform::Node& panels, platform::Node& sceneRoot, const platform::Clock& clock,
                 const platform::Localisation& localisation, EventSink events,
                 const platform::Node& cameraPivot, const platform::Node& camera);

    void Attach(core::Match& match);
    /// Per frame: piece labels, the picker's label and the markers follow the match.
    void Update(const platform::GestureInput& input);

    ChessCountSelect countSelect;
    PickerLabel pickerLabel;

  private:
    const platform::Clock& clock_;
    const platform::Node& pivot_;
    const platform::Node& camera_;
    core::Match* match_ = nullptr;
    CameraView view_;
};

}  // namespace skyrace::presentation
