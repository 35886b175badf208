#pragma once
// The small widget components every screen of the game is built from: the pop-up effect of a
// panel, the button that shows its state only by tint and clickability, the toggle made of it,
// and the shift that lifts a bar clear of the screen's unsafe bottom strip.
#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"
#include "platform/widgets.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::presentation {

/// The three looks of a button in a selection group, as red, green, blue, alpha.
inline constexpr glm::vec4 kSelectedLook{0.332f, 0.5f, 1.0f, 0.8f};
inline constexpr glm::vec4 kNormalLook{0.5f, 0.5f, 0.5f, 0.8f};
inline constexpr glm::vec4 kDimmedLook{0.15f, 0.15f, 0.15f, 0.7f};

/// Shows a panel by scaling it from 0 to 1 and hides it by scaling it to 0. The pop-up starts
/// 0.1 s after the call and takes 0.15 s, the go-down takes 0.15 s and then deactivates the
/// panel. It reports "panel <name> up" once the panel is full size and "panel <name> down" once
/// it is gone, so that a script can wait for a panel before it presses one of its buttons.
class MenuEffect {
  public:
    static constexpr double kDelay = 0.1;
    static constexpr double kSeconds = 0.15;

    /// `panel` starts hidden (inactive, scale 0).
    MenuEffect(platform::Node& panel, platform::Scheduler& scheduler, platform::Tweens& tweens,
               EventSink sink);

    void Popup();
    void GoDown();
    /// Full size at once, without the animation (a first-run panel); reports "up".
    void ShowAtOnce();
    /// Gone at once, without the animation; reports nothing.
    void HideAtOnce();
    /// Popped up or popping up (not hidden and not going down).
    [[nodiscard]] bool showing() const { return state_ == State::Rising || state_ == State::Up; }
    /// Full size.
    [[nodiscard]] bool up() const { return state_ == State::Up; }
    [[nodiscard]] platform::Node& panel() const { return panel_; }

  private:
    enum class State : std::uint8_t { Hidden, Rising, Up, Falling };
    void StartPopup(unsigned generation);

    platform::Node& panel_;
    platform::Scheduler& scheduler_;
    platform::Tweens& tweens_;
    EventSink sink_;
    std::string upLine_, downLine_;
    State state_ = State::Hidden;
    unsigned generation_ = 0;  // a newer Popup or GoDown makes an older pending step stale
};

/// The button of every menu. It shows its state only by tint (`color`) and clickability
/// (`clickEnable`, its hit area): a disabled button receives no touches and keeps its tint. A
/// click calls `target`, or `targetWithId` with `buttonID` when `useButtonID` is set. With
/// `usePressColor` the tint fades linearly to `pressColor` over `duration` while a finger
/// holds the button and back to `initialColor` when it lets go (read from `clock`).
class UIButtonClick : public platform::UIButton {
  public:
    explicit UIButtonClick(const platform::Clock* clock = nullptr);

    int buttonID = 0;
    bool useButtonID = false;
    std::function<void()> target;
    std::function<void(int)> targetWithId;
    bool usePressColor = false;
    glm::vec4 pressColor{1.0f};
    float duration = 0.1f;
    /// The tint at start, restored on release; `color` sets the tint and this with it.
    glm::vec4 initialColor{1.0f};

    /// Sets the sprite's tint.
    void color(glm::vec4 tint) {
        colour = tint;
        initialColor = tint;
    }
    [[nodiscard]] bool clickEnable() const { return hitArea; }
    void clickEnable(bool enable) { hitArea = enable; }

    void OnClick();
    [[nodiscard]] glm::vec4 DrawColour() const override;

  private:
    const platform::Clock* clock_;
    // The press fade, followed from what the pointer reports as drawing asks for the colour.
    mutable bool fadePressed_ = false;
    mutable platform::Micros fadeStart_ = 0;
    mutable glm::vec4 fadeFrom_{1.0f};
};

/// A button that flips between on and off when clicked, showing the selected look when on and
/// the normal look when off. `onValueChanged` hears every change, clicked or set.
class UIToggle : public UIButtonClick {
  public:
    explicit UIToggle(const platform::Clock* clock = nullptr);

    glm::vec4 onLook = kSelectedLook;
    glm::vec4 offLook = kNormalLook;
    std::function<void(bool)> onValueChanged;

    [[nodiscard]] bool isOn() const { return isOn_; }
    void SetIsOn(bool on);

  private:
    bool isOn_ = false;
};

/// Moves a HUD element clear of the screen's unsafe bottom strip: when the safe area does not
/// reach the bottom of the screen (or `isTest` is set), the element's offset from its anchor
/// becomes `shift`; otherwise it keeps the offset it had.
class UIShift {
  public:
    UIShift(platform::UIElement& element, glm::vec2 shift);

    bool isTest = false;
    glm::vec2 shift;

    /// Applies the rule for the safe area of the last layout of `root`.
    void Apply(const platform::UIRoot& root);

  private:
    platform::UIElement& element_;
    glm::vec2 base_;
};

/// Adds a widget behaviour `W` on a new child `name` of `parent`, anchored at `anchor` (its
/// pivot too) with the given offset and size.
template <class W, class... Args>
W& AddWidget(platform::Node& parent, std::string name, glm::vec2 anchor, glm::vec2 position,
             glm::vec2 size, Args&&... args) {
    platform::Node& node = parent.AddChild(std::move(name));
    node.SetLayer(platform::Layer::UI);
    W& w = node.AddBehaviour<W>(std::forward<Args>(args)...);
    w.anchorMin = w.anchorMax = w.pivot = anchor;
    w.position = position;
    w.size = size;
    return w;
}

/// A label "Text" that fills `parent` (a plate or a button), in `fontSize`.
platform::UILabel& AddFillingText(platform::Node& parent, float fontSize);

/// A button labelled with `text`: the label is a child "Text" filling it.
UIButtonClick& AddTextButton(platform::Node& parent, std::string name, std::string_view text,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                             const platform::Clock* clock, std::function<void()> onPress);

/// Appends one "ui <path> <x> <y> <width> <height> <text>" line per active widget below
/// `uiRoot` (depth first, paths of child names, pixels from the bottom left of the last layout,
/// "-" for no text): what a script's `tree` prints of the screen's widgets.
void AppendUiTree(const platform::Node& uiRoot, std::vector<std::string>& out);

}  // namespace skyrace::presentation
