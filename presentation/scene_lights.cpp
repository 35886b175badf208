/*
 * Builds three directional lights up front and retunes them at each theme change. Apply stores the
 * theme, and UpdateLighting, DimLight and AdjustLight read that stored state, so call Apply before
 * them. The cell and picker lights are made on the first dark theme and afterwards only switched
 * or retuned. Apply does not set the camera light's intensity; that comes from DimLight, so call
 * it again after a change between light and dark.
 */
#include "presentation/scene_lights.hpp"

#include <cmath>
#include <string>

#include "platform/camera.hpp"
#include "presentation/art_ids.hpp"

namespace skyrace::presentation {

using platform::Layer;
using platform::LayerBit;
using platform::Light;
using platform::LightType;

namespace {
// Light colours scale the fixed light powers to this art: in the dark themes the pieces are lit
// by the main light, the cell lights and the camera light together, so each is dimmer.
constexpr glm::vec3 kDayLight{0.86f, 0.83f, 0.78f};
constexpr glm::vec3 kDayCameraLight{0.34f, 0.34f, 0.36f};
constexpr glm::vec3 kMoonLight{0.46f, 0.46f, 0.5f};
constexpr glm::vec3 kNightCameraLight{0.26f, 0.26f, 0.3f};
// The back light keeps the empty cells' colours faintly readable on the dark plate, so the
// route can be followed; the cell lights are whiter and far stronger where pieces stand.
constexpr float kBackLightPower = 0.28f;
constexpr glm::vec3 kCellLight{1.0f, 1.0f, 0.9f};
}  // namespace

SceneLights::SceneLights(platform::Node& root, platform::Node& cameraNode) : root_(root) {
    platform::Node& main = root.AddChild("Main Light");
    main.SetLocalEuler({48.0f, 120.0f, 0.0f});
    main_ = &main.AddBehaviour<Light>();
    main_->type = LightType::Directional;
    main_->colour = {0.86f, 0.83f, 0.78f};
    main_->shadows = true;

    // This light's colour and power stay as set here and Apply only switches it, while the colours
    // given to the main and camera lights hold just until the first Apply.
    platform::Node& back = root.AddChild("Dark Back Light");
    back.SetLocalEuler({35.0f, -30.0f, 0.0f});
    back_ = &back.AddBehaviour<Light>();
    back_->type = LightType::Directional;
    back_->colour = {0.8f, 0.8f, 0.76f};
    back_->intensity = kBackLightPower;
    back_->enabled = false;

    platform::Node& cam = cameraNode.AddChild("Camera Light");
    cam_ = &cam.AddBehaviour<Light>();
    cam_->type = LightType::Directional;
    cam_->colour = {0.42f, 0.42f, 0.45f};
    cam_->cullingMask = LayerBit(Layer::Chess);
}

void SceneLights::Apply(int theme, platform::Environment& environment,
                        const core::BoardInfo& board) {
    // The range check must come before IsDarkTheme, which would take 7 for a dark theme; here 7
    // becomes 0 and the scene is light.
    theme_ = theme >= 0 && theme <= 3 ? theme : 0;
    dark_ = IsDarkTheme(theme_);
    if (!dark_) {
        environment.ambient = kLightAmbient;
        environment.backgroundTexture = art::kTextureBackground;
        main_->cullingMask = ~0u;
        main_->intensity = kNormalModeMainLightPower;
        main_->colour = kDayLight;
        cam_->colour = kDayCameraLight;
        back_->enabled = false;
        // Turned off, not removed, so a later dark theme reuses them. Before the first dark theme
        // the list is empty and the picker is null.
        for (Light* l : cells_)
            l->enabled = false;
        if (picker_ != nullptr) picker_->enabled = false;
        return;
    }
    environment.ambient = glm::vec3(0.0f);
    environment.backgroundTexture = art::kTextureDarkBackground;
    // Every layer except Default, so what lies on Default is left to the weaker lights and the
    // pieces stand out.
    main_->cullingMask = ~0u & ~LayerBit(Layer::Default);
    main_->intensity = kDarkModeMainLightPower;
    main_->colour = kMoonLight;
    cam_->colour = kNightCameraLight;
    back_->enabled = true;
    // Runs once. The order matters: cells_[i] must stay the light of board.roads[i], because
    // UpdateLighting pairs them by index.
    if (cells_.empty()) {
        const int count = core::kBoardCells - 4;
        cells_.reserve(static_cast<std::size_t>(count));
        const auto small = [this](std::string name, glm::vec3 p) -> Light& {
            platform::Node& n = root_.AddChild(std::move(name));
            // Only x and z come from the cell; the height is fixed at 2.
            n.SetLocalPosition({p.x, 2.0f, p.z});
            n.SetLocalEuler({90.0f, 0.0f, 0.0f});  // spot lights shine straight down
            Light& l = n.AddBehaviour<Light>();
            l.enabled = false;
            l.colour = kCellLight;
            return l;
        };
        for (int i = 0; i < count; ++i) {
            cells_.push_back(&small(std::to_string(i) + "-SmallLight",
                                    board.roads[static_cast<std::size_t>(i)].ChessPosition(0)));
        }
        picker_ = &small("PickerLight", glm::vec3(0.0f));
    }
    // Needed on every dark switch, not just the first, since themes 2 and 3 share these light
    // objects but differ in kind and range.
    for (Light* l : cells_)
        AdjustLight(*l);
    AdjustLight(*picker_);
    picker_->node().SetLocalPosition({0.0f, 2.0f, 0.0f});
    UpdateLighting(board);
}

void SceneLights::AdjustLight(Light& l) const {
    if (theme_ == 2) {
        l.type = LightType::Point;
        l.range = 3.0f;
        l.intensity = 4.5f;
    } else {
        l.type = LightType::Spot;
        l.range = 5.0f;
        l.intensity = 3.3f;
        l.spotAngle = 60.0f;
    }
}

void SceneLights::UpdateLighting(const core::BoardInfo& board) {
    if (!dark_) return;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->enabled = board.roads[i].numberOfChess() > 0;
    }
}

void SceneLights::DimLight(float height) {
    // At height 37 a light theme gives 0.75 - 0.2 = 0.55; at height 33 a dark one gives 1.1 - 0.11
    // = 0.99. The result stays positive below a height of 138.75 in light themes and 330 in dark
    // ones. The absolute value makes a camera under the board dim the same way.
    cam_->intensity = dark_ ? kDarkModeMainLightPower + std::abs(height) / -300.0f
                            : kNormalModeMainLightPower + std::abs(height) / -185.0f;
}

}  // namespace skyrace::presentation
