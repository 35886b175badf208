#pragma once
// Lights and the scene-wide lighting environment, as the renderer reads them. A light is a
// behaviour on a scene node: a directional light shines along the node's +z, a spot light from
// the node's position along its +z, a point light in every direction from the node's position.
// Each light lights only the layers in its culling mask, which is how the dark themes keep the
// main light off the board cells but on the pieces.
#include <glm/glm.hpp>

#include <cstdint>

#include "platform/scene.hpp"

namespace skyrace::platform {

enum class LightType : std::uint8_t { Directional, Point, Spot };

class Light : public Behaviour {
  public:
    LightType type = LightType::Point;
    glm::vec3 colour{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot: no light beyond this distance
    float spotAngle = 30.0f;  // spot: full cone angle, degrees
    std::uint32_t cullingMask = ~0u;
    bool enabled = true;
    bool shadows = false;  // directional: casts the scene's shadows (the first such light)

    /// Lit and in an active part of the scene.
    [[nodiscard]] bool Shining() const {
        return enabled && intensity > 0.0f && node().ActiveInHierarchy();
    }
    [[nodiscard]] bool Lights(Layer layer) const { return (cullingMask & LayerBit(layer)) != 0; }
};

/// Light and backdrop that belong to the whole scene rather than to a node.
struct Environment {
    glm::vec3 ambient{0.3922f};  // flat ambient light; black in the dark themes
    glm::vec4 clearColour{0.55f, 0.72f, 0.86f, 1.0f};
    int backgroundTexture = -1;  // a picture stretched over the screen behind the scene, or none
    glm::vec4 backgroundTint{1.0f};
};

}  // namespace skyrace::platform
