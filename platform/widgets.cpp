#include "platform/widgets.hpp"

#include <algorithm>

#include "platform/input.hpp"

namespace skyrace::platform {

glm::vec4 UIButton::DrawColour() const {
    if (!interactable) return colour * disabledTint;
    return colour * (pressed_ ? pressedTint : normalTint);
}

void UISlider::SetValue(float v) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (v == value_) return;
    value_ = v;
    if (onValueChanged) onValueChanged(value_);
}

float UISlider::normalized() const {
    const float span = maxValue - minValue;
    return span != 0.0f ? std::clamp((value_ - minValue) / span, 0.0f, 1.0f) : 0.0f;
}

glm::vec2 UISlider::HandleCentre() const {
    const ScreenRect& r = rect();
    const float radius = r.size().y * 0.5f;
    return {r.min.x + radius + (r.size().x - 2.0f * radius) * normalized(), r.centre().y};
}

namespace {
UIElement* ElementOf(Node& node) {
    return node.GetBehaviour<UIElement>();
}
}  // namespace

// Writes the computed rectangles into the widgets (the one place allowed to).
class UILayout {
  public:
    static void LayoutNode(Node& node, const ScreenRect& parent, glm::vec2 scale,
                           const ScreenRect& safe);
    static void SetSafeArea(UIRoot& root, const ScreenRect& safe) { root.safeArea_ = safe; }
};

// A widget node's own transform animates it on top of its layout: its local position moves it
// (layout units) and its local scale scales it about its pivot, children included, so tweens
// and pop-up effects work on widgets as on any node. Both are zero and one when unused.
void UILayout::LayoutNode(Node& node, const ScreenRect& parent, glm::vec2 scale,
                          const ScreenRect& safe) {
    ScreenRect rect = parent;
    if (UIElement* e = ElementOf(node)) {
        if (dynamic_cast<UISafeArea*>(e) != nullptr) {
            rect = safe;
        } else if (dynamic_cast<UIRoot*>(e) == nullptr) {
            const glm::vec2 own = glm::abs(glm::vec2(node.localScale()));
            const glm::vec2 offset = e->position + glm::vec2(node.localPosition());
            const glm::vec2 span = parent.size();
            const glm::vec2 aMin = parent.min + span * e->anchorMin;
            const glm::vec2 aMax = parent.min + span * e->anchorMax;
            const glm::vec2 size = ((aMax - aMin) + e->size * scale) * own;
            const glm::vec2 anchor = glm::mix(aMin, aMax, e->pivot);
            rect.min = anchor + offset * scale - size * e->pivot;
            rect.max = rect.min + size;
            scale *= own;
        }
        e->rect_ = rect;
        e->scale_ = std::min(scale.x, scale.y);
    }
    for (std::size_t i = 0; i < node.childCount(); ++i)
        LayoutNode(node.child(i), rect, scale, safe);
}

namespace {

bool TakesTouches(UIElement& e) {
    if (auto* b = dynamic_cast<UIButton*>(&e)) return b->hitArea;
    if (auto* s = dynamic_cast<UISlider*>(&e)) return s->interactable;
    return false;
}

UIElement* HitNode(Node& node, glm::vec2 p) {
    if (!node.activeSelf()) return nullptr;
    // Later children draw on top, so they are asked first.
    for (std::size_t i = node.childCount(); i-- > 0;) {
        if (UIElement* hit = HitNode(node.child(i), p)) return hit;
    }
    UIElement* e = ElementOf(node);
    if (e != nullptr && TakesTouches(*e) && e->rect().Contains(p)) return e;
    return nullptr;
}

}  // namespace

void LayoutUI(Node& uiRoot, glm::ivec2 screen, const ScreenRect& safeArea) {
    auto* root = uiRoot.GetBehaviour<UIRoot>();
    const float width = static_cast<float>(std::max(screen.x, 1));
    const float scale =
        root != nullptr && root->referenceWidth > 0 ? width / root->referenceWidth : 1.0f;
    if (root != nullptr) UILayout::SetSafeArea(*root, safeArea);
    const ScreenRect full{{0.0f, 0.0f}, glm::vec2(screen)};
    UILayout::LayoutNode(uiRoot, full, glm::vec2(scale), safeArea);
}

UIElement* HitTest(Node& uiRoot, glm::vec2 point) {
    return HitNode(uiRoot, point);
}

namespace {
/// A finger that went down and up between two frames (a quick click, a scripted tap): it is
/// seen only once, already lifted, and must still press what it touched.
bool TappedThisFrame(const GestureInput& input, const Finger& f) {
    if (f.phase != FingerPhase::Ended) return false;
    for (const Tap& tap : input.taps()) {
        if (tap.finger == f.id) return true;
    }
    return false;
}

/// The mouse held by its right button alone turns the camera: it presses no widget, even one
/// drawn where the drag starts (the Stop control lies over the middle of the board).
bool TurnsTheCamera(const GestureInput& input, const Finger& f) {
    return f.id == kMouseFinger && input.mouseHeld(MouseButton::Right) &&
           !input.mouseHeld(MouseButton::Left);
}
}  // namespace

bool UIPointer::Update(Node& uiRoot, const GestureInput& input) {
    if (held_ != nullptr && heldLife_.expired()) held_ = nullptr;
    const Finger* finger = nullptr;
    for (const Finger& f : input.fingers()) {
        if (held_ == nullptr ? (f.phase == FingerPhase::Began && !TurnsTheCamera(input, f)) ||
                                   TappedThisFrame(input, f)
                             : f.id == finger_) {
            finger = &f;
            break;
        }
    }
    if (held_ == nullptr) {
        if (finger == nullptr) return false;
        UIElement* hit = HitTest(uiRoot, finger->position);
        if (hit == nullptr) return false;
        held_ = hit;
        heldLife_ = hit->node().life();
        finger_ = finger->id;
    }
    auto* button = dynamic_cast<UIButton*>(held_);
    auto* slider = dynamic_cast<UISlider*>(held_);
    const bool lifted = finger == nullptr || finger->phase == FingerPhase::Ended;
    const glm::vec2 p = finger != nullptr ? finger->position : glm::vec2(-1.0f);
    if (button != nullptr) {
        const bool over = button->rect().Contains(p);
        button->pressed_ = !lifted && over && button->interactable;
        if (lifted) {
            held_ = nullptr;
            // The click may destroy the button, so nothing of it is touched afterwards.
            if (over && button->interactable && button->hitArea && button->onClick) {
                auto click = button->onClick;
                click();
            }
            return true;
        }
    } else if (slider != nullptr) {
        if (slider->interactable && finger != nullptr) {
            const ScreenRect& r = slider->rect();
            const float radius = r.size().y * 0.5f;
            const float track = std::max(r.size().x - 2.0f * radius, 1.0f);
            const float t = std::clamp((p.x - r.min.x - radius) / track, 0.0f, 1.0f);
            slider->SetValue(slider->minValue + t * (slider->maxValue - slider->minValue));
        }
        if (lifted) held_ = nullptr;
    }
    return true;
}

}  // namespace skyrace::platform
