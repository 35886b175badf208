#pragma once
// Triangle meshes made by code: a vertex layout shared with the renderer and builders for the
// solids the game's art is made of (bevelled boxes, bevelled prisms of any outline, bodies of
// revolution, flat strips). No graphics library is involved: a renderer uploads the data.
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace skyrace::platform {

/// One vertex. `paint` lets one mesh carry fixed colours beside the material's colour: the
/// surface colour is mix(paint.rgb, paint.rgb * material colour, paint.a), so paint (1,1,1,1)
/// takes the material colour as it is and (r,g,b,0) ignores it (pips, white rims).
struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 paint{1.0f};
};

/// Paint that takes the material colour unchanged.
inline constexpr glm::vec4 kMaterialPaint{1.0f, 1.0f, 1.0f, 1.0f};
/// Paint of a fixed colour that ignores the material.
[[nodiscard]] constexpr glm::vec4 FixedPaint(float r, float g, float b) {
    return {r, g, b, 0.0f};
}

/// An indexed triangle list (counter-clockwise front faces seen from outside).
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    /// Appends another mesh.
    void Append(const MeshData& other);
    /// Applies `m` to every vertex from `firstVertex` on (normals by its inverse transpose).
    void Transform(const glm::mat4& m, std::size_t firstVertex = 0);
    /// Bounding box of the vertices (zero box when empty).
    [[nodiscard]] glm::vec3 Min() const;
    [[nodiscard]] glm::vec3 Max() const;
};

/// A box of `size` centred on `center` whose edges and corners are rounded with `bevel`
/// (clamped to half the smallest side) in `segments` steps per quarter round.
/// Without `withBottom` the face underneath is left out (for solids that lie on something).
void AddRoundedBox(MeshData& mesh, glm::vec3 center, glm::vec3 size, float bevel, int segments,
                   glm::vec4 paint = kMaterialPaint, bool withBottom = true);

/// A slab whose outline is the convex or star-shaped polygon `outline` (x, z; counter-clockwise
/// seen from above), from y = `bottom` to y = `top`, with the top rim rounded by `bevel` (the
/// outline shrinks by `bevel` at the top) in `segments` steps.
void AddBevelledPrism(MeshData& mesh, std::span<const glm::vec2> outline, float bottom, float top,
                      float bevel, int segments, glm::vec4 paint = kMaterialPaint);

/// A body of revolution about the y axis: `profile` is a list of (radius, y) points from the
/// bottom up; `sides` steps around. Normals are smoothed along the profile except where two
/// successive points have equal height or equal radius (a crisp edge).
void AddLathe(MeshData& mesh, std::span<const glm::vec2> profile, int sides,
              glm::vec4 paint = kMaterialPaint);

/// A flat quad on the x/z plane at height y, facing up, centred on `center`, with uv 0..1.
void AddFlatQuad(MeshData& mesh, glm::vec3 center, glm::vec2 size,
                 glm::vec4 paint = kMaterialPaint);

/// A quad in the x/y plane facing -z (towards a camera looking along +z), uv 0..1.
void AddFacingQuad(MeshData& mesh, glm::vec2 size, glm::vec4 paint = kMaterialPaint);

/// A flat ring (annulus) on the x/z plane at height y, facing up.
void AddFlatRing(MeshData& mesh, float y, float inner, float outer, int sides,
                 glm::vec4 paint = kMaterialPaint);

/// Regular polygon outline (counter-clockwise seen from above), `start` in degrees from +x.
[[nodiscard]] std::vector<glm::vec2> CircleOutline(float radius, int sides, float start = 0.0f);

}  // namespace skyrace::platform
