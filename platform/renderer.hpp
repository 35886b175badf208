#pragma once
// The real-time 3D scene layer's drawing side, free of any graphics library: tables of shapes,
// materials and pictures filled by the game's art code, and the calls that draw a scene graph
// through a camera, draw the widgets under "UI Root" and read the finished picture back.
//
// A node is drawn when it is active in the hierarchy, its layer is in the camera's culling mask
// and `render.shape` names a shape that was set; `render.material` picks the material (a
// missing one draws plain white) and `render.tint` multiplies its colour.
#include <glm/glm.hpp>

#include <cstdint>

#include "platform/camera.hpp"
#include "platform/image.hpp"
#include "platform/light.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"

namespace skyrace::platform {

class GlyphSource;

enum class BlendMode : std::uint8_t { Opaque, Alpha, Additive };

struct Material {
    glm::vec4 colour{1.0f};
    int texture = -1;  // main picture multiplied with the colour, or none
    glm::vec2 textureOffset{0.0f};
    float specular = 0.25f;  // strength of highlights
    float shininess = 24.0f;
    glm::vec3 emission{0.0f};  // light of its own, added after lighting
    bool unlit = false;        // colour as it is, no lights
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
};

struct ShapeOptions {
    /// The shape turns to face the camera (labels): its local x/y plane is kept parallel to the
    /// screen, its position and scale are the node's.
    bool billboard = false;
    /// Casts a shadow when a shadow-casting light shines.
    bool castsShadow = true;
    /// The material of nodes that name none (render.material < 0), or -1 for plain white.
    int material = -1;
};

/// Counters of the last frame, for measurements and tests.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int lightsShining = 0;
};

class Renderer {
  public:
    virtual ~Renderer() = default;

    virtual void SetShape(int id, const MeshData& mesh, ShapeOptions options = {}) = 0;
    virtual void SetMaterial(int id, const Material& material) = 0;
    [[nodiscard]] virtual Material* FindMaterial(int id) = 0;
    virtual void SetTexture(int id, const Image& image) = 0;
    /// The font used by labels; without one labels draw nothing.
    virtual void SetGlyphSource(GlyphSource* glyphs) = 0;

    /// Starts a frame of the given size in pixels (the default framebuffer's size).
    virtual void BeginFrame(int width, int height) = 0;
    /// Draws the scene below `root` (nodes on the UI layer excluded) through `camera`. With
    /// `clear` the camera's viewport is cleared to the environment's colour and background
    /// first; otherwise only its depth is cleared (a second camera drawn over the first).
    virtual void DrawScene(Node& root, const Camera& camera, const Environment& environment,
                           bool clear) = 0;
    /// Draws the widgets below `uiRoot` over everything, in tree order (later on top). The
    /// layout must have been computed for this frame's size.
    virtual void DrawUI(Node& uiRoot) = 0;

    /// Ends a frame: hands what it drew to the driver at once. A frame that is never shown (a
    /// script, an offscreen window) must still be drawn, or a software driver queues frame after
    /// frame of work and memory.
    virtual void EndFrame() {}
    /// The picture drawn so far in the default framebuffer, top row first.
    [[nodiscard]] virtual Image ReadPixels() = 0;
    /// Waits until everything drawn so far is finished (for measurements).
    virtual void Finish() = 0;
    [[nodiscard]] virtual RenderStats stats() const = 0;
};

}  // namespace skyrace::platform
