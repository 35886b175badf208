/*
 * Builds a menu panel as a small widget tree: a node stretched over its parent, holding a
 * full-size shade and then a framed box that receives the title, labels and, by default, buttons.
 * The constructor sets up the tree and its effect, and FitScreen later rescales only the box, so
 * the shade keeps covering the parent. The destructor takes the whole tree down with the panel
 * node.
 */
#include "frontend/menu_panel.hpp"

#include <algorithm>

namespace skyrace::frontend {

namespace {

constexpr glm::vec4 kFrameColour{0.09f, 0.11f, 0.18f, 0.94f};
constexpr glm::vec4 kShadeColour{0.0f, 0.0f, 0.0f, 0.45f};

platform::Node& FillingNode(platform::Node& parent, std::string name) {
    auto& panel = presentation::AddWidget<platform::UIElement>(
        parent, std::move(name), glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(0.0f));
    panel.anchorMin = glm::vec2(0.0f);
    panel.anchorMax = glm::vec2(1.0f);
    return panel.node();
}

}  // namespace

// The name is copied into FillingNode rather than moved, because the body still needs it for the
// shade's name.
MenuPanel::MenuPanel(platform::Node& parent, std::string name, glm::vec2 size,
                     std::string_view titleKey, FrontEndContext& ctx)
    : ctx_(ctx),
      panel_(FillingNode(parent, name)),
      panelLife_(panel_.life()),
      size_(size),
      effect_(panel_, ctx.scheduler, ctx.tweens, ctx.events) {
    auto& shade = presentation::AddWidget<presentation::UIButtonClick>(
        panel_, name + "Shade", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(0.0f));
    shade.anchorMin = glm::vec2(0.0f);
    shade.anchorMax = glm::vec2(1.0f);
    shade.color(kShadeColour);
    // A white tint leaves the shade's colour unchanged while it is pressed.
    shade.pressedTint = glm::vec4(1.0f);
    auto& box = presentation::AddWidget<platform::UIPanel>(panel_, "Frame", glm::vec2(0.5f),
                                                           glm::vec2(0.0f), size);
    box.colour = kFrameColour;
    frame_ = &box.node();
    // Label adds to frame_, so this must follow its assignment.
    Label("Title", titleKey, {0.5f, 1.0f}, {0.0f, -16.0f}, {size.x - 40.0f, 56.0f}, 40.0f,
          platform::TextAlign::Centre);
}

void MenuPanel::FitScreen() {
    const bool tablet = ctx_.tabletLayout == nullptr || *ctx_.tabletLayout;
    // A box 1000 units wide gets 700 / 1000 = 0.7; one 600 wide stays at 1, since min stops
    // enlargement.
    const float scale = tablet ? 1.0f : std::min(1.0f, kPhoneWidth / size_.x);
    frame_->SetLocalScale(glm::vec3(scale, scale, 1.0f));
}

MenuPanel::~MenuPanel() {
    // The life check must come first: once the node is gone, panel_ dangles and even asking for
    // its parent is invalid.
    if (!panelLife_.expired() && panel_.parent() != nullptr) panel_.parent()->DestroyChild(panel_);
}

presentation::UIButtonClick& MenuPanel::Button(std::string name, std::string_view key,
                                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                                               std::function<void()> onPress,
                                               platform::Node* parent) {
    auto& button = presentation::AddTextButton(
        parent != nullptr ? *parent : *frame_, std::move(name), ctx_.localisation.Text(key), anchor,
        position, size, &ctx_.scheduler.clock(), std::move(onPress));
    // Caps the font size: 40 becomes 26, while 20 stays.
    if (auto* label = button.node().Find("Text")->GetBehaviour<platform::UILabel>())
        label->fontSize = std::min(label->fontSize, 26.0f);
    return button;
}

platform::UILabel& MenuPanel::Label(std::string name, std::string_view key, glm::vec2 anchor,
                                    glm::vec2 position, glm::vec2 size, float fontSize,
                                    platform::TextAlign align) {
    auto& label = presentation::AddWidget<platform::UILabel>(*frame_, std::move(name), anchor,
                                                             position, size);
    // The text is looked up once, here.
    label.text = ctx_.localisation.Text(key);
    label.fontSize = fontSize;
    label.align = align;
    return label;
}

}  // namespace skyrace::frontend
