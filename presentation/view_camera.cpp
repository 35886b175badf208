#include "presentation/view_camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/match.hpp"
#include "presentation/board_art.hpp"
#include "presentation/scene_lights.hpp"

namespace skyrace::presentation {

namespace {

/// Share of the screen's half width or height left free around the board in the home view.
constexpr float kHomeMargin = 0.05f;
/// Room above a tile's top for a piece standing on it.
constexpr float kPieceRoom = 0.6f;

/// The opening pose, before the first home move.
constexpr glm::vec3 kOpeningPivot{2.0f, 0.0f, 2.0f};
constexpr float kOpeningHeight = 30.0f;
constexpr float kOpeningYaw = -135.0f;
constexpr float kOpeningNarrowing = 10.0f;
constexpr double kOpeningWait = 2.0;
constexpr double kTouchOpensAfter = 1.0;

/// Gesture thresholds: drags of fewer pixels are ignored; a pinch ratio above this is capped.
constexpr float kMinDrag = 5.0f;
constexpr float kPinchCap = 2.0f;
constexpr float kZoomPerPinch = 5.0f;
/// Right-drag: pixels of horizontal movement per degree of turn.
constexpr float kPixelsPerDegree = 10.0f;

/// A yaw in degrees brought into (-180, 180].
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

/// The local-space boxes of the seven board element meshes, made once.
const std::array<std::array<glm::vec3, 2>, 8>& ElementBoxes() {
    static const auto boxes = [] {
        std::array<std::array<glm::vec3, 2>, 8> b{};
        for (int type = core::kAirport; type <= core::kFlyPath; ++type) {
            const platform::MeshData mesh = MakeElementMesh(type);
            b[static_cast<std::size_t>(type)] = {mesh.Min(),
                                                 mesh.Max() + glm::vec3(0, kPieceRoom, 0)};
        }
        return b;
    }();
    return boxes;
}

void AddBoxCorners(std::vector<glm::vec3>& out, const glm::mat4& world, glm::vec3 lo,
                   glm::vec3 hi) {
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 p((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        out.push_back(glm::vec3(world * glm::vec4(p, 1.0f)));
    }
}

}  // namespace

glm::vec3 OrbitPose::CameraOffset() const {
    return {0.0f, height, -std::sqrt(std::max(distance * distance - height * height, 0.0f))};
}

glm::mat4 OrbitPose::WorldToCamera() const {
    const glm::vec3 eye = pivot + glm::vec3(platform::Yaw(yaw) * glm::vec4(CameraOffset(), 0.0f));
    const glm::quat look = platform::LookRotation(pivot - eye);
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(look);
    return glm::inverse(pose);
}

std::vector<glm::vec3> BoardOutline(const core::BoardInfo& board) {
    std::vector<glm::vec3> out;
    const platform::MeshData plate = MakeBoardBaseMesh();
    AddBoxCorners(out, glm::mat4(1.0f), plate.Min(), plate.Max());
    if (board.node == nullptr) return out;
    platform::VisitTree(*board.node, [&](platform::Node& node) {
        const int shape = node.render.shape;
        if (shape < core::kAirport || shape > core::kFlyPath) return;
        const auto& box = ElementBoxes()[static_cast<std::size_t>(shape)];
        AddBoxCorners(out, node.WorldMatrix(), box[0], box[1]);
    });
    return out;
}

float FitFieldOfView(const OrbitPose& pose, float aspect, std::span<const glm::vec3> points) {
    const glm::mat4 view = pose.WorldToCamera();
    aspect = std::max(aspect, 1e-3f);
    // The tangent of the half angle each point needs, up-down and (scaled by the aspect)
    // left-right; the camera looks at the pivot, so the view is symmetric about its centre.
    float need = 1e-3f;
    for (const glm::vec3& p : points) {
        const glm::vec3 c(view * glm::vec4(p, 1.0f));
        if (c.z <= 1e-3f) continue;
        need = std::max({need, std::abs(c.y) / c.z, std::abs(c.x) / c.z / aspect});
    }
    return glm::degrees(2.0f * std::atan(need / (1.0f - kHomeMargin)));
}

ViewCamera::ViewCamera(platform::Node& pivot, platform::Camera& camera,
                       platform::Scheduler& scheduler, SceneLights* lights, EventSink events)
    : pivot_(pivot),
      camera_(camera),
      scheduler_(scheduler),
      lights_(lights),
      events_(std::move(events)) {
    // The scene's placement is the home view.
    const glm::vec3 offset = camera_.node().localPosition();
    distance = glm::length(offset);
    home_ = {pivot_.localPosition(), yaw(), distance, 0.0f};
    ConfigCameraHeight(offset.y);
    homeheight = height();
    home_.height = homeheight;
    outline_ = BoardOutline(core::BoardInfo{});
    Refit();
    camera_.fieldOfView = homeZoom;
}

ViewCamera::~ViewCamera() = default;

void ViewCamera::Attach(core::Match& match) {
    touchEnable_ = &match.centre.isTouchEnable;
    *touchEnable_ = false;
    outline_ = BoardOutline(match.board.board);
    fittedAspect_ = 0.0f;
    Refit();
    camera_.fieldOfView = homeZoom;
    // The opening pose: turned, low and narrowed.
    pivot_.SetWorldPosition(kOpeningPivot);
    ConfigCameraHeight(kOpeningHeight);
    ConfigCameraAngle(kOpeningYaw);
    ConfigCameraZoom(maxZoom - kOpeningNarrowing);
    InitialMove();
}

void ViewCamera::InitialMove() {
    DimLight();
    opening_ = scheduler_.StartOwned(Opening(), pivot_);
}

platform::Task ViewCamera::Opening() {
    co_await platform::WaitSeconds(kOpeningWait);
    homeMove_ = scheduler_.StartOwned(HomeMove(), pivot_);
    co_await platform::WaitSeconds(kTouchOpensAfter);
    homeSpeed = 1.0f;
    if (touchEnable_ != nullptr) *touchEnable_ = true;
}

void ViewCamera::GoToHomeViewPoint() {
    if (isGoingToHome || !touchEnabled()) return;
    homeMove_ = scheduler_.StartOwned(HomeMove(), pivot_);
}

platform::Task ViewCamera::HomeMove() {
    isGoingToHome = true;
    const float n = homeSpeed * targetFrameRate;
    const int steps = static_cast<int>(n);
    const glm::vec3 move = (pivot_.localPosition() - home_.pivot) / n;
    const float lift = (homeheight - height()) / n;
    const float zoomStep = (homeZoom - zoom()) / n;
    // The turn goes the short way round to the home yaw.
    float y = yaw();
    const float turn = WrapDegrees(home_.yaw - y) / n;
    for (int i = 0; i < steps; ++i) {
        pivot_.SetLocalPosition(pivot_.localPosition() - move);
        ConfigCameraHeight(height() + lift);
        ConfigCameraZoom(zoom() + zoomStep);
        y += turn;
        ConfigCameraAngle(y);
        DimLight();
        co_await platform::NextFrame();
    }
    // The steps add up to the home view but for rounding; land on it exactly.
    pivot_.SetLocalPosition(home_.pivot);
    ConfigCameraHeight(homeheight);
    ConfigCameraZoom(homeZoom);
    ConfigCameraAngle(home_.yaw);
    DimLight();
    isGoingToHome = false;
    isChangeZoom = false;
    Report(events_, "camera home");
}

void ViewCamera::SetScreenSize(int width, int height) {
    camera_.SetScreenSize(width, height);
    Refit();
}

void ViewCamera::Refit() {
    const float aspect = camera_.aspect();
    // The part of the screen's height the bottom bar covers (at most 40 %).
    const float screenHeight = static_cast<float>(std::max(camera_.screenSize().y, 1));
    const float band = std::clamp(bottomRange / screenHeight, 0.0f, 0.4f);
    if (aspect == fittedAspect_ && band == fittedBand_) return;
    fittedAspect_ = aspect;
    fittedBand_ = band;
    const bool atHome = std::abs(zoom() - homeZoom) < 1e-4f;
    // The board is fitted into the screen above the bar (its own aspect), then the picture
    // is widened to the whole height and shifted up by the bar.
    const float fitted = FitFieldOfView(home_, aspect / (1.0f - band), outline_);
    homeZoom =
        glm::degrees(2.0f * std::atan(std::tan(glm::radians(fitted) * 0.5f) / (1.0f - band)));
    camera_.lensShift = band;
    maxZoom = homeZoom;
    if (atHome) {
        camera_.fieldOfView = homeZoom;
    } else {
        ConfigCameraZoom(zoom());
    }
}

void ViewCamera::Update(const platform::GestureInput& input) {
    Refit();
    if (!touchEnabled()) return;
    const std::span<const platform::Finger> fingers = input.fingers();
    const bool onBar = std::any_of(fingers.begin(), fingers.end(),
                                   [this](const auto& f) { return f.position.y < bottomRange; });
    if (!fingers.empty() && !onBar) {
        const glm::vec2 mean = platform::GestureInput::MeanMovement(fingers);
        if (fingers.size() == 2) {
            ChangeHeight(mean.y);
            ChangeZoom(platform::GestureInput::PinchRatio(fingers));
            ChangeAngle(platform::GestureInput::Twist(fingers));
        } else if (fingers.size() == 1) {
            if (!input.mousePresent() || input.mouseHeld(platform::MouseButton::Left)) {
                Moving(mean);
            } else if (input.mouseHeld(platform::MouseButton::Right)) {
                ChangeAngle(mean.x / kPixelsPerDegree);
                ChangeHeight(mean.y);
            }
        }
    }
    const float scroll = input.wheel().y;
    if (std::abs(scroll) > 1.0f) ChangeZoom(scroll);
}

void ViewCamera::Moving(glm::vec2 delta) {
    if (isGoingToHome || !isChangeZoom || glm::length(delta) < kMinDrag) return;
    const glm::vec3 s = camera_.WorldToScreenPoint(pivot_.WorldPosition());
    const glm::vec3 local = camera_.node().localPosition();
    // Vertical drags move further when the view is flat.
    if (std::abs(local.y) > 1.0f) delta.y *= std::abs(local.z / local.y) + 1.0f;
    const glm::vec3 w = camera_.ScreenToWorldPoint({s.x - delta.x, s.y - delta.y, s.z});
    pivot_.SetWorldPosition({std::clamp(w.x, -movingRange, movingRange), 0.0f,
                             std::clamp(w.z, -movingRange, movingRange)});
}

void ViewCamera::ChangeHeight(float delta) {
    if (isGoingToHome || std::abs(delta) < kMinDrag) return;
    const float screenHeight = static_cast<float>(camera_.screenSize().y);
    ConfigCameraHeight(height() - 4.0f * distance * delta / screenHeight);
}

void ViewCamera::ChangeZoom(float delta) {
    if (isGoingToHome) return;
    isChangeZoom = true;
    const float s = delta > kPinchCap ? kZoomPerPinch : (delta - 1.0f) * kZoomPerPinch;
    ConfigCameraZoom(zoom() - s);
}

void ViewCamera::ChangeAngle(float delta) {
    if (isGoingToHome) return;
    // Seen from under the board, a twist turns the other way.
    ConfigCameraAngle(yaw() + (height() >= 0.0f ? delta : -delta));
    DimLight();
}

void ViewCamera::DimLight() {
    if (lights_ != nullptr) lights_->DimLight(height());
}

void ViewCamera::ConfigCameraHeight(float h) {
    if (h >= distance) {
        h = distance - 0.01f;
    } else if (h < -distance) {
        h = -distance + 0.01f;
    }
    camera_.node().SetLocalPosition(OrbitPose{{}, 0.0f, distance, h}.CameraOffset());
    platform::LookAt(camera_.node(), pivot_.WorldPosition());
}

void ViewCamera::ConfigCameraZoom(float z) {
    camera_.fieldOfView = std::clamp(z, minZoom, std::max(maxZoom, minZoom));
}

void ViewCamera::ConfigCameraAngle(float a) {
    pivot_.SetLocalRotation(platform::Yaw(a));
    platform::LookAt(camera_.node(), pivot_.WorldPosition());
}

float ViewCamera::height() const {
    return camera_.node().localPosition().y;
}

float ViewCamera::yaw() const {
    // From the pivot's view direction: Euler angles read back from a rotation are ambiguous.
    const glm::vec3 ahead = pivot_.localRotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(ahead.x, ahead.z));
}

platform::UIButton& AddHomeViewButton(platform::Node& uiRoot, ViewCamera& view) {
    platform::Node& node = uiRoot.AddChild("HomeViewButton");
    auto& button = node.AddBehaviour<platform::UIButton>();
    button.anchorMin = button.anchorMax = {1.0f, 0.0f};
    button.pivot = {1.0f, 0.0f};
    button.position = {-24.0f, 24.0f};
    button.size = {64.0f, 64.0f};
    button.colour = {0.16f, 0.22f, 0.4f, 0.85f};
    button.onClick = [&view] { view.GoToHomeViewPoint(); };
    // The picture: a frame with a dot in the middle ("back to the centre").
    platform::Node& frame = node.AddChild("Frame");
    auto& outer = frame.AddBehaviour<platform::UIImage>();
    outer.size = {38.0f, 38.0f};
    outer.colour = {0.95f, 0.96f, 1.0f, 1.0f};
    platform::Node& hole = frame.AddChild("Hole");
    auto& inner = hole.AddBehaviour<platform::UIImage>();
    inner.size = {28.0f, 28.0f};
    inner.colour = button.colour;
    platform::Node& dot = hole.AddChild("Dot");
    auto& centre = dot.AddBehaviour<platform::UIImage>();
    centre.size = {10.0f, 10.0f};
    centre.colour = outer.colour;
    return button;
}

}  // namespace skyrace::presentation
