/*
 * The meshes and pictures here are computed from constants, with no state shared between the Make
 * functions. InstallEffectsArt calls them once each and enters the results in the renderer's
 * tables under the ids of art_ids.hpp. A material refers to its picture by the same id the picture
 * was installed under, so the two must be changed together.
 */
#include "presentation/effects_art.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "presentation/art_ids.hpp"

namespace skyrace::presentation {

using platform::Image;
using platform::MeshData;

MeshData MakeBeamMesh() {
    // Two strips crossed at right angles along the beam's axis, so it looks solid from any side.
    MeshData m;
    // Half the strip's width: each strip runs from -0.09 to 0.09, 0.18 across.
    const float w = 0.09f;
    for (int k = 0; k < 2; ++k) {
        const glm::vec3 across = k == 0 ? glm::vec3(w, 0, 0) : glm::vec3(0, w, 0);
        const glm::vec3 normal = k == 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        // Indices count from the strip's own first vertex. The second strip starts at 4, so its
        // triangles are 4, 5, 6 and 4, 6, 7.
        const auto first = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({-across, normal, {0, 0}, platform::kMaterialPaint});
        m.vertices.push_back({across, normal, {1, 0}, platform::kMaterialPaint});
        m.vertices.push_back(
            {across + glm::vec3(0, 0, 1), normal, {1, 1}, platform::kMaterialPaint});
        m.vertices.push_back(
            {-across + glm::vec3(0, 0, 1), normal, {0, 1}, platform::kMaterialPaint});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            m.indices.push_back(first + i);
    }
    return m;
}

MeshData MakeBallMesh() {
    MeshData m;
    std::vector<glm::vec2> profile;
    constexpr int kRings = 10;
    // The bound is inclusive so that the outline has both poles: i = 0 gives -90 degrees, i = 5
    // the equator at (0.32, 0), and i = 10 gives +90 degrees.
    for (int i = 0; i <= kRings; ++i) {
        const float a = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / kRings;
        profile.emplace_back(0.32f * std::cos(a), 0.32f * std::sin(a));
    }
    platform::AddLathe(m, profile, 20);
    return m;
}

MeshData MakePuffMesh() {
    MeshData m;
    platform::AddFacingQuad(m, {1.0f, 1.0f});
    return m;
}

Image MakeBeamTexture() {
    constexpr int kW = 16, kH = 64;
    Image img(kW, kH);
    // The sine makes four whole turns over 64 rows, one every 16, so the row after the last would
    // equal the first and the picture repeats without a seam. Its brightness stays between 0.1 and
    // 1.
    for (int y = 0; y < kH; ++y) {
        // Bands of light along the beam: a bright core and pulses that stream when scrolled.
        const float along =
            0.55f + 0.45f * std::sin(static_cast<float>(y) / kH * 4.0f * glm::two_pi<float>());
        for (int x = 0; x < kW; ++x) {
            // Measured at the texel's centre: 0.0625 at x = 0, rising to 0.9375 at x = 7 and 8,
            // then falling again.
            const float across = 1.0f - std::abs((static_cast<float>(x) + 0.5f) / kW * 2.0f - 1.0f);
            const float core = std::pow(across, 2.2f);
            // Alpha can stay 1 because the beam's materials blend additively, where black adds
            // nothing.
            img.Set(x, y, glm::vec4(glm::vec3(core * along), 1.0f));
        }
    }
    return img;
}

Image MakePuffTexture() {
    constexpr int kSize = 64;
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const glm::vec2 d = (glm::vec2(x, y) + 0.5f) / (kSize * 0.5f) - 1.0f;
            // The clamp keeps the corners empty. At a corner r squared is about 1.94, and without
            // the clamp the squared falloff below would rise again to about 0.88.
            const float r = std::min(glm::length(d), 1.0f);
            const float a = (1.0f - r * r) * (1.0f - r * r);
            img.Set(x, y, glm::vec4(1.0f, 1.0f, 1.0f, a));
        }
    }
    return img;
}

void InstallEffectsArt(platform::Renderer& renderer) {
    using platform::BlendMode;
    using platform::Material;
    const platform::ShapeOptions flat{.billboard = false, .castsShadow = false};
    renderer.SetShape(art::kShapeBeam, MakeBeamMesh(), flat);
    renderer.SetShape(art::kShapeLightBall, MakeBallMesh(), flat);
    renderer.SetShape(art::kShapePuff, MakePuffMesh(), {.billboard = true, .castsShadow = false});
    renderer.SetTexture(art::kTextureBeam, MakeBeamTexture());
    renderer.SetTexture(art::kTexturePuff, MakePuffTexture());

    Material beam;
    beam.colour = {1.0f, 0.35f, 0.25f, 1.0f};
    beam.texture = art::kTextureBeam;
    beam.unlit = true;
    beam.blend = BlendMode::Additive;
    // The strips have no thickness, so they must also be drawn from behind.
    beam.doubleSided = true;
    renderer.SetMaterial(art::kMaterialBeam1, beam);
    // Only the colour changes for the second beam material; the texture, blending and other
    // settings carry over from the first.
    beam.colour = {1.0f, 0.85f, 0.6f, 1.0f};
    renderer.SetMaterial(art::kMaterialBeam2, beam);

    Material ball;
    ball.colour = {1.0f, 0.95f, 0.75f, 1.0f};
    ball.emission = {0.35f, 0.3f, 0.15f};
    ball.unlit = true;
    renderer.SetMaterial(art::kMaterialLightBall, ball);

    Material fire;
    fire.colour = {1.0f, 0.55f, 0.15f, 1.0f};
    fire.texture = art::kTexturePuff;
    fire.unlit = true;
    fire.blend = BlendMode::Additive;
    renderer.SetMaterial(art::kMaterialFire, fire);
    Material smoke;
    smoke.colour = {0.62f, 0.62f, 0.66f, 0.8f};
    smoke.texture = art::kTexturePuff;
    smoke.unlit = true;
    // Alpha blending lets smoke cover what is behind it, where additive fire can only brighten it.
    smoke.blend = BlendMode::Alpha;
    renderer.SetMaterial(art::kMaterialSmoke, smoke);
}

}  // namespace skyrace::presentation
