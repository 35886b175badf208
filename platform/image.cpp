/*
 * Paints into an RGBA8 buffer by turning bytes into 0..1 floats, mixing them and rounding back.
 * Discs, rounded rectangles and copied pictures work out a coverage per pixel and go through
 * Blend, while the gradient overwrites pixels through Set. Both drop coordinates outside the
 * picture, so shapes may hang over its edges. Colours are stored without being multiplied by their
 * alpha.
 */
#include "platform/image.hpp"

#include <algorithm>
#include <cmath>

namespace skyrace::platform {

namespace {
std::uint8_t ToByte(float v) {
    // Clamping comes first, since 1.2 would otherwise become 306 and wrap to 50 in a byte.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// The buffer size is computed from the clamped members, not from w and h, which relies on width
// and height being declared before pixels. A negative size thus gives an empty picture.
Image::Image(int w, int h, glm::vec4 fill)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    const std::uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = c[i % 4];
}

glm::vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0.0f);
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::Set(int x, int y, glm::vec4 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = ToByte(colour.r);
    p[1] = ToByte(colour.g);
    p[2] = ToByte(colour.b);
    p[3] = ToByte(colour.a);
}

void Image::Blend(int x, int y, glm::vec4 colour, float alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const float a = std::clamp(alpha * colour.a, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    const glm::vec4 dst = At(x, y);
    // Source-over for unmultiplied colours: 0.5 over 0.5 gives alpha 0.75, with two thirds of the
    // new colour and one third of the old. Over a fully transparent pixel the new colour comes out
    // unchanged, with no dark fringe.
    const float outA = a + dst.a * (1.0f - a);
    glm::vec3 rgb = outA > 0.0f
                        ? (glm::vec3(colour) * a + glm::vec3(dst) * dst.a * (1.0f - a)) / outA
                        : glm::vec3(0.0f);
    Set(x, y, glm::vec4(rgb, outA));
}

void Image::FillCircle(glm::vec2 centre, float radius, glm::vec4 colour) {
    const int x0 = static_cast<int>(std::floor(centre.x - radius - 1));
    const int x1 = static_cast<int>(std::ceil(centre.x + radius + 1));
    const int y0 = static_cast<int>(std::floor(centre.y - radius - 1));
    const int y1 = static_cast<int>(std::ceil(centre.y + radius + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre);
            // Coverage is taken at the pixel centre: for radius 5 it is 1 at distance 4.5, 0.5 at
            // 5 and 0 at 5.5.
            Blend(x, y, colour, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Image::FillRoundedRect(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 colour) {
    // Keeps min + radius from passing max - radius in the clamp below: a 40 x 10 rectangle asked
    // for radius 8 gets 5.
    radius = std::min({radius, (max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f});
    for (int y = static_cast<int>(std::floor(min.y)); y < static_cast<int>(std::ceil(max.y)); ++y) {
        for (int x = static_cast<int>(std::floor(min.x)); x < static_cast<int>(std::ceil(max.x));
             ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            const glm::vec2 inner = glm::clamp(p, min + radius, max - radius);
            const float d = glm::length(p - inner) - radius;
            const glm::vec2 edge = glm::min(p - min, max - p);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) *
                                std::clamp(std::min(edge.x, edge.y) + 0.5f, 0.0f, 1.0f);
            Blend(x, y, colour, cover);
        }
    }
}

void Image::VerticalGradient(glm::vec4 top, glm::vec4 bottom) {
    for (int y = 0; y < height; ++y) {
        // A single row takes the top colour instead of dividing by zero.
        const float t = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
        const glm::vec4 c = glm::mix(top, bottom, t);
        for (int x = 0; x < width; ++x)
            Set(x, y, c);
    }
}

void Image::Draw(const Image& src, int x, int y, glm::vec4 tint) {
    for (int j = 0; j < src.height; ++j) {
        for (int i = 0; i < src.width; ++i) {
            const glm::vec4 c = src.At(i, j) * tint;
            // The alpha goes in as coverage only; left in the colour too, it would count twice and
            // turn 0.5 into 0.25.
            Blend(x + i, y + j, glm::vec4(glm::vec3(c), 1.0f), c.a);
        }
    }
}

}  // namespace skyrace::platform
