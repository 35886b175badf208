/*
 * Turns the match's picks into panels, number badges and spinning markers, and the person's button
 * presses back into commands. When the match asks for a count, one panel opens; its buttons go to
 * the match's centre, and cancel may put the pieces back. Each frame the camera's view is read
 * first, then the markers turn, then the picker's label recounts its pieces and follows the
 * camera. The badges on the pieces are set by a separate call with a view of its own, but by the
 * same rules as the picker's.
 */
#include "presentation/pick_controls.hpp"

#include <algorithm>
#include <cmath>

#include "core/chess_info.hpp"
#include "core/match.hpp"
#include "core/player_control.hpp"
#include "core/render_ids.hpp"
#include "presentation/art_ids.hpp"
#include "presentation/board_art.hpp"

namespace skyrace::presentation {

CameraView ViewOf(const platform::Node& pivot, const platform::Node& camera) {
    // From the view directions: Euler angles read back from a rotation are ambiguous (a yaw of
    // 180 can come back as pitch 180, roll 180).
    const glm::vec3 ahead = pivot.localRotation() * glm::vec3(0, 0, 1);
    const glm::vec3 look = camera.localRotation() * glm::vec3(0, 0, 1);
    // A pivot facing +x gives a yaw of 90, and a camera direction with y = -0.5 a pitch of 30. The
    // clamp matters because rounding can push y just past 1, where asin returns NaN.
    return {glm::degrees(std::atan2(ahead.x, ahead.z)),
            glm::degrees(std::asin(std::clamp(-look.y, -1.0f, 1.0f)))};
}

// Keeps the number even when the badge stays hidden. A single piece, a lower piece of a stack or a
// count above 4 shows nothing.
void NumberLabelControl::DisplayNumber(int number, bool top) {
    if (image == nullptr) return;
    number_ = number;
    isDisplay = top && number >= 2 && number <= 4;
    Update();
}

void NumberLabelControl::DisplayPickerNumber(int number) {
    if (image == nullptr) return;
    number_ = number;
    isDisplay = number >= 2 && number <= 4;
    if (isDisplay) {
        const glm::vec3 at = image->localPosition();
        // The height counts steps from the bottom piece: three held pieces give 0.375 * 2 + 0.15 =
        // 0.9, just over the third.
        image->SetLocalPosition({at.x, kStackStep * static_cast<float>(number - 1) + 0.15f, at.z});
    }
    Update();
}

void NumberLabelControl::Update() {
    if (image == nullptr) return;
    // Without a camera view the badge stays hidden, whatever its number.
    const bool shows = isDisplay && cam != nullptr && cam->fromAbove();
    image->SetActive(shows);
    if (!shows) return;
    image->render.material = art::LabelMaterial(number_);
    // Set in world space, so that the heading of the piece or picker above it does not turn the
    // number away from the camera.
    image->SetWorldRotation(platform::Yaw(cam->yaw));
    const glm::vec3 at = image->localPosition();
    // Only the sideways offset is forced; y is kept because DisplayPickerNumber has put the
    // picker's height there.
    image->SetLocalPosition({kBadgeSide, at.y, at.z});
}

// One control serves all the pieces in turn. That works because its image is replaced and its
// number and visibility are worked out anew for each; a piece without a label node is passed over
// inside DisplayNumber.
void ShowStackBadges(const core::Match& match, const CameraView& view) {
    NumberLabelControl badge;
    badge.ConfigViewcam(&view);
    for (const auto& player : match.control.player) {
        if (player == nullptr) continue;
        for (const core::ChessInfo* piece : player->chess) {
            if (piece == nullptr) continue;
            badge.image = piece->node().Find("Label");
            // One badge per stack, on its top piece: the others would sit just below it.
            bool top = true;
            // Only the same player's pieces are compared, and only a strictly higher one takes the
            // badge away.
            for (const core::ChessInfo* other : player->chess) {
                if (other != nullptr && other != piece &&
                    other->currentPosition() == piece->currentPosition() &&
                    other->node().WorldPosition().y > piece->node().WorldPosition().y) {
                    top = false;
                }
            }
            badge.DisplayNumber(piece->displayNumber(), top);
        }
    }
}

PickerLabel::PickerLabel(platform::Node& parent) : node_(parent.AddChild("PickerLabel")) {
    platform::Node& surface = node_.AddChild("Label");
    surface.SetLayer(platform::Layer::Chess);
    surface.render.shape = core::render_ids::kShapeLabel;
    surface.SetLocalPosition({kBadgeSide, 0.0f, 0.0f});
    surface.SetActive(false);
    label.image = &surface;
}

// Follows the target on every call but sets the badge again only when the count changes; turning
// it with the camera is left to the label's own Update.
void PickerLabel::Refresh() {
    if (target == nullptr) return;
    node_.SetWorldPosition(target->WorldPosition());
    node_.SetWorldRotation(target->WorldRotation());
    const int held = static_cast<int>(target->childCount());
    if (held != number) {
        number = held;
        label.DisplayPickerNumber(number);
    }
}

void PickerLabel::ClearPickupLabel() {
    // Zero lies outside 2 to 4, so this hides the badge.
    label.DisplayPickerNumber(0);
    // Forget the count shown, so that a new pick of as many pieces in the same frame shows.
    number = 0;
}

ChessCountSelect::ChessCountSelect(platform::Node& parent, const platform::Clock& clock,
                                   const platform::Localisation& localisation, EventSink events)
    : events_(std::move(events)) {
    constexpr float kButton = 96.0f, kGap = 12.0f, kCancel = 180.0f, kMove = 180.0f;
    const std::string moveText = localisation.Text("Move");
    const std::string cancelText = localisation.Text("Cancel");
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "Number" + std::to_string(k);
        upLines_[k - 1] = "panel " + name + " up";
        downLines_[k - 1] = "panel " + name + " down";
        // One button per count for a stack, one move button for a single piece; cancel last.
        const int buttons = k == 1 ? 1 : k;
        const float first = k == 1 ? kMove : kButton;
        // For k = 3 the width is 3 * 96 + 180 + 5 * 12 = 528, with the buttons at 12, 120 and 228
        // and cancel at 336 + 12 = 348.
        const float width =
            first * static_cast<float>(buttons) + kCancel + kGap * static_cast<float>(buttons + 2);
        auto& panel = AddWidget<platform::UIPanel>(parent, name, {0.5f, 0.0f}, {0.0f, 130.0f},
                                                   {width, 104.0f});
        panel.colour = {0.09f, 0.11f, 0.18f, 0.85f};
        float x = kGap;
        for (int n = 1; n <= buttons; ++n) {
            const std::string label = k == 1 ? moveText : std::to_string(n);
            auto& b = AddTextButton(panel.node(), name + "Move" + (k == 1 ? "" : std::to_string(n)),
                                    label, {0.0f, 0.5f}, {x, 0.0f}, {first, 80.0f}, &clock, {});
            b.useButtonID = true;
            // The button hands its own number back to PressNumber, so the lone move button of the
            // first panel asks for 1 piece.
            b.buttonID = n;
            b.targetWithId = [this](int count) { PressNumber(count); };
            x += first + kGap;
        }
        AddTextButton(panel.node(), name + "Cancel", cancelText, {0.0f, 0.5f}, {x + kGap, 0.0f},
                      {kCancel, 80.0f}, &clock, [this] { OnCancelClick(); });
        panel.node().SetActive(false);
        number_[k - 1] = &panel.node();
    }
}

void ChessCountSelect::Show(int k, bool show) {
    platform::Node& node = *number_[k - 1];
    // A panel already in the wanted state writes no event line and leaves shown_ alone, so callers
    // may hide all the panels freely.
    if (node.activeSelf() == show) return;
    node.SetActive(show);
    shown_ = show ? k : 0;
    Report(events_, show ? upLines_[k - 1] : downLines_[k - 1]);
}

void ChessCountSelect::SelectNumberOfChess(int color, int stackSize) {
    playerColor = color;
    // A size outside 2 to 4 falls back to the first panel, with its single move button.
    const int k = stackSize >= 2 && stackSize <= 4 ? stackSize : 1;
    for (int i = 1; i <= 4; ++i) {
        // The old panel must close before the new one opens: hiding sets shown_ to 0, so the other
        // order would leave it at 0 with a panel up.
        if (i != k) Show(i, false);
    }
    Show(k, true);
}

void ChessCountSelect::CancelAll() {
    for (int i = 1; i <= 4; ++i)
        Show(i, false);
}

bool ChessCountSelect::Offers(int k) const {
    // With the panel for 3 open, 1 to 3 are accepted and 4 is refused; with none open, everything
    // is refused.
    return shown_ != 0 && k >= 1 && k <= shown_;
}

void ChessCountSelect::PressNumber(int k) {
    if (match_ != nullptr) match_->centre.PlayerSelectHowManyChess(playerColor, k);
}

void ChessCountSelect::OnConfirmClick() {
    if (match_ != nullptr) match_->centre.PlayerConfirmMovement();
}

void ChessCountSelect::OnCancelClick() {
    CancelAll();
    // The colour test also guards the index into the players below.
    if (match_ == nullptr || match_->centre.isNetworkMode || !core::IsColor(playerColor)) return;
    // A local match puts the pick back at once; a network match keeps it until the person picks
    // another piece (the door has no put-back command for the host).
    core::GameController& control = match_->control;
    // A cancel that comes when the turn has passed to another colour closes the panel but leaves
    // the pieces alone.
    if (control.currentPlayer() != playerColor) return;
    control.player[playerColor]->UnPickupChess();
    control.DelayMessage();
}

PickControls::PickControls(platform::Node& panels, platform::Node& sceneRoot,
                           const platform::Clock& clock, const platform::Localisation& localisation,
                           EventSink events, const platform::Node& cameraPivot,
                           const platform::Node& camera)
    : countSelect(panels, clock, localisation, std::move(events)),
      pickerLabel(sceneRoot),
      clock_(clock),
      pivot_(cameraPivot),
      camera_(camera) {
    // The label keeps this address and reads the view at each update, so the object must stay
    // where it was built.
    pickerLabel.label.ConfigViewcam(&view_);
}

void PickControls::Attach(core::Match& match) {
    match_ = &match;
    countSelect.Attach(match);
    pickerLabel.target = &match.picker;
}

void PickControls::Update(const platform::GestureInput& /*input*/) {
    if (match_ == nullptr) return;
    view_ = ViewOf(pivot_, camera_);
    // The clock's step is divided by a million to get seconds: a step of 16000 turns the marker by
    // 150 * 0.016 = 2.4 degrees.
    const float turn = kMarkerSpeed * static_cast<float>(clock_.deltaTime()) / 1e6f;
    for (const auto& player : match_->control.player) {
        for (core::ChessInfo* piece : player->chess) {
            if (piece == nullptr || piece->node().childCount() < 1) continue;
            // The marker is taken to be the piece's first child, so nothing else may be added to a
            // piece ahead of it.
            platform::Node& marker = piece->node().child(0);
            if (marker.activeSelf())
                marker.SetLocalRotation(marker.localRotation() * platform::Yaw(turn));
        }
    }
    // Refresh comes first so that a changed count is set before Update applies this frame's camera
    // view to it.
    pickerLabel.Refresh();
    pickerLabel.label.Update();
}

}  // namespace skyrace::presentation
