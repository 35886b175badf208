/*
 * Shows a plain backdrop in the theme's style and asks for the menu scene after a fixed delay. All
 * the work is done in the constructor, which builds the nodes from `root` and schedules the
 * request.
 */
#include "frontend/loading.hpp"

#include "presentation/art_ids.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::frontend {

Loading::Loading(platform::Scheduler& scheduler, const GameManager& manager,
                 presentation::SceneRequest request)
    : camera(root.AddChild("Camera").AddBehaviour<platform::Camera>()),
      uiRoot(root.AddChild("UI Root")),
      background(presentation::AddWidget<platform::UIImage>(uiRoot, "background", glm::vec2(0.5f),
                                                            glm::vec2(0.0f), glm::vec2(0.0f))) {
    uiRoot.SetLayer(platform::Layer::UI);
    uiRoot.AddBehaviour<platform::UIRoot>();
    // Anchors at 0 and 1 with a zero size stretch the picture over its whole parent.
    background.anchorMin = glm::vec2(0.0f);
    background.anchorMax = glm::vec2(1.0f);
    background.texture = presentation::art::kTextureBackground;
    background.node().SetActive(!manager.dark());
    environment.clearColour =
        manager.dark() ? glm::vec4(0.02f, 0.03f, 0.08f, 1.0f) : glm::vec4(0.55f, 0.72f, 0.9f, 1.0f);
    // The request is moved into the delayed action, which outlasts the constructor; an empty one
    // leaves this scene on show.
    scheduler.Delay(
        kSeconds,
        [request = std::move(request)] {
            if (request) request("MainMenu");
        },
        root);
}

}  // namespace skyrace::frontend
