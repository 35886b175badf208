/*
 * Converts between world points and screen pixels through an eye space that looks down -z.
 * ViewMatrix and ProjectionMatrix take a point to the screen; ScreenToWorldPoint undoes the
 * projection by hand rather than inverting its matrix, and ScreenPointToRay builds on it. A change
 * to the projection or the lens shift must therefore be made in both directions.
 */
#include "platform/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace skyrace::platform {

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-7f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = forward / len;
    // The order of this cross product matters: +y and +z give +x, so the three axes form a proper
    // rotation, as quat_cast needs.
    glm::vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Looking straight along `up`: any right angle to it will do.
        right = glm::cross(glm::abs(f.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), f);
    }
    right = glm::normalize(right);
    const glm::vec3 u = glm::cross(f, right);
    return glm::quat_cast(glm::mat3(right, u, f));
}

void LookAt(Node& node, glm::vec3 target, glm::vec3 up) {
    // A target at the node's own position resets the node to the identity rotation.
    node.SetWorldRotation(LookRotation(target - node.WorldPosition(), up));
}

void Camera::SetScreenSize(int width, int height) {
    screen_ = {std::max(width, 1), std::max(height, 1)};
}

float Camera::aspect() const {
    const float w = static_cast<float>(screen_.x) * viewport.z;
    const float h = static_cast<float>(screen_.y) * viewport.w;
    return h > 0.0f ? w / h : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), node().WorldPosition()) *
                           glm::mat4_cast(node().WorldRotation());
    // The node's scale is left out, so depth stays in world units. The flip follows the inverse: a
    // point 5 ahead gets z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (projection == Projection::Orthographic) {
        const float h = orthographicSize, w = h * aspect();
        glm::mat4 m = glm::ortho(-w, w, -h, h, nearClip, farClip);
        m[3][1] += lensShift;
        return m;
    }
    glm::mat4 m = glm::perspective(glm::radians(fieldOfView), aspect(), nearClip, farClip);
    m[2][1] -= lensShift;  // clip y gains lensShift * w (w is the depth)
    return m;
}

glm::vec2 Camera::ToNdc(glm::vec2 screen) const {
    const glm::vec2 origin(viewport.x * screen_.x, viewport.y * screen_.y);
    const glm::vec2 size(viewport.z * screen_.x, viewport.w * screen_.y);
    return (screen - origin) / size * 2.0f - 1.0f;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * eye;
    // In perspective clip.w is the depth, so a point level with the camera falls back to the
    // viewport's centre. Behind the camera x and y come out mirrored; the negative z returned
    // below tells such points apart.
    const glm::vec2 ndc = std::abs(clip.w) > 1e-9f ? glm::vec2(clip) / clip.w : glm::vec2(0.0f);
    const glm::vec2 origin(viewport.x * screen_.x, viewport.y * screen_.y);
    const glm::vec2 size(viewport.z * screen_.x, viewport.w * screen_.y);
    const glm::vec2 px = origin + (ndc * 0.5f + 0.5f) * size;
    return {px.x, px.y, -eye.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    // Both projections add lensShift to y, so it comes off before the symmetric formulas below.
    const glm::vec2 ndc = ToNdc(glm::vec2(screen)) - glm::vec2(0.0f, lensShift);
    const float depth = screen.z;
    glm::vec3 eye;
    if (projection == Projection::Orthographic) {
        eye = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, -depth};
    } else {
        // At 60 degrees t is about 0.577: at depth 10 the top edge (ndc.y = 1) lies 5.77 above the
        // axis.
        const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        eye = {ndc.x * depth * t * aspect(), ndc.y * depth * t, -depth};
    }
    return glm::vec3(glm::inverse(ViewMatrix()) * glm::vec4(eye, 1.0f));
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    const glm::vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    if (projection == Projection::Orthographic) {
        return {nearPoint, glm::normalize(node().WorldRotation() * glm::vec3(0, 0, 1))};
    }
    // Eye x and y grow in proportion to depth, so a second point one unit deeper gives the pixel's
    // direction.
    const glm::vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip + 1.0f});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

}  // namespace skyrace::platform
