#include "presentation/board_art.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

#include "core/board.hpp"
#include "core/render_ids.hpp"
#include "core/types.hpp"
#include "presentation/art_ids.hpp"
#include "presentation/effects_art.hpp"

namespace skyrace::presentation {

using platform::FixedPaint;
using platform::Image;
using platform::MeshData;

namespace {

constexpr glm::vec4 kWhitePaint = FixedPaint(0.97f, 0.97f, 0.95f);

// A tile lying on the plate: its bottom sinks a little into the plate so no seam shows.
void AddTile(MeshData& mesh, glm::vec2 centre, glm::vec2 size, float top, float bevel) {
    const float bottom = kPlateTop - 0.02f;
    platform::AddRoundedBox(mesh, {centre.x, (top + bottom) * 0.5f, centre.y},
                            {size.x, top - bottom, size.y}, bevel, 2, platform::kMaterialPaint,
                            false);
}

void AddSlab(MeshData& mesh, std::vector<glm::vec2> outline, float top, float bevel,
             glm::vec4 paint = platform::kMaterialPaint) {
    platform::AddBevelledPrism(mesh, outline, kPlateTop - 0.02f, top, bevel, 2, paint);
}

MeshData AirportMesh() {
    MeshData m;
    AddTile(m, {0.0f, 0.0f}, {3.5f, 3.5f}, kTileTop, 0.16f);
    // Four round stands, one per piece slot, and a ring in the middle.
    const glm::vec2 slots[4] = {
        {0.89f, 0.88f}, {-0.85f, 0.88f}, {0.89f, -0.865f}, {-0.85f, -0.865f}};
    for (glm::vec2 s : slots) {
        const std::size_t first = m.vertices.size();
        const glm::vec2 profile[] = {{0.0f, kTileTop - 0.05f},
                                     {0.50f, kTileTop - 0.05f},
                                     {0.52f, kTileTop + 0.005f},
                                     {0.47f, kTileTop + 0.015f},
                                     {0.0f, kTileTop + 0.015f}};
        platform::AddLathe(m, profile, 28, kWhitePaint);
        m.Transform(glm::translate(glm::mat4(1.0f), {s.x, 0.0f, s.y}), first);
    }
    return m;
}

MeshData TakeOffMesh() {
    MeshData m;
    const glm::vec2 profile[] = {{0.0f, kPlateTop - 0.02f}, {0.60f, kPlateTop - 0.02f},
                                 {0.64f, kTileTop - 0.06f}, {0.64f, kTileTop - 0.03f},
                                 {0.60f, kTileTop},         {0.0f, kTileTop}};
    platform::AddLathe(m, profile, 36);
    platform::AddFlatRing(m, kTileTop + 0.003f, 0.40f, 0.49f, 36, kWhitePaint);
    return m;
}

MeshData FlyPathMesh() {
    // Dashes along +z ending in an arrow head: the way a flying stack crosses the board. The
    // node stands 0.5 above the board, just over the tiles' tops.
    MeshData m;
    const float y = kTileTop + 0.03f - 0.5f;
    for (float z = -2.8f; z < 2.0f; z += 0.62f) {
        platform::AddRoundedBox(m, {0.0f, y, z + 0.2f}, {0.16f, 0.05f, 0.40f}, 0.025f, 1);
    }
    const std::vector<glm::vec2> head = {{-0.36f, 2.15f}, {0.36f, 2.15f}, {0.0f, 2.85f}};
    platform::AddBevelledPrism(m, head, y - 0.025f, y + 0.025f, 0.02f, 2);
    return m;
}

MeshData FinalMesh() {
    const float a = 1.5f * std::sqrt(2.0f);
    MeshData m;
    AddSlab(m, {{0.07f, -0.07f}, {a - 0.12f, -0.07f}, {0.07f, -(a - 0.12f)}}, kTileTop + 0.04f,
            0.06f);
    // A white star on the goal.
    std::vector<glm::vec2> star;
    const glm::vec2 c(0.62f, -0.62f);
    for (int k = 0; k < 10; ++k) {
        const float r = k % 2 == 0 ? 0.26f : 0.11f;
        const float ang = glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(k) / 5.0f;
        star.push_back(c + r * glm::vec2(std::cos(ang), std::sin(ang)));
    }
    platform::AddBevelledPrism(m, star, kTileTop + 0.02f, kTileTop + 0.055f, 0.01f, 1, kWhitePaint);
    return m;
}

}  // namespace

glm::vec3 SchemeColour(int scheme, int colour) {
    static constexpr glm::vec3 kColours[2][4] = {
        {{0.88f, 0.19f, 0.17f},
         {0.16f, 0.66f, 0.29f},
         {0.16f, 0.42f, 0.86f},
         {0.98f, 0.76f, 0.10f}},
        {{0.96f, 0.38f, 0.36f},
         {0.36f, 0.78f, 0.44f},
         {0.33f, 0.58f, 0.96f},
         {1.00f, 0.83f, 0.30f}},
    };
    return kColours[scheme == 1 ? 1 : 0][core::IsColor(colour) ? colour : 0];
}

MeshData MakeElementMesh(int elementType) {
    MeshData m;
    switch (elementType) {
        case core::kAirport:
            return AirportMesh();
        case core::kTakeOff:
            return TakeOffMesh();
        case core::kStraight:
            // Travel runs along local z, one unit per cell; the track is two units wide.
            AddTile(m, {0.0f, 0.0f}, {1.80f, 0.90f}, kTileTop, 0.08f);
            break;
        case core::kCorner:
            // Half of a 2 x 2 square, right angle at (-1, +1); a pair of them fills an inner
            // corner, a single one cuts an outer corner.
            AddSlab(m, {{-0.95f, -0.82f}, {-0.95f, 0.95f}, {0.82f, 0.95f}}, kTileTop, 0.08f);
            break;
        case core::kHomeColumn:
            // Travel runs along local x.
            AddTile(m, {0.0f, 0.0f}, {0.90f, 1.50f}, kTileTop + 0.01f, 0.08f);
            break;
        case core::kFinal:
            return FinalMesh();
        case core::kFlyPath:
            return FlyPathMesh();
        default:
            break;
    }
    return m;
}

std::vector<glm::vec2> ColourMarkOutline(int colour) {
    switch (colour) {
        case 1:  // Green: a triangle, a corner ahead
            return platform::CircleOutline(0.33f, 3, 90.0f);
        case 2:  // Blue: a square
            return platform::CircleOutline(0.31f, 4, 45.0f);
        case 3: {  // Yellow: a five-pointed star
            std::vector<glm::vec2> star;
            for (int k = 0; k < 10; ++k) {
                const float r = k % 2 == 0 ? 0.335f : 0.15f;
                const float a =
                    glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(k) / 5.0f;
                star.emplace_back(r * std::cos(a), r * std::sin(a));
            }
            return star;
        }
        default:  // Red: a circle
            return platform::CircleOutline(0.25f, 32);
    }
}

MeshData MakeChessMesh(int mark) {
    MeshData m;
    const glm::vec2 body[] = {{0.0f, -0.2f},  {0.33f, -0.2f},  {0.37f, -0.165f},
                              {0.37f, 0.02f}, {0.335f, 0.06f}, {0.0f, 0.06f}};
    platform::AddLathe(m, body, 24);
    const glm::vec2 stripe[] = {{0.374f, -0.11f}, {0.374f, -0.05f}};
    platform::AddLathe(m, stripe, 24, kWhitePaint);
    // With a colour's mark, the mark lies on the top in a deep shade of the piece's colour,
    // under a smaller white plane: told apart by its outline and by its darkness, not by hue.
    const bool marked = core::IsColor(mark);
    const glm::vec4 plane = kWhitePaint;
    if (marked) {
        const std::vector<glm::vec2> outline = ColourMarkOutline(mark);
        platform::AddBevelledPrism(m, outline, 0.05f, 0.075f, 0.008f, 1,
                                   glm::vec4(0.34f, 0.34f, 0.36f, 1.0f));
    }
    // A little plane on top, nose along +z (the way the piece faces); smaller over a mark, so
    // that the mark's outline shows round it.
    const std::size_t first = m.vertices.size();
    platform::AddRoundedBox(m, {0.0f, 0.095f, 0.0f}, {0.10f, 0.075f, 0.50f}, 0.037f, 1, plane);
    platform::AddRoundedBox(m, {0.0f, 0.085f, 0.04f}, {0.56f, 0.03f, 0.13f}, 0.014f, 1, plane);
    platform::AddRoundedBox(m, {0.0f, 0.085f, -0.19f}, {0.24f, 0.03f, 0.08f}, 0.014f, 1, plane);
    platform::AddRoundedBox(m, {0.0f, 0.125f, -0.20f}, {0.03f, 0.09f, 0.09f}, 0.014f, 1, plane);
    if (marked) {
        m.Transform(glm::translate(glm::mat4(1.0f), {0.0f, 0.075f, 0.0f}) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(0.62f)) *
                        glm::translate(glm::mat4(1.0f), {0.0f, -0.06f, 0.0f}),
                    first);
    }
    return m;
}

Image MakeColourMarkTexture(int colour) {
    // The mark seen from above, white on clear, for the HUD's tags.
    constexpr int kSize = 64;
    Image img(kSize, kSize, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    const std::vector<glm::vec2> outline = ColourMarkOutline(colour);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The outline is star-shaped about the middle: a point is inside when, on the
            // ray from the middle through it, it lies before the outline's edge.
            const glm::vec2 p =
                ((glm::vec2(x, y) + 0.5f) / float(kSize) - 0.5f) * glm::vec2(0.7f, -0.7f);
            bool inside = false;
            const std::size_t n = outline.size();
            for (std::size_t i = 0; i < n && !inside; ++i) {
                const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
                // Inside the triangle (middle, a, b)?
                const auto cross = [](glm::vec2 u, glm::vec2 v) { return u.x * v.y - u.y * v.x; };
                const float c1 = cross(a, p), c2 = cross(b - a, p - a), c3 = cross(-b, p - b);
                inside = (c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0);
            }
            if (inside) img.Set(x, y, glm::vec4(1.0f));
        }
    }
    return img;
}

MeshData MakeMarkerMesh() {
    MeshData m;
    platform::AddFlatRing(m, -0.17f, 0.43f, 0.53f, 48);
    for (int k = 0; k < 4; ++k) {
        const std::size_t first = m.vertices.size();
        const std::vector<glm::vec2> tick = {{-0.06f, 0.55f}, {0.06f, 0.55f}, {0.0f, 0.68f}};
        platform::AddBevelledPrism(m, tick, -0.175f, -0.165f, 0.0f, 1);
        m.Transform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>() * k, {0, 1, 0}), first);
    }
    return m;
}

MeshData MakeLabelMesh() {
    // A badge that always faces the camera (the shape is drawn as a billboard): from any angle
    // the number reads upright and unmirrored, never foreshortened.
    MeshData m;
    platform::AddFacingQuad(m, {kBadgeSize, kBadgeSize});
    return m;
}

glm::vec3 DieFaceNormal(int face) {
    switch (face) {
        case 1:
            return {0, 1, 0};
        case 2:
            return {1, 0, 0};
        case 3:
            return {0, 0, 1};
        case 4:
            return {-1, 0, 0};
        case 5:
            return {0, 0, -1};
        case 6:
            return {0, -1, 0};
        default:
            return {0, 0, 0};
    }
}

MeshData MakeDieMesh() {
    MeshData m;
    platform::AddRoundedBox(m, {0, 0, 0}, {1, 1, 1}, 0.14f, 4);
    // The box is built one side after another (-x, +x, -y, +y, -z, +z) with equal vertex
    // counts; each side's 0..1 uv goes to its face's cell of the 3 x 2 picture.
    const std::size_t perSide = m.vertices.size() / 6;
    const glm::vec3 sides[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (int s = 0; s < 6; ++s) {
        int face = 1;
        for (int f = 1; f <= 6; ++f) {
            if (DieFaceNormal(f) == sides[s]) face = f;
        }
        const glm::vec2 cell(static_cast<float>((face - 1) % 3),
                             static_cast<float>((face - 1) / 3));
        for (std::size_t i = 0; i < perSide; ++i) {
            glm::vec2& uv = m.vertices[static_cast<std::size_t>(s) * perSide + i].uv;
            const glm::vec2 inner = glm::clamp(uv, 0.0f, 1.0f) * 0.96f + 0.02f;
            uv = (cell + inner) / glm::vec2(3.0f, 2.0f);
        }
    }
    return m;
}

MeshData MakeBoardBaseMesh() {
    MeshData m;
    platform::AddRoundedBox(m, {0.0f, kPlateTop * 0.5f - 0.1f, 0.0f},
                            {19.2f, kPlateTop + 0.2f, 19.2f}, 0.3f, 4);
    return m;
}

Image MakeDieTexture() {
    constexpr int kCell = 128;
    Image img(3 * kCell, 2 * kCell, glm::vec4(0.98f, 0.96f, 0.92f, 1.0f));
    const glm::vec4 dark(0.13f, 0.13f, 0.17f, 1.0f), red(0.86f, 0.12f, 0.12f, 1.0f);
    // Pip spots on a 3 x 3 grid, per face.
    static const std::vector<glm::ivec2> kPips[6] = {
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    };
    for (int face = 1; face <= 6; ++face) {
        const glm::vec2 origin(static_cast<float>((face - 1) % 3 * kCell),
                               static_cast<float>((face - 1) / 3 * kCell));
        for (glm::ivec2 p : kPips[face - 1]) {
            const glm::vec2 centre = origin + glm::vec2(32.0f + 32.0f * p.x, 32.0f + 32.0f * p.y);
            const float r = face == 1 ? 19.0f : 11.5f;
            img.FillCircle(centre, r, face == 1 || face == 4 ? red : dark);
        }
    }
    return img;
}

Image MakeNumberTexture(int number) {
    // A white disc in a dark ring with a bold dark digit of seven rounded segments, large enough
    // that its mipmaps keep the strokes apart at the badge's size on a 720p screen. The clear
    // corners carry the ring's colour, so filtering leaves no light fringe round the badge.
    constexpr int kSize = 256;
    const glm::vec4 ink(0.09f, 0.1f, 0.16f, 1.0f);
    Image img(kSize, kSize, glm::vec4(glm::vec3(ink), 0.0f));
    img.FillCircle({128, 128}, 126, ink);
    img.FillCircle({128, 128}, 114, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
    //  segments: 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left, 5 upper left, 6
    //  middle
    static constexpr bool kDigits[10][7] = {
        {1, 1, 1, 1, 1, 1, 0}, {0, 1, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 1, 0, 1}, {1, 1, 1, 1, 0, 0, 1},
        {0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 0, 0},
        {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1, 1},
    };
    const int d = std::abs(number) % 10;
    const float l = 84, r = 172, t = 56, mid = 128, b = 200, w = 30;
    const glm::vec4 seg[7] = {{l, t - w / 2, r, t + w / 2},    {r - w / 2, t, r + w / 2, mid},
                              {r - w / 2, mid, r + w / 2, b},  {l, b - w / 2, r, b + w / 2},
                              {l - w / 2, mid, l + w / 2, b},  {l - w / 2, t, l + w / 2, mid},
                              {l, mid - w / 2, r, mid + w / 2}};
    for (int s = 0; s < 7; ++s) {
        if (kDigits[d][s])
            img.FillRoundedRect({seg[s].x, seg[s].y}, {seg[s].z, seg[s].w}, w / 2, ink);
    }
    return img;
}

Image MakeBackground(int n, int width, int height) {
    // Sky moods: morning blue, noon, soft peach evening, mint; soft clouds at seeded places.
    static constexpr glm::vec3 kTop[4] = {
        {0.42f, 0.66f, 0.90f}, {0.36f, 0.60f, 0.88f}, {0.62f, 0.62f, 0.86f}, {0.45f, 0.74f, 0.80f}};
    static constexpr glm::vec3 kBottom[4] = {
        {0.86f, 0.93f, 0.98f}, {0.80f, 0.90f, 0.98f}, {0.99f, 0.86f, 0.78f}, {0.88f, 0.97f, 0.92f}};
    const int mood = ((n % 20) + 20) % 20 % 4;
    Image img(width, height);
    img.VerticalGradient(glm::vec4(kTop[mood], 1.0f), glm::vec4(kBottom[mood], 1.0f));
    unsigned seed = 2166136261u ^ static_cast<unsigned>(n * 16777619);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int c = 0; c < 7; ++c) {
        const glm::vec2 centre(next() * width, (0.08f + next() * 0.5f) * height);
        const float size = (0.04f + next() * 0.05f) * width;
        for (int p = 0; p < 6; ++p) {
            const glm::vec2 off((next() - 0.5f) * size * 2.4f, (next() - 0.3f) * size * 0.6f);
            img.FillCircle(centre + off, size * (0.55f + next() * 0.5f), glm::vec4(1, 1, 1, 0.22f));
        }
    }
    return img;
}

Image MakeDarkBackground(int width, int height) {
    Image img(width, height);
    img.VerticalGradient({0.02f, 0.03f, 0.08f, 1.0f}, {0.06f, 0.07f, 0.16f, 1.0f});
    unsigned seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int s = 0; s < 140; ++s) {
        const float a = 0.25f + next() * 0.6f;
        img.FillCircle({next() * width, next() * height}, 0.4f + next() * 0.9f,
                       glm::vec4(0.85f, 0.9f, 1.0f, a));
    }
    return img;
}

void InstallBoardArt(platform::Renderer& renderer) {
    using platform::Material;
    namespace ids = core::render_ids;
    for (int type = core::kAirport; type <= core::kFlyPath; ++type) {
        renderer.SetShape(type, MakeElementMesh(type),
                          {.billboard = false, .castsShadow = type != core::kFlyPath});
    }
    renderer.SetShape(ids::kShapeChess, MakeChessMesh());
    for (int c = 0; c < core::kColors; ++c) {
        renderer.SetShape(art::MarkedChessShape(c), MakeChessMesh(c));
        renderer.SetTexture(art::kTextureColourMarkFirst + c, MakeColourMarkTexture(c));
    }
    renderer.SetShape(ids::kShapeMarker, MakeMarkerMesh(),
                      {.billboard = false, .castsShadow = false, .material = art::kMaterialMarker});
    renderer.SetShape(ids::kShapeLabel, MakeLabelMesh(), {.billboard = true, .castsShadow = false});
    renderer.SetShape(art::kShapeDie, MakeDieMesh());
    // The plate lies under everything: it receives shadows and casts none worth drawing.
    renderer.SetShape(art::kShapeBoardBase, MakeBoardBaseMesh(),
                      {.billboard = false, .castsShadow = false});

    for (int scheme = 0; scheme < 2; ++scheme) {
        for (int c = 0; c < core::kColors; ++c) {
            const glm::vec3 colour = SchemeColour(scheme, c);
            Material tile;
            tile.colour = glm::vec4(colour, 1.0f);
            tile.specular = 0.0f;  // matt card: no highlight (and a cheaper shader)
            tile.shininess = 20.0f;
            renderer.SetMaterial(ids::BoardMaterial(c, scheme), tile);
            Material chess;
            chess.colour = glm::vec4(colour, 1.0f);
            chess.specular = 0.4f;
            chess.shininess = 40.0f;
            renderer.SetMaterial(ids::ChessMaterial(c, scheme), chess);
        }
        Material plate;
        plate.colour = scheme == 0 ? glm::vec4(0.98f, 0.95f, 0.87f, 1.0f)
                                   : glm::vec4(0.97f, 0.95f, 0.9f, 1.0f);
        plate.specular = 0.0f;
        renderer.SetMaterial(art::kMaterialBoardBase + scheme, plate);
    }
    Material night;
    night.colour = glm::vec4(0.16f, 0.17f, 0.23f, 1.0f);
    night.specular = 0.0f;
    renderer.SetMaterial(art::kMaterialNightPlate, night);
    Material marker;
    marker.colour = glm::vec4(1.0f, 0.92f, 0.45f, 0.9f);
    marker.unlit = true;
    marker.blend = platform::BlendMode::Additive;
    marker.doubleSided = true;
    renderer.SetMaterial(art::kMaterialMarker, marker);

    renderer.SetTexture(art::kTextureDie, MakeDieTexture());
    Material die;
    die.texture = art::kTextureDie;
    die.specular = 0.35f;
    die.shininess = 32.0f;
    renderer.SetMaterial(art::kMaterialDie, die);

    for (int n = 2; n <= 4; ++n) {
        renderer.SetTexture(art::kTextureLabelFirst + n - 2, MakeNumberTexture(n));
        Material label;
        label.texture = art::kTextureLabelFirst + n - 2;
        label.unlit = true;
        label.blend = platform::BlendMode::Alpha;
        renderer.SetMaterial(art::LabelMaterial(n), label);
    }
    renderer.SetTexture(art::kTextureDarkBackground, MakeDarkBackground());
    InstallEffectsArt(renderer);
}

void InstallBackground(platform::Renderer& renderer, int n) {
    renderer.SetTexture(art::kTextureBackground, MakeBackground(n));
}

}  // namespace skyrace::presentation
