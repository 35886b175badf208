#pragma once
// The panel every setup menu and the rule editor is drawn in: a node filling its parent (so
// that its pop-up scales about the screen's centre), a shade over what lies below that keeps
// touches from it, a framed box with a title, and the panel's pop-up effect. Buttons and labels
// are added to the box with the localised text of a key.
#include <functional>
#include <string>
#include <string_view>

#include "frontend/front_end_context.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::frontend {

class MenuPanel {
  public:
    /// Builds panel `name` (hidden) under `parent` with a box of `size` layout units titled with
    /// the text of `titleKey`.
    MenuPanel(platform::Node& parent, std::string name, glm::vec2 size, std::string_view titleKey,
              FrontEndContext& ctx);
    /// Removes the panel's nodes (their clicks refer to the panel's owner).
    ~MenuPanel();
    MenuPanel(const MenuPanel&) = delete;
    MenuPanel& operator=(const MenuPanel&) = delete;

    [[nodiscard]] presentation::MenuEffect& effect() { return effect_; }
    [[nodiscard]] platform::Node& frame() const { return *frame_; }

    /// The box's width on a phone-shaped screen, whose layout is 720 units wide.
    static constexpr float kPhoneWidth = 700.0f;
    /// Fits the box to the screen's shape as the panel opens: its design size on a tablet-shaped
    /// screen (or without a device bridge), shrunk with its contents to kPhoneWidth units wide
    /// on a phone-shaped one when it is wider than that.
    void FitScreen();

    /// A button labelled with the text of `key`, in the normal look, anchored (and pivoted) at
    /// `anchor` of `parent` (the box when null).
    presentation::UIButtonClick& Button(std::string name, std::string_view key, glm::vec2 anchor,
                                        glm::vec2 position, glm::vec2 size,
                                        std::function<void()> onPress = {},
                                        platform::Node* parent = nullptr);
    /// A label with the text of `key`.
    platform::UILabel& Label(std::string name, std::string_view key, glm::vec2 anchor,
                             glm::vec2 position, glm::vec2 size, float fontSize,
                             platform::TextAlign align = platform::TextAlign::Left);

  private:
    FrontEndContext& ctx_;
    platform::Node& panel_;
    platform::WeakLife panelLife_;
    platform::Node* frame_ = nullptr;
    glm::vec2 size_;
    presentation::MenuEffect effect_;
};

}  // namespace skyrace::frontend
