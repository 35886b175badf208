#pragma once
// The widget toolkit: widgets are behaviours on scene nodes below the node "UI Root", laid out
// like rectangles anchored in their parent's rectangle, drawn by the renderer in tree order and
// pressed through UIPointer. Units are layout units: the root scales them so that the screen is
// `referenceWidth` units wide, so the HUD looks the same on every screen width.
//
//   Node& ui = root.AddChild("UI Root");
//   auto& canvas = ui.AddBehaviour<UIRoot>();
//   Node& b = ui.AddChild("Home");
//   auto& button = b.AddBehaviour<UIButton>();
//   button.anchorMin = button.anchorMax = {1, 0};  // bottom-right corner
//   button.onClick = [] { ... };
#include <glm/glm.hpp>

#include <functional>
#include <string>

#include "platform/scene.hpp"

namespace skyrace::platform {

class GestureInput;
class UILayout;

/// A rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    [[nodiscard]] glm::vec2 size() const { return max - min; }
    [[nodiscard]] glm::vec2 centre() const { return (min + max) * 0.5f; }
    [[nodiscard]] bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
};

/// The rectangle of a widget: its anchors are fractions of the parent's rectangle; between
/// them it stretches, and `size` is added to the anchored span (so with equal anchors it is the
/// size itself); `position` moves its pivot from the anchor point, in layout units. The node's
/// local position adds to `position` and its local scale scales the rectangle about the pivot,
/// children included (tweens and pop-up effects animate widgets through them).
class UIElement : public Behaviour {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};

    /// Where the last layout put it, in screen pixels.
    [[nodiscard]] const ScreenRect& rect() const { return rect_; }
    /// Pixels per layout unit of the last layout.
    [[nodiscard]] float scale() const { return scale_; }

  private:
    friend class UILayout;
    ScreenRect rect_;
    float scale_ = 1.0f;
};

/// The layout root. Its rectangle is the whole screen.
class UIRoot : public UIElement {
  public:
    float referenceWidth = 1280.0f;
    /// The screen part free of notches and system bars, pixels; set by the layout.
    [[nodiscard]] const ScreenRect& safeArea() const { return safeArea_; }

  private:
    friend class UILayout;
    ScreenRect safeArea_;
};

/// Its rectangle is the screen's safe area, whatever its anchors say; children lay out in it.
class UISafeArea : public UIElement {};

/// A picture (or a plain colour when it has none) filling the rectangle.
class UIImage : public UIElement {
  public:
    int texture = -1;
    glm::vec4 colour{1.0f};
    /// The colour it is drawn with now (buttons add their state tint).
    [[nodiscard]] virtual glm::vec4 DrawColour() const { return colour; }
};

/// A plain backdrop for a group of widgets.
class UIPanel : public UIImage {};

enum class TextAlign : std::uint8_t { Left, Centre, Right };

/// UTF-8 text inside the rectangle, vertically centred.
class UILabel : public UIElement {
  public:
    std::string text;
    float fontSize = 32.0f;  // layout units
    glm::vec4 colour{1.0f};
    TextAlign align = TextAlign::Centre;
};

/// A picture button. It shows its state only by tint: the normal tint, the press tint while a
/// finger holds it, the dimmed tint when it cannot be clicked. Its hit area can be switched off
/// (it then neither reacts nor blocks touches below it).
class UIButton : public UIImage {
  public:
    glm::vec4 normalTint{1.0f};
    glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledTint{0.55f, 0.55f, 0.55f, 0.75f};
    bool interactable = true;
    bool hitArea = true;
    std::function<void()> onClick;

    [[nodiscard]] bool pressed() const { return pressed_; }
    [[nodiscard]] glm::vec4 DrawColour() const override;

  private:
    friend class UIPointer;
    bool pressed_ = false;
};

/// A horizontal slider: a track, the filled part up to the value and a round handle.
class UISlider : public UIElement {
  public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    glm::vec4 trackColour{0.25f, 0.25f, 0.3f, 0.9f};
    glm::vec4 fillColour{1.0f, 0.75f, 0.2f, 1.0f};
    glm::vec4 handleColour{1.0f};
    bool interactable = true;
    std::function<void(float)> onValueChanged;

    [[nodiscard]] float value() const { return value_; }
    /// Sets the value, clamped to the range; reports a change through onValueChanged.
    void SetValue(float v);
    /// Value as 0..1 of the range.
    [[nodiscard]] float normalized() const;
    /// The handle's centre in screen pixels after the last layout.
    [[nodiscard]] glm::vec2 HandleCentre() const;

  private:
    float value_ = 0.0f;
};

/// Lays out every widget below `uiRoot` for a screen of `screen` pixels with the given safe
/// area. The root needs a UIRoot; nodes without a UIElement pass their parent's rectangle on.
void LayoutUI(Node& uiRoot, glm::ivec2 screen, const ScreenRect& safeArea);

/// The topmost widget under a screen point that takes touches (a button with its hit area on,
/// or an interactable slider), or null.
[[nodiscard]] UIElement* HitTest(Node& uiRoot, glm::vec2 point);

/// Routes the first finger to the widgets: a press on a button tints it, lifting the finger
/// over the same button clicks it; a press on a slider drags its value.
class UIPointer {
  public:
    /// Reads this frame's fingers; returns true when the widgets took the finger (the board
    /// must then ignore it).
    bool Update(Node& uiRoot, const GestureInput& input);
    [[nodiscard]] bool holding() const { return held_ != nullptr; }

  private:
    UIElement* held_ = nullptr;
    WeakLife heldLife_;
    std::int64_t finger_ = 0;
};

}  // namespace skyrace::platform
