#pragma once
// What a scene under test runs on: a virtual clock, the scheduler and tweens it steps, a root
// node with "UI Root" below it, and the frame loop over them. Fixtures derive from it.
#include <string>
#include <utility>

#include "platform/clock.hpp"
#include "platform/frame_loop.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"

namespace skyrace::test_support {

struct FrameRig {
    /// The root node is named `rootName` (the scene's name where the code looks at it).
    explicit FrameRig(std::string rootName) : root(std::move(rootName)) {}

    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::Node root;
    platform::FrameLoop loop{clock, scheduler, tweens, root};
    platform::Node& uiRoot = root.AddChild("UI Root");
};

}  // namespace skyrace::test_support
