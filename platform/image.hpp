#pragma once
// An RGBA8 picture in memory, rows top to bottom, and the few drawing operations the game's
// procedural pictures (die faces, number plates, backgrounds, icons) are painted with.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace skyrace::platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA, top row first

    Image() = default;
    Image(int w, int h, glm::vec4 fill = glm::vec4(0.0f));

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    /// The pixel at (x, y) as 0..1 floats; (0, 0) outside the picture.
    [[nodiscard]] glm::vec4 At(int x, int y) const;
    void Set(int x, int y, glm::vec4 colour);
    /// Blends `colour` over the pixel with coverage `alpha` (0..1) times the colour's own alpha.
    void Blend(int x, int y, glm::vec4 colour, float alpha = 1.0f);

    /// Fills a disc with a one-pixel soft edge.
    void FillCircle(glm::vec2 centre, float radius, glm::vec4 colour);
    /// Fills a rectangle with rounded corners (soft edge), corners given in pixels.
    void FillRoundedRect(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 colour);
    /// Fills the whole picture with a vertical gradient from `top` to `bottom`.
    void VerticalGradient(glm::vec4 top, glm::vec4 bottom);
    /// Copies `src` with its top-left corner at (x, y), blending by the source alpha.
    void Draw(const Image& src, int x, int y, glm::vec4 tint = glm::vec4(1.0f));
};

}  // namespace skyrace::platform
