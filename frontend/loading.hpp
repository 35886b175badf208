#pragma once
// The loading scene: the backdrop (the light themes' background picture; the dark themes show
// their night colour) for 0.6 s, then the menu scene "MainMenu".
#include "frontend/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/light.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "platform/widgets.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::frontend {

class Loading {
  public:
    static constexpr double kSeconds = 0.6;

    Loading(platform::Scheduler& scheduler, const GameManager& manager,
            presentation::SceneRequest request);

    platform::Node root{"Loading"};
    platform::Camera& camera;
    platform::Environment environment;
    platform::Node& uiRoot;
    /// Visible in the light themes.
    platform::UIImage& background;
};

}  // namespace skyrace::frontend
