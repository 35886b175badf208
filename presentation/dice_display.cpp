#include "presentation/dice_display.hpp"

#include <algorithm>

#include "core/match.hpp"
#include "presentation/art_ids.hpp"

namespace skyrace::presentation {

namespace {
/// The die area lies this far in front of its camera.
constexpr float kAreaDepth = 100.0f;
/// The resting place's distance from the right and bottom edges, die-area units.
constexpr glm::vec2 kDockInset{24.0f, 40.0f};
/// The Stop control covers the spinning die and a little more, as a share of its size.
constexpr float kStopCover = 1.3f;
}  // namespace

DiceDisplay::DiceDisplay(platform::Scheduler& scheduler, platform::Node& uiRoot)
    : scheduler_(scheduler),
      camera_(root.AddChild("Dice Camera").AddBehaviour<platform::Camera>()),
      area_(root.AddChild("Dice Area")),
      die_(area_.AddChild("Dice")),
      stop_(uiRoot.AddChild("StopRollButton").AddBehaviour<platform::UIButton>()),
      layoutRoot_(uiRoot.GetBehaviour<platform::UIRoot>()) {
    camera_.projection = platform::Projection::Orthographic;
    camera_.nearClip = kAreaDepth - rollingScale * 2.0f;
    camera_.farClip = kAreaDepth + rollingScale * 2.0f;
    area_.SetLocalPosition({0.0f, 0.0f, kAreaDepth});
    die_.render.shape = art::kShapeDie;
    die_.render.material = art::kMaterialDie;
    // A light of its own from the upper left behind the viewer; the board's theme does not
    // reach the die.
    platform::Node& lightNode = root.AddChild("Dice Light");
    lightNode.SetLocalEuler({35.0f, 25.0f, 0.0f});
    auto& light = lightNode.AddBehaviour<platform::Light>();
    light.type = platform::LightType::Directional;
    light.colour = glm::vec3(0.75f);
    environment.ambient = glm::vec3(0.45f);

    // The Stop control is the die itself: an invisible button over it ("Tap the die").
    stop_.colour = glm::vec4(0.0f);
    stop_.normalTint = stop_.pressedTint = glm::vec4(1.0f);
    stop_.onClick = [this] {
        if (match_ != nullptr) match_->centre.OnTouchStopRollButton();
    };
    ShowStop(false);
    area_.SetActive(false);
    SetScreenSize(1280, 720);
}

DiceDisplay::~DiceDisplay() = default;

void DiceDisplay::TargetNumber(int targetNumber) {
    target_ = targetNumber >= 1 && targetNumber <= 6 ? targetNumber : 1;
}

void DiceDisplay::Roll() {
    docked_ = false;
    dockTask_.Stop();
    die_.SetLocalPosition(glm::vec3(0.0f));
    die_.SetLocalScale(glm::vec3(rollingScale));
    area_.SetActive(true);
    // The roll counts from now, whether or not a frame is ever drawn.
    rolling_ = true;
    ShowStop(isTouchScreenStopRoll);
    if (!rollTask_.running()) rollTask_ = scheduler_.StartOwned(RollTask(), area_);
}

void DiceDisplay::StopRoll() {
    rolling_ = false;
}

void DiceDisplay::Hidden() {
    rollTask_.Stop();
    dockTask_.Stop();
    ShowStop(false);
    area_.SetActive(false);
}

platform::Task DiceDisplay::RollTask() {
    const platform::Clock& clock = scheduler_.clock();
    do {
        glm::vec3 angles(0.0f);
        while (rolling_) {
            angles += kSpin * static_cast<float>(static_cast<double>(clock.deltaTime()) / 1e6);
            die_.SetLocalEuler(angles);
            co_await platform::NextFrame();
        }
        die_.SetLocalEuler(PhaseAngle[static_cast<std::size_t>(target_ - 1)]);
        // A new roll while the face shows spins again.
        co_await platform::WaitUntil([this] { return rolling_; }, kShowFace);
    } while (rolling_);
    if (!docked_) dockTask_ = scheduler_.StartOwned(Dock(), area_);
}

platform::Task DiceDisplay::Dock() {
    docked_ = true;
    ShowStop(false);
    const glm::vec3 step = (die_.localPosition() - dock_) / static_cast<float>(timeStep);
    const float shrink = (rollingScale - dockingScale) / static_cast<float>(timeStep);
    for (int i = 0; i < timeStep; ++i) {
        die_.SetLocalPosition(die_.localPosition() - step);
        die_.SetLocalScale(die_.localScale() - glm::vec3(shrink));
        co_await platform::NextFrame();
    }
    die_.SetLocalPosition(dock_);
    die_.SetLocalScale(glm::vec3(dockingScale));
}

void DiceDisplay::ShowStop(bool show) {
    stop_.node().SetActive(show);
    stop_.hitArea = show;
}

void DiceDisplay::SetScreenSize(int width, int height) {
    const glm::ivec2 screen(std::max(width, 1), std::max(height, 1));
    if (screen == screen_) return;
    screen_ = screen;
    camera_.SetScreenSize(screen.x, screen.y);
    camera_.orthographicSize = static_cast<float>(screen.y) * 0.5f / PixelsPerUnit();
    const glm::vec2 half(camera_.orthographicSize * camera_.aspect(), camera_.orthographicSize);
    const glm::vec3 oldDock = dock_;
    dock_ = {half.x - kDockInset.x, -half.y + kDockInset.y, 0.0f};
    // A resting die keeps to its corner.
    if (docked_ && die_.localPosition() == oldDock) die_.SetLocalPosition(dock_);
    LayoutStop();
}

void DiceDisplay::LayoutStop() {
    // In layout units: the widgets' root makes the screen referenceWidth units wide.
    const float referenceWidth = layoutRoot_ != nullptr && layoutRoot_->referenceWidth > 0.0f
                                     ? layoutRoot_->referenceWidth
                                     : static_cast<float>(screen_.x);
    stop_.size = glm::vec2(rollingScale * kStopCover * PixelsPerUnit() * referenceWidth /
                           static_cast<float>(screen_.x));
}

float DiceDisplay::PixelsPerUnit() const {
    return static_cast<float>(std::min(screen_.x, screen_.y)) / kAreaShortSide;
}

void DiceDisplay::Draw(platform::Renderer& renderer, glm::ivec2 screen) {
    SetScreenSize(screen.x, screen.y);
    LayoutStop();
    if (!area_.activeSelf()) return;
    renderer.DrawScene(root, camera_, environment, false);
}

}  // namespace skyrace::presentation
