/*
 * Runs the panel animation, the button and toggle behaviour, the bar shift and the widget listing.
 * MenuEffect moves through its states by delayed and tweened callbacks, each carrying the
 * generation it was started with. UIToggle builds on UIButtonClick by occupying its `target`, and
 * AddTextButton combines AddWidget with AddFillingText.
 */
#include "presentation/ui_components.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skyrace::presentation {

MenuEffect::MenuEffect(platform::Node& panel, platform::Scheduler& scheduler,
                       platform::Tweens& tweens, EventSink sink)
    : panel_(panel),
      scheduler_(scheduler),
      tweens_(tweens),
      sink_(std::move(sink)),
      upLine_("panel " + panel.name() + " up"),
      downLine_("panel " + panel.name() + " down") {
    panel_.SetActive(false);
    panel_.SetLocalScale(glm::vec3(0.0f));
}

void MenuEffect::Popup() {
    // A panel that is already rising or up is left alone, so repeated calls neither restart it nor
    // report twice. One that is going down starts again from scale 0.
    if (showing()) return;
    tweens_.CancelAll(panel_);
    panel_.SetActive(true);
    panel_.SetLocalScale(glm::vec3(0.0f));
    state_ = State::Rising;
    // CancelAll deals with tweens, but the delayed start is a scheduler job. If Popup makes
    // generation 1 and GoDown follows within 0.1 s with 2, StartPopup(1) sees the mismatch and
    // returns.
    const unsigned generation = ++generation_;
    scheduler_.Delay(
        kDelay, [this, generation] { StartPopup(generation); }, panel_);
}

void MenuEffect::StartPopup(unsigned generation) {
    if (generation != generation_) return;
    tweens_.ScaleTo(panel_, glm::vec3(1.0f), kSeconds, platform::Ease::Linear, [this, generation] {
        if (generation != generation_) return;
        state_ = State::Up;
        Report(sink_, upLine_);
    });
}

void MenuEffect::GoDown() {
    if (!showing()) return;
    tweens_.CancelAll(panel_);
    state_ = State::Falling;
    const unsigned generation = ++generation_;
    // Shrinks from the current scale, so a half-risen panel does not jump. It stays active until
    // the tween ends, otherwise it would vanish at once.
    tweens_.ScaleTo(panel_, glm::vec3(0.0f), kSeconds, platform::Ease::Linear, [this, generation] {
        if (generation != generation_) return;
        panel_.SetActive(false);
        state_ = State::Hidden;
        Report(sink_, downLine_);
    });
}

void MenuEffect::ShowAtOnce() {
    tweens_.CancelAll(panel_);
    // Makes any pending delayed start or tween callback stale, so it cannot change the state set
    // here.
    ++generation_;
    panel_.SetActive(true);
    panel_.SetLocalScale(glm::vec3(1.0f));
    state_ = State::Up;
    Report(sink_, upLine_);
}

void MenuEffect::HideAtOnce() {
    tweens_.CancelAll(panel_);
    ++generation_;
    panel_.SetActive(false);
    panel_.SetLocalScale(glm::vec3(0.0f));
    state_ = State::Hidden;
}

UIButtonClick::UIButtonClick(const platform::Clock* clock) : clock_(clock) {
    // The base widget's click hook leads to OnClick, so callers set `target` or `targetWithId`;
    // replacing `onClick` would bypass both.
    onClick = [this] { OnClick(); };
}

void UIButtonClick::OnClick() {
    if (useButtonID) {
        if (targetWithId) targetWithId(buttonID);
    } else if (target) {
        target();
    }
}

glm::vec4 UIButtonClick::DrawColour() const {
    if (!usePressColor || !interactable) return UIButton::DrawColour();
    const platform::Micros now = clock_ != nullptr ? clock_->now() : 0;
    // Gives the tint at time t from the start of the current fade. Times are in microseconds:
    // 50000 into a `duration` of 0.1 is halfway. Without a clock or a positive duration the tint
    // jumps straight to its end value.
    const auto fadeAt = [&](platform::Micros t) {
        const glm::vec4 to = fadePressed_ ? pressColor : initialColor;
        if (clock_ == nullptr || duration <= 0.0f) return to;
        const float k = std::clamp(
            static_cast<float>(static_cast<double>(t - fadeStart_) / 1e6 / duration), 0.0f, 1.0f);
        return glm::mix(fadeFrom_, to, k);
    };
    if (pressed() != fadePressed_) {
        // The finger came or went since the last draw: fade on from where the tint is now.
        fadeFrom_ = fadeAt(now);
        // Changed only after fadeFrom_ is computed, since fadeAt reads both this flag and
        // fadeStart_. Letting go 30 ms into a 0.1 s fade starts the way back from 30% of the press
        // colour.
        fadePressed_ = pressed();
        fadeStart_ = now;
    }
    return fadeAt(now);
}

UIToggle::UIToggle(const platform::Clock* clock) : UIButtonClick(clock) {
    color(offLook);
    // The flip lives in `target`, so assigning another `target` or setting `useButtonID` stops
    // clicks from toggling; listen through `onValueChanged` instead.
    target = [this] { SetIsOn(!isOn_); };
}

void UIToggle::SetIsOn(bool on) {
    // Set before the equality test, so calling this with the current value refreshes the tint
    // after a look was changed, without notifying anyone.
    color(on ? onLook : offLook);
    if (on == isOn_) return;
    isOn_ = on;
    if (onValueChanged) onValueChanged(on);
}

UIShift::UIShift(platform::UIElement& element, glm::vec2 offset)
    : shift(offset), element_(element), base_(element.position) {}

void UIShift::Apply(const platform::UIRoot& root) {
    const bool reserved = root.safeArea().min.y != 0.0f;
    // Assigned from the two stored offsets, not added to, so it can run after every layout. The
    // base offset is read at construction, so the element must have its position by then.
    element_.position = reserved || isTest ? shift : base_;
}

platform::UILabel& AddFillingText(platform::Node& parent, float fontSize) {
    auto& text = AddWidget<platform::UILabel>(parent, "Text", glm::vec2(0.5f), glm::vec2(0.0f),
                                              glm::vec2(0.0f));
    // Replaces the single-point anchor from AddWidget with the parent's two opposite corners,
    // which makes the label stretch with it.
    text.anchorMin = glm::vec2(0.0f);
    text.anchorMax = glm::vec2(1.0f);
    text.fontSize = fontSize;
    return text;
}

UIButtonClick& AddTextButton(platform::Node& parent, std::string name, std::string_view text,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                             const platform::Clock* clock, std::function<void()> onPress) {
    auto& button = AddWidget<UIButtonClick>(parent, std::move(name), anchor, position, size, clock);
    button.color(kNormalLook);
    button.target = std::move(onPress);
    // A button 40 high gets size 22; from a height of about 58 the cap of 32 applies.
    auto& label = AddFillingText(button.node(), std::min(32.0f, size.y * 0.55f));
    label.text = text;
    return button;
}

void AppendUiTree(const platform::Node& uiRoot, std::vector<std::string>& out) {
    // A std::function because the lambda has to call itself, which it does through the captured
    // reference.
    std::function<void(const platform::Node&, const std::string&)> visit =
        [&](const platform::Node& node, const std::string& path) {
            for (std::size_t i = 0; i < node.childCount(); ++i) {
                const platform::Node& child = node.child(i);
                // Skipping an inactive child drops its whole subtree as well.
                if (!child.activeSelf()) continue;
                const std::string p = path.empty() ? child.name() : path + "/" + child.name();
                if (const auto* e = child.GetBehaviour<platform::UIElement>()) {
                    const auto* label = child.GetBehaviour<platform::UILabel>();
                    const std::string text =
                        label != nullptr && !label->text.empty() ? label->text : std::string("-");
                    char numbers[96];
                    const platform::ScreenRect& r = e->rect();
                    std::snprintf(numbers, sizeof numbers, " %ld %ld %ld %ld ",
                                  std::lround(r.min.x), std::lround(r.min.y),
                                  std::lround(r.size().x), std::lround(r.size().y));
                    out.push_back("ui " + p + numbers + text);
                }
                // Outside the test above, so a plain node gets no line of its own but still adds
                // its name to the paths below it.
                visit(child, p);
            }
        };
    // The root's ancestors are checked here once, so the walk only needs each child's own flag.
    // The root's name is not part of the paths.
    if (uiRoot.ActiveInHierarchy()) visit(uiRoot, "");
}

}  // namespace skyrace::presentation
