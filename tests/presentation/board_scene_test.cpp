// The match scene on the renderer that draws nothing: the presentation builds, lays out and
// "draws" a frame with no window and no GL context, and everything the scene names (shapes,
// materials, pictures) is something the board's art put into the renderer's tables.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.hpp"
#include "platform/null/null_renderer.hpp"
#include "platform/seeded_random.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"
#include "platform/widgets.hpp"
#include "presentation/board_art.hpp"
#include "presentation/board_scene.hpp"

namespace skyrace::presentation {
namespace {

constexpr glm::ivec2 kScreen{1280, 720};

/// The scene of one theme with its art installed in a null renderer, one frame laid out and drawn.
struct SceneOnNullRenderer {
    explicit SceneOnNullRenderer(int theme) : scene(scheduler, tweens, random, theme) {
        InstallBoardArt(renderer);
        InstallBackground(renderer, 0);
        scene.SetScreenSize(kScreen.x, kScreen.y);
        scene.BeforeDraw();
        platform::LayoutUI(scene.uiRoot, kScreen, {{0.0f, 0.0f}, glm::vec2(kScreen)});
        renderer.BeginFrame(kScreen.x, kScreen.y);
        renderer.DrawScene(scene.root, scene.camera, scene.environment, true);
        renderer.DrawUI(scene.uiRoot);
    }

    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::SeededRandom random{1};
    platform::NullRenderer renderer;
    BoardScene scene;
};

class SceneWithoutGl : public ::testing::TestWithParam<int> {};

TEST_P(SceneWithoutGl, NamesOnlyInstalledArt) {
    SceneOnNullRenderer s(GetParam());
    int shapes = 0;
    platform::VisitTree(s.scene.root, [&](platform::Node& node) {
        if (node.render.shape >= 0) {
            ++shapes;
            EXPECT_TRUE(s.renderer.HasShape(node.render.shape))
                << node.name() << " names shape " << node.render.shape;
        }
        if (node.render.material >= 0) {
            EXPECT_NE(s.renderer.FindMaterial(node.render.material), nullptr)
                << node.name() << " names material " << node.render.material;
        }
        if (auto* image = node.GetBehaviour<platform::UIImage>(); image && image->texture >= 0) {
            EXPECT_TRUE(s.renderer.HasTexture(image->texture))
                << node.name() << " names picture " << image->texture;
        }
    });
    // The board's cells and sixteen pieces at least.
    EXPECT_GT(shapes, 16);
    if (s.scene.environment.backgroundTexture >= 0) {
        EXPECT_TRUE(s.renderer.HasTexture(s.scene.environment.backgroundTexture));
    }
    EXPECT_EQ(s.renderer.frames(), 1);
    const platform::Image picture = s.renderer.ReadPixels();
    EXPECT_EQ(picture.width, kScreen.x);
    EXPECT_EQ(picture.height, kScreen.y);
}

TEST_P(SceneWithoutGl, LaysTheTitleOutOnScreen) {
    SceneOnNullRenderer s(GetParam());
    platform::Node* title = s.scene.uiRoot.Find("Title");
    ASSERT_NE(title, nullptr);
    auto* label = title->GetBehaviour<platform::UILabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text.empty());
    const platform::ScreenRect& r = label->rect();
    EXPECT_GT(r.size().x, 0.0f);
    EXPECT_GT(r.size().y, 0.0f);
    EXPECT_GE(r.min.x, 0.0f);
    EXPECT_GE(r.min.y, 0.0f);
    EXPECT_LE(r.max.x, static_cast<float>(kScreen.x));
    EXPECT_LE(r.max.y, static_cast<float>(kScreen.y));
}

INSTANTIATE_TEST_SUITE_P(Themes, SceneWithoutGl, ::testing::Range(0, 4),
                         [](const auto& info) { return "Theme" + std::to_string(info.param); });

}  // namespace
}  // namespace skyrace::presentation
