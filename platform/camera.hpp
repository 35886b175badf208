#pragma once
// Cameras and the screen geometry around them: a camera is a behaviour on a scene node that
// looks along the node's +z with +y up and +x to the right of the picture. It turns world points
// into screen points and back and builds the ray under a screen point. Screen points are in
// pixels with the origin at the bottom-left corner and y growing upwards; a screen point's z is
// the distance in front of the camera along its view direction.
#include <glm/glm.hpp>

#include <cstdint>

#include "platform/scene.hpp"

namespace skyrace::platform {

enum class Projection : std::uint8_t { Perspective, Orthographic };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    [[nodiscard]] glm::vec3 Point(float distance) const { return origin + direction * distance; }
};

/// The rotation that turns +z to `forward` and keeps +y as close to `up` as it can.
[[nodiscard]] glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});
/// Turns the node so that its +z points at the world point `target`.
void LookAt(Node& node, glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f});

class Camera : public Behaviour {
  public:
    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the visible height, world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    std::uint32_t cullingMask = ~0u;  // layers drawn, bits of LayerBit
    /// Part of the screen drawn into, in 0..1 of the screen (x, y from bottom-left, w, h).
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    /// Moves the picture up by this part of the viewport's half height (-1..1 units of the
    /// viewport's vertical range), without turning the camera: what stood at the middle stands
    /// higher, so a band at the bottom (a button bar) can be left free.
    float lensShift = 0.0f;

    /// The size of the whole screen in pixels; the viewport is a part of it.
    void SetScreenSize(int width, int height);
    [[nodiscard]] glm::ivec2 screenSize() const { return screen_; }
    /// Width / height of the camera's viewport.
    [[nodiscard]] float aspect() const;

    /// World to the camera's space with the camera looking down its own -z (graphics API
    /// convention): the picture keeps the node's +x on the right.
    [[nodiscard]] glm::mat4 ViewMatrix() const;
    [[nodiscard]] glm::mat4 ProjectionMatrix() const;
    [[nodiscard]] glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    [[nodiscard]] glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    /// The world point at screen (x, y) pixels and `screen.z` in front of the camera.
    [[nodiscard]] glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    /// The ray from the near plane through the screen point.
    [[nodiscard]] Ray ScreenPointToRay(glm::vec2 screen) const;

  private:
    /// Screen pixel to -1..1 of the viewport.
    [[nodiscard]] glm::vec2 ToNdc(glm::vec2 screen) const;
    glm::ivec2 screen_{1280, 720};
};

}  // namespace skyrace::platform
