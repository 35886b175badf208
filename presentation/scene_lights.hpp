#pragma once
// The lights of a match scene for each theme. Light themes (0, 1): grey ambient light, a main
// light with soft shadows on every layer, the background picture. Dark themes (2, 3): black
// ambient light, the main light on the pieces' layer only, a faint back light, and one small
// light over every track cell that holds pieces (point lights in theme 2, spot lights in theme
// 3), with a picker light of the same kind that follows a picked stack (DarkModeController). The
// camera carries its own light, on the pieces' layer, dimmed as the camera rises.
#include <array>
#include <vector>

#include "core/board.hpp"
#include "platform/light.hpp"
#include "platform/scene.hpp"

namespace skyrace::presentation {

inline constexpr float kDarkModeMainLightPower = 1.1f;
inline constexpr float kNormalModeMainLightPower = 0.75f;
inline constexpr glm::vec3 kLightAmbient{0.3922f};

/// Whether a theme is one of the dark ones.
[[nodiscard]] constexpr bool IsDarkTheme(int theme) {
    return theme >= 2;
}

class SceneLights {
  public:
    /// Creates the main and back lights under `root` and the camera light on `cameraNode`.
    SceneLights(platform::Node& root, platform::Node& cameraNode);

    /// Sets ambient light, background and every light for `theme` (0..3; others read as 0).
    /// The cell lights are made on the first switch to a dark theme.
    void Apply(int theme, platform::Environment& environment, const core::BoardInfo& board);
    /// Dark themes: the light of each track cell is on exactly when pieces stand on it.
    void UpdateLighting(const core::BoardInfo& board);
    /// The camera light weakens as the camera rises: `height` is its height over the pivot.
    void DimLight(float height);

    [[nodiscard]] bool isDarkMode() const { return dark_; }
    [[nodiscard]] platform::Light& mainLight() const { return *main_; }
    [[nodiscard]] platform::Light& camLight() const { return *cam_; }
    [[nodiscard]] const std::vector<platform::Light*>& boardLight() const { return cells_; }
    /// The light over a picked stack; null until the first switch to a dark theme.
    [[nodiscard]] platform::Light* pickerLight() const { return picker_; }
    /// The back light that only the dark themes switch on.
    [[nodiscard]] platform::Light& darkBackLight() const { return *back_; }
    [[nodiscard]] int theme() const { return theme_; }

  private:
    /// Kind, range and intensity of a cell or picker light in the current dark theme.
    void AdjustLight(platform::Light& light) const;

    platform::Node& root_;
    platform::Light* main_;
    platform::Light* cam_;
    platform::Light* back_;
    std::vector<platform::Light*> cells_;
    platform::Light* picker_ = nullptr;
    bool dark_ = false;
    int theme_ = 0;
};

}  // namespace skyrace::presentation
