#pragma once
// The camera rig of the match: the camera orbits a pivot on the board at a fixed radius. The
// player pans, lifts, zooms and turns it with gestures, the mouse wheel and right-drag; the home
// button glides it back to the home view; when the match starts it glides from a turned, low and
// narrowed opening view into the home view and then opens the board to touches. The home view's
// zoom is fitted to the board: every cell and airport shows on screens of every shape.
#include <glm/glm.hpp>

#include <span>
#include <vector>

#include "core/board.hpp"
#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/scene.hpp"
#include "platform/task.hpp"
#include "platform/widgets.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::core {
class Match;
}

namespace skyrace::presentation {

class SceneLights;

/// Where an orbiting camera stands: the pivot's position and yaw, and the camera on the orbit
/// of radius `distance` at `height` above the pivot, looking at it.
struct OrbitPose {
    glm::vec3 pivot{0.0f};
    float yaw = 0.0f;
    float distance = 1.0f;
    float height = 0.0f;

    /// The camera's local position under the pivot.
    [[nodiscard]] glm::vec3 CameraOffset() const;
    /// World to the camera's own space (x right, y up, z ahead).
    [[nodiscard]] glm::mat4 WorldToCamera() const;
};

/// The points the home view must show: the corners of every board element's box (cells,
/// airports and fly-path graphics, with room for a piece standing on top) and of the plate.
[[nodiscard]] std::vector<glm::vec3> BoardOutline(const core::BoardInfo& board);

/// The narrowest vertical field of view (degrees) at which a camera at `pose` on a screen of
/// `aspect` shows every point with a small margin on all four sides.
[[nodiscard]] float FitFieldOfView(const OrbitPose& pose, float aspect,
                                   std::span<const glm::vec3> points);

/// The rig on the scene's "Camera Pivot" and its child "Main Camera". Built before the match,
/// it takes the scene's placement of pivot and camera as the home view. `Attach` puts the
/// camera into the opening pose and starts the opening move; `Update` runs the gestures once
/// per frame. Everything it animates runs on the match's scheduler.
class ViewCamera {
  public:
    static constexpr float kMinZoom = 10.0f;
    static constexpr float kMovingRange = 6.8f;
    /// The app's frame rate unless it asks for another.
    static constexpr float kTargetFrameRate = 30.0f;

    /// `lights` (may be null) gets the camera light's dimming; `events` hears "camera home".
    ViewCamera(platform::Node& pivot, platform::Camera& camera, platform::Scheduler& scheduler,
               SceneLights* lights = nullptr, EventSink events = {});
    ~ViewCamera();
    ViewCamera(const ViewCamera&) = delete;
    ViewCamera& operator=(const ViewCamera&) = delete;

    /// Takes the match's board for the home framing and its touch switch, disables board
    /// touch, sets the opening pose and starts the opening move.
    void Attach(core::Match& match);
    /// The opening: after 2 s the home move starts; 1 s later board touch opens.
    void InitialMove();
    /// The home button: glides back to the home view (refused while a home move runs or board
    /// touch is off). Reports "camera home" when the view is reached.
    void GoToHomeViewPoint();
    void GoHome() { GoToHomeViewPoint(); }

    /// Once per frame, before the frame loop's step, with input the widgets did not take:
    /// two-finger and one-finger gestures, right-drag and the wheel steer the camera; a changed
    /// screen shape refits the home zoom.
    void Update(const platform::GestureInput& input);
    /// Screen size in pixels: sets the camera's and refits the home zoom.
    void SetScreenSize(int width, int height);
    /// The top of the bottom button bar, pixels from the bottom: fingers below it (strictly)
    /// are not camera gestures, and the home view frames the board above it (taps below it
    /// never reach the board, so no piece may stand there).
    void TouchBottomRange(float range) {
        bottomRange = range;
        Refit();
    }

    // Gesture operations (screen-pixel deltas, a pinch ratio or degrees).
    void Moving(glm::vec2 delta);
    void ChangeHeight(float delta);
    void ChangeZoom(float delta);
    void ChangeAngle(float delta);
    void DimLight();

    // Clamped setters.
    void ConfigCameraHeight(float h);
    void ConfigCameraZoom(float z);
    void ConfigCameraAngle(float a);

    /// The camera's height over the pivot (taps are ignored at or below 0).
    [[nodiscard]] float height() const;
    /// The pivot's yaw in degrees, in (-180, 180].
    [[nodiscard]] float yaw() const;
    [[nodiscard]] float zoom() const { return camera_.fieldOfView; }
    [[nodiscard]] const OrbitPose& homePose() const { return home_; }
    [[nodiscard]] platform::Camera& camera() const { return camera_; }
    [[nodiscard]] bool touchEnabled() const { return touchEnable_ != nullptr && *touchEnable_; }

    float homeZoom = 30.0f;
    float maxZoom = 30.0f;
    float minZoom = kMinZoom;
    float movingRange = kMovingRange;
    float distance = 1.0f;
    float homeheight = 0.0f;
    float homeSpeed = 2.0f;
    /// The app's target frame rate: a home move runs homeSpeed times this many steps, one a
    /// frame, so it lasts homeSpeed seconds at that rate. Read as each home move starts.
    float targetFrameRate = kTargetFrameRate;
    bool isGoingToHome = false;
    bool isChangeZoom = false;
    float bottomRange = 0.0f;

  private:
    [[nodiscard]] platform::Task HomeMove();
    [[nodiscard]] platform::Task Opening();
    /// Recomputes the home zoom and the lens shift for the camera's aspect and the bottom bar;
    /// a view at the old home zoom follows.
    void Refit();

    platform::Node& pivot_;
    platform::Camera& camera_;
    platform::Scheduler& scheduler_;
    SceneLights* lights_;
    EventSink events_;
    OrbitPose home_;
    std::vector<glm::vec3> outline_;
    bool* touchEnable_ = nullptr;
    float fittedAspect_ = 0.0f;
    float fittedBand_ = 0.0f;
    platform::TaskHandle opening_;
    platform::TaskHandle homeMove_;
};

/// The home button of the bottom right corner, "HomeViewButton" under `uiRoot`: a click glides
/// the camera home.
platform::UIButton& AddHomeViewButton(platform::Node& uiRoot, ViewCamera& view);

}  // namespace skyrace::presentation
