/*
 * Keys are read before a frame runs but pictures can be taken only later, so Update turns them
 * into due flags; BeforeDraw serves the camera capture and AfterDraw, in the header, the
 * screenshot.
 */
#include "app/window/developer_tools.hpp"

#include <utility>

namespace skyrace::app {

namespace {

/// The readout's label below `uiRoot`, hidden until asked for.
platform::Node& MakeReadout(platform::Node& uiRoot) {
    uiRoot.SetLayer(platform::Layer::UI);
    uiRoot.AddBehaviour<platform::UIRoot>();
    platform::Node& node = uiRoot.AddChild("FPS");
    auto& label = node.AddBehaviour<platform::UILabel>();
    label.fontSize = 24.0f;
    label.anchorMin = label.anchorMax = {0.5f, 1.0f};
    label.pivot = {0.5f, 1.0f};
    label.position = {0.0f, -8.0f};
    label.size = {240.0f, 36.0f};
    node.SetActive(false);
    return node;
}

}  // namespace

// Relies on the declaration order of the members: uiRoot exists before MakeReadout adds to it, and
// readout_ before fps_ looks up its label.
DeveloperTools::DeveloperTools(tools::ToolContext context, tools::ViewRenderer view,
                               glm::ivec2 screen)
    : context_(std::move(context)),
      screen_(context_),
      camera_(context_, std::move(view)),
      readout_(MakeReadout(uiRoot)),
      fps_(*readout_.GetBehaviour<platform::UILabel>()) {
    screen_.Start(screen);
}

void DeveloperTools::Update(std::span<const platform::Key> keys, glm::ivec2 screen) {
    screenshotDue_ |= screen_.Update(keys, screen);
    captureDue_ |= camera_.Update(keys);
    // Each F flips the readout, so two in one frame cancel out; the fresh ShowFPS keeps nothing
    // measured before.
    for (platform::Key key : keys) {
        if (key != platform::Key::F) continue;
        readout_.SetActive(!readout_.activeSelf());
        fps_ = tools::ShowFPS(*readout_.GetBehaviour<platform::UILabel>());
    }
}

void DeveloperTools::BeforeDraw() {
    if (captureDue_) camera_.Capture();
    captureDue_ = false;
}

}  // namespace skyrace::app
