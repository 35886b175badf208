#pragma once
// The board of a match scene: the board with its pieces, the camera rig at the home view of the
// match camera, the theme's lights and background, and the "UI Root" with a title label. Built
// in two steps: the scene itself (so the presentation's parts can be made with its nodes), then
// the match with the parts as its ports (CreateMatch). The still board, a match that never
// starts with its pieces placed as kSamplePlacements (most in their airports, some on track, home
// column and take-off cells, a stack of two and one of three), is what `--screenshot` shows and
// the render tests look at.
#include <memory>
#include <vector>

#include "core/game_rule.hpp"
#include "core/match.hpp"
#include "core/roll_dice.hpp"
#include "platform/camera.hpp"
#include "platform/light.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"
#include "platform/widgets.hpp"
#include "presentation/scene_lights.hpp"
#include "presentation/view_camera.hpp"

namespace skyrace::presentation {

/// The home view of the match camera: the pivot at the board's centre, the camera on an orbit
/// of radius kHomeDistance at kHomeHeight above the pivot (about 55 degrees down), turned so
/// that Red's corner is nearest; the zoom is fitted so that the whole board shows on every
/// screen (FitFieldOfView). kHFieldOfView is the horizontal view of a fixed-ratio camera.
inline constexpr float kHomeDistance = 74.0f;
inline constexpr float kHomeHeight = 60.5f;
inline constexpr float kHomeAngle = 180.0f;
inline constexpr float kHFieldOfView = 21.55827f;

/// Vertical field of view that shows `hFieldOfView` degrees across a screen of `aspect`.
[[nodiscard]] float VerticalFieldOfView(float hFieldOfView, float aspect);

/// Where the sample pieces stand: (colour, piece number, cell).
struct Placement {
    int colour;
    int piece;
    int cell;
};
inline constexpr Placement kSamplePlacements[] = {
    {0, 0, 33}, {0, 1, 33},              // Red: a stack of two on the track
    {0, 2, 54},                          // Red: one on its home column
    {1, 0, 12}, {1, 1, 12}, {1, 2, 12},  // Green: a stack of three on a corner
    {2, 0, 78},                          // Blue: one on its take-off cell
    {2, 1, 40},                          // Blue: one on the track
    {3, 0, 79},                          // Yellow: one on its take-off cell
    {3, 1, 71},                          // Yellow: one on its home column
};

class BoardScene {
  public:
    /// The still board in `theme` (0..3); `random` feeds its dice source.
    BoardScene(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Random& random,
               int theme);
    /// The scene without a match yet, in `theme` (0..3); CreateMatch follows.
    explicit BoardScene(int theme);
    ~BoardScene();

    /// Builds the match on this board with `config`, `ports` and `dice` (which must outlive it)
    /// and lights it for the theme. With `samplePlacements` its players are made at once and
    /// the sample pieces placed (a still board: it is never started). With a `hub` the match is
    /// one device of a network match.
    void CreateMatch(platform::Scheduler& scheduler, platform::Tweens& tweens,
                     const core::GameRule& config, core::Ports ports, core::RollDice& dice,
                     bool samplePlacements, core::NetworkHub* hub = nullptr);

    /// Screen size in pixels: sets the cameras' aspect and the home zoom that frames the board.
    void SetScreenSize(int width, int height);
    /// Switches the theme: colour scheme, lights and background.
    void SetTheme(int theme);
    /// Per-frame upkeep before drawing: the pieces' number labels follow the camera and the
    /// pieces show their colour-blind marks or not.
    void BeforeDraw();

    /// The pieces carry their colours' marks (colour_marks.hpp; ColourMarksOn reads the stored
    /// choice).
    bool colourMarks = true;

    platform::Node root{"Scene"};
    platform::Environment environment;
    platform::Node& pivot;
    platform::Camera& camera;
    platform::Node& uiRoot;
    core::GameRule rule;                   // the still board's configuration
    std::unique_ptr<core::RollDice> dice;  // the still board's dice
    std::unique_ptr<core::Match> match;
    std::unique_ptr<SceneLights> lights;

    [[nodiscard]] int theme() const { return theme_; }
    /// The colour scheme of the theme (board, pieces and HUD materials).
    [[nodiscard]] int scheme() const;
    /// A placed piece's node (colour, piece number), for tests and tools.
    [[nodiscard]] platform::Node& Piece(int colour, int number) const;

    /// The camera's home view.
    [[nodiscard]] static OrbitPose HomePose();

  private:
    platform::Node& plate_;
    std::vector<glm::vec3> outline_;
    int theme_ = 0;
};

}  // namespace skyrace::presentation
