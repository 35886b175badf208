#pragma once
// Taps on the board: a tap that no widget took, with no other finger down, above the bottom
// button bar and while board touch is enabled, picks the piece under it. The pick casts spheres of
// growing radius (0.01, 0.11, ... 0.91 units, up to 300 units away) along the match camera's ray
// through the tap and takes the nearest piece of the colour that may be touched now: a thin first
// sphere takes the piece exactly under the finger, the wider ones forgive taps beside small
// pieces, and pieces of other colours are never taken. The piece is told through
// ChessInfo::UserTouched, the path every person's touch takes.
#include <glm/glm.hpp>

#include <vector>

#include "core/match.hpp"
#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/sphere_cast.hpp"

namespace skyrace::presentation {

class TouchInput {
  public:
    TouchInput(platform::Node& root, const platform::Camera& camera)
        : root_(root), camera_(camera) {}

    /// The top of the bottom button bar, screen pixels from the bottom edge (set by the HUD);
    /// touches at or below it belong to the buttons.
    float bottomRange = 0.0f;

    void Attach(core::Match& match) { match_ = &match; }
    /// Reads this frame's taps (the widgets did not take them).
    void Update(const platform::GestureInput& input);
    /// Picks the piece for a tap at screen point `p` (pixels from the bottom left); the piece
    /// told, or null.
    core::ChessInfo* TouchedScreen(glm::vec2 p);

    /// The ray of the last tap.
    [[nodiscard]] const platform::Ray& touchedRay() const { return touchedRay_; }

  private:
    platform::Node& root_;
    const platform::Camera& camera_;
    core::Match* match_ = nullptr;
    platform::Ray touchedRay_;
    std::vector<platform::CastHit> hits_;
};

}  // namespace skyrace::presentation
