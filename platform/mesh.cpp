/*
 * Builds solids and flat shapes as vertices and triangle indices appended to a MeshData, so
 * several calls can share one mesh. Each Add function that emits triangles notes where its indices
 * start, pushes vertices with their normals, emits triangles in either winding and lets
 * OrientTriangles turn the new ones at the end. Correct normals therefore decide the front faces.
 * Indices count from the start of the whole mesh, which is why builders take the vertex count as a
 * base before pushing.
 */
#include "platform/mesh.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace skyrace::platform {

namespace {

// Returns the new vertex's index in the whole mesh, ready for use in a triangle.
std::uint32_t Push(MeshData& mesh, glm::vec3 p, glm::vec3 n, glm::vec2 uv, glm::vec4 paint) {
    mesh.vertices.push_back(Vertex{p, n, uv, paint});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// Builders emit triangles in whatever order is handy; this turns every triangle appended since
// `firstIndex` so that its front face points the way its vertex normals do. It keeps the
// winding rule in one place instead of in every builder.
void OrientTriangles(MeshData& mesh, std::size_t firstIndex) {
    for (std::size_t i = firstIndex; i + 2 < mesh.indices.size(); i += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[i]];
        const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // A triangle without area has a zero cross product, fails this test and stays as it is;
        // builders may emit such triangles where points coincide.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) {
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        }
    }
}

// The corners must follow each other around the edge, in either direction, since the split runs
// along the diagonal from a to c.
void Quad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

}  // namespace

void MeshData::Append(const MeshData& other) {
    // Taken before the insertion: with 10 vertices present, index 2 of the other mesh becomes 12.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (std::uint32_t i : other.indices)
        indices.push_back(base + i);
}

void MeshData::Transform(const glm::mat4& m, std::size_t firstVertex) {
    // The inverse transpose keeps normals perpendicular to their surface when m scales the axes
    // unevenly. It needs an invertible m; a scale of zero on an axis has no inverse.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    for (std::size_t i = firstVertex; i < vertices.size(); ++i) {
        vertices[i].position = glm::vec3(m * glm::vec4(vertices[i].position, 1.0f));
        vertices[i].normal = glm::normalize(normalMatrix * vertices[i].normal);
    }
}

glm::vec3 MeshData::Min() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    // Starting from a real vertex rather than from zero keeps the origin out of the bounds of a
    // mesh that lies away from it.
    glm::vec3 m = vertices.front().position;
    for (const Vertex& v : vertices)
        m = glm::min(m, v.position);
    return m;
}

glm::vec3 MeshData::Max() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 m = vertices.front().position;
    for (const Vertex& v : vertices)
        m = glm::max(m, v.position);
    return m;
}

void AddRoundedBox(MeshData& mesh, glm::vec3 center, glm::vec3 size, float bevel, int segments,
                   glm::vec4 paint, bool withBottom) {
    const glm::vec3 half = size * 0.5f;
    // Capping the radius at the smallest half extent keeps the inner box from turning inside out.
    // A size of (4, 1, 2) with bevel 0.8 gives r = 0.5 and inner = (1.5, 0, 0.5).
    const float r = std::clamp(bevel, 0.0f, std::min({half.x, half.y, half.z}));
    const glm::vec3 inner = half - glm::vec3(r);
    segments = std::max(segments, 1);
    // Samples along one axis of a face: the flat part plus the rounded band at each end. A
    // point of the face grid is pushed onto the rounded surface by clamping it to the inner box
    // and stepping out by r along the difference; tan spacing makes the band's steps even.
    auto axisSamples = [&](float h) {
        std::vector<float> s;
        // With h = 1.5, r = 0.5 and one segment the samples are -2, -1.5, 1.5 and 2. The angle
        // stops at 45 degrees because the adjoining face rounds the other half of the edge.
        for (int k = segments; k >= 0; --k) {
            const float phi = glm::quarter_pi<float>() * static_cast<float>(k) / segments;
            s.push_back(-h - r * std::tan(phi));
        }
        for (int k = 0; k <= segments; ++k) {
            const float phi = glm::quarter_pi<float>() * static_cast<float>(k) / segments;
            s.push_back(h + r * std::tan(phi));
        }
        return s;
    };
    const std::size_t firstIndex = mesh.indices.size();
    // Each axis gives two opposite faces, with u and v as the remaining axes: for y (1) they are z
    // (2) and x (0).
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const std::vector<float> su = axisSamples(inner[u]);
        const std::vector<float> sv = axisSamples(inner[v]);
        for (float sign : {-1.0f, 1.0f}) {
            // This drops the lower face together with its half of the rounded edge, so the sides
            // end halfway round the lower bevel.
            if (!withBottom && axis == 1 && sign < 0.0f) continue;
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            for (std::size_t j = 0; j < sv.size(); ++j) {
                for (std::size_t i = 0; i < su.size(); ++i) {
                    glm::vec3 p(0.0f);
                    p[axis] = sign * (inner[axis] + r);
                    p[u] = su[i];
                    p[v] = sv[j];
                    // The nearest point of the inner box. Over the flat part it differs from p
                    // along the face's axis only, so the normal is straight; in the bands it
                    // differs along two or three axes and the normal tilts.
                    const glm::vec3 core = glm::clamp(p, -inner, inner);
                    glm::vec3 n = p - core;
                    const float len = glm::length(n);
                    // With no bevel p lies on the inner box itself and the difference has no
                    // direction, so the face's own axis serves as the normal.
                    if (len > 1e-6f) {
                        n /= len;
                    } else {
                        n = glm::vec3(0.0f);
                        n[axis] = sign;
                    }
                    // With r = 0.5 and a difference of (0.5, 0.5, 0), n is (0.707, 0.707, 0) and
                    // the point is drawn in to core + (0.354, 0.354, 0), on the rounded edge.
                    const glm::vec3 pos = r > 0.0f ? core + n * r : p;
                    // The samples run from -half to +half, so each face spans 0 to 1 in both
                    // directions, bevel included.
                    const glm::vec2 uv((su[i] / half[u]) * 0.5f + 0.5f,
                                       (sv[j] / half[v]) * 0.5f + 0.5f);
                    Push(mesh, center + pos, n, uv, paint);
                }
            }
            const auto w = static_cast<std::uint32_t>(su.size());
            for (std::uint32_t j = 0; j + 1 < sv.size(); ++j) {
                for (std::uint32_t i = 0; i + 1 < w; ++i) {
                    // Vertices lie in rows of w, so a + w is the point above a in the next row.
                    // The winding differs between faces and is settled by OrientTriangles.
                    const std::uint32_t a = base + j * w + i;
                    Quad(mesh, a, a + 1, a + w + 1, a + w);
                }
            }
        }
    }
    OrientTriangles(mesh, firstIndex);
}

// The outline's y becomes the mesh's z. The result has walls, a rounded rim and a top, but no
// underside. The outline must not repeat a corner in succession, since each edge's direction is
// normalised, and top must not lie below bottom.
void AddBevelledPrism(MeshData& mesh, std::span<const glm::vec2> outline, float bottom, float top,
                      float bevel, int segments, glm::vec4 paint) {
    const std::size_t n = outline.size();
    if (n < 3) return;
    segments = std::max(segments, 1);
    // The cap is the prism's height, which keeps the start of the rim at or above the bottom. The
    // width of the outline does not enter into it, so the caller chooses a bevel that fits.
    bevel = std::clamp(bevel, 0.0f, (top - bottom));
    glm::vec2 centroid(0.0f);
    for (glm::vec2 p : outline)
        centroid += p;
    centroid /= static_cast<float>(n);
    // Outward miter direction at each outline corner, so the rim keeps an even width.
    std::vector<glm::vec2> miter(n);
    std::vector<glm::vec2> edgeNormal(n);
    // Twice the signed area, of which only the sign matters: it tells which way round the outline
    // runs, so either direction gives outward normals. The square (0,0), (1,0), (1,1), (0,1) sums
    // to 2, and its first edge (1, 0) gets the normal (0, -1), away from the square.
    float area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    const float orient = area >= 0.0f ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 d = glm::normalize(outline[(i + 1) % n] - outline[i]);
        edgeNormal[i] = orient * glm::vec2(d.y, -d.x);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 m = glm::normalize(edgeNormal[(i + n - 1) % n] + edgeNormal[i]);
        // Dividing by the cosine of half the turn lengthens the miter so that both edges move by
        // the same distance. At a right angle c is 0.707 and the miter 1.414 long. The floor of
        // 0.25 limits it to 4 at very sharp corners.
        const float c = std::max(glm::dot(m, edgeNormal[i]), 0.25f);
        miter[i] = m / c;
    }
    const std::size_t firstIndex = mesh.indices.size();
    // Rings from the bottom of the wall up around the rounded rim to the top face's edge; each
    // outline corner is split per adjacent edge so walls keep flat, crisp-cornered normals.
    const float wallTop = top - bevel;
    struct Ring {
        float inset;
        float y;
        float tilt;  // 0: wall normal, 1: straight up
    };
    // With top 1, bevel 0.2 and two segments, the rings after the bottom one lie at heights 0.8,
    // 0.941 and 1 with insets 0, 0.059 and 0.2: a quarter circle from the wall to the top.
    std::vector<Ring> rings;
    rings.push_back({0.0f, bottom, 0.0f});
    for (int k = 0; k <= segments; ++k) {
        const float a = glm::half_pi<float>() * static_cast<float>(k) / segments;
        rings.push_back({bevel * (1.0f - std::cos(a)), wallTop + bevel * std::sin(a),
                         static_cast<float>(k) / segments});
    }
    for (std::size_t e = 0; e < n; ++e) {
        const std::size_t i0 = e, i1 = (e + 1) % n;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const Ring& ring : rings) {
            const float a = ring.tilt * glm::half_pi<float>();
            // Both ends of the edge share this normal, so a wall is shaded flat along its length
            // and turns upwards only through the rim.
            const glm::vec3 normal = glm::normalize(glm::vec3(
                edgeNormal[e].x * std::cos(a), std::sin(a), edgeNormal[e].y * std::cos(a)));
            for (std::size_t idx : {i0, i1}) {
                // Neighbouring walls compute the same point for a shared corner, so they meet
                // without a gap although each has its own vertices.
                const glm::vec2 p = outline[idx] - miter[idx] * ring.inset;
                Push(mesh, {p.x, ring.y, p.y}, normal, {p.x, p.y}, paint);
            }
        }
        for (std::uint32_t k = 0; k + 1 < rings.size(); ++k) {
            // Each ring added two vertices, so ring k starts at base + 2k and its successor at a +
            // 2.
            const std::uint32_t a = base + 2 * k;
            Quad(mesh, a, a + 1, a + 3, a + 2);
        }
    }
    // Top face: a fan from the centroid over the inset outline.
    const auto centre = Push(mesh, {centroid.x, top, centroid.y}, {0, 1, 0}, centroid, paint);
    const auto ringBase = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The same positions as the last rim ring, whose normal also points straight up, so the
        // shading runs on from rim to top without a crease.
        const glm::vec2 p = outline[i] - miter[i] * bevel;
        Push(mesh, {p.x, top, p.y}, {0, 1, 0}, p, paint);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // The modulo closes the fan from the last corner back to the first. Each corner must be in
        // straight view of the centroid, as in a convex outline, or triangles would overlap.
        mesh.indices.insert(
            mesh.indices.end(),
            {centre, ringBase + i, ringBase + (i + 1) % static_cast<std::uint32_t>(n)});
    }
    OrientTriangles(mesh, firstIndex);
}

// Turns a profile of (radius, height) points around the y axis. Nothing closes the ends, so a
// closed solid needs a profile that starts and ends at radius 0.
void AddLathe(MeshData& mesh, std::span<const glm::vec2> profile, int sides, glm::vec4 paint) {
    const std::size_t m = profile.size();
    if (m < 2) return;
    sides = std::max(sides, 3);
    const std::size_t firstIndex = mesh.indices.size();
    // Each profile segment gets its own pair of rings with the segment's normal, blended with
    // its neighbours' where the profile bends smoothly.
    auto segmentNormal = [&](std::size_t s) {
        // A segment going up, (0, 1), gives (1, 0), away from the axis; one going in towards the
        // axis, (-1, 0), gives (0, 1), upwards. The profile must therefore run from bottom to top
        // along the outside, or the normals and with them the front faces point inwards.
        const glm::vec2 d = profile[s + 1] - profile[s];
        return glm::normalize(glm::vec2(d.y, -d.x));  // (radial, up) pointing outwards
    };
    auto crisp = [&](std::size_t s0, std::size_t s1) {
        const glm::vec2 n0 = segmentNormal(s0), n1 = segmentNormal(s1);
        // 0.7 is the cosine of about 45.6 degrees: a bend of 45 degrees (0.707) is still smoothed,
        // while a right angle (0) keeps a hard edge.
        return glm::dot(n0, n1) < 0.7f;
    };
    for (std::size_t s = 0; s + 1 < m; ++s) {
        if (glm::length(profile[s + 1] - profile[s]) < 1e-6f) continue;
        glm::vec2 nBottom = segmentNormal(s), nTop = nBottom;
        // The segment below forms the same sum for its upper end, so both rings at a smooth joint
        // carry equal normals and no crease shows.
        if (s > 0 && !crisp(s - 1, s)) nBottom = glm::normalize(nBottom + segmentNormal(s - 1));
        if (s + 2 < m && !crisp(s, s + 1)) nTop = glm::normalize(nTop + segmentNormal(s + 1));
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        // One column more than there are sides: the last repeats the first position with u = 1, as
        // otherwise the final quad would run its texture backwards to u = 0.
        for (int k = 0; k <= sides; ++k) {
            const float a = glm::two_pi<float>() * static_cast<float>(k) / sides;
            const float c = std::cos(a), sn = std::sin(a);
            const float u = static_cast<float>(k) / sides;
            for (int end = 0; end < 2; ++end) {
                const glm::vec2 p = profile[s + end];
                const glm::vec2 nn = end == 0 ? nBottom : nTop;
                // The second texture coordinate is the height in mesh units, not a fraction of the
                // profile.
                Push(mesh, {p.x * c, p.y, p.x * sn},
                     glm::normalize(glm::vec3(nn.x * c, nn.y, nn.x * sn)), {u, p.y}, paint);
            }
        }
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k) {
            // Columns hold a lower and an upper vertex, so a + 2 and a + 3 belong to the next
            // column.
            const std::uint32_t a = base + 2 * k;
            Quad(mesh, a, a + 1, a + 3, a + 2);
        }
    }
    OrientTriangles(mesh, firstIndex);
}

// The quad lies level at the height of center, and size.y is its extent along z.
void AddFlatQuad(MeshData& mesh, glm::vec3 center, glm::vec2 size, glm::vec4 paint) {
    const std::size_t firstIndex = mesh.indices.size();
    const glm::vec2 h = size * 0.5f;
    const glm::vec3 up(0, 1, 0);
    const auto a = Push(mesh, center + glm::vec3(-h.x, 0, -h.y), up, {0, 0}, paint);
    const auto b = Push(mesh, center + glm::vec3(h.x, 0, -h.y), up, {1, 0}, paint);
    const auto c = Push(mesh, center + glm::vec3(h.x, 0, h.y), up, {1, 1}, paint);
    const auto d = Push(mesh, center + glm::vec3(-h.x, 0, h.y), up, {0, 1}, paint);
    Quad(mesh, a, b, c, d);
    OrientTriangles(mesh, firstIndex);
}

void AddFacingQuad(MeshData& mesh, glm::vec2 size, glm::vec4 paint) {
    const std::size_t firstIndex = mesh.indices.size();
    const glm::vec2 h = size * 0.5f;
    const glm::vec3 n(0, 0, -1);
    // The picture's v runs downwards, 1 at the lower edge and 0 at the upper, while u grows with
    // x. The quad is centred on the origin in the plane z = 0 and faces -z.
    const auto a = Push(mesh, {-h.x, -h.y, 0}, n, {0, 1}, paint);
    const auto b = Push(mesh, {h.x, -h.y, 0}, n, {1, 1}, paint);
    const auto c = Push(mesh, {h.x, h.y, 0}, n, {1, 0}, paint);
    const auto d = Push(mesh, {-h.x, h.y, 0}, n, {0, 0}, paint);
    Quad(mesh, a, b, c, d);
    OrientTriangles(mesh, firstIndex);
}

// Unlike in AddLathe, sides is used as given, so callers pass at least 3. An inner radius of 0
// gives a full disc, with u running around it and v from the inner edge to the outer.
void AddFlatRing(MeshData& mesh, float y, float inner, float outer, int sides, glm::vec4 paint) {
    const std::size_t firstIndex = mesh.indices.size();
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int k = 0; k <= sides; ++k) {
        const float a = glm::two_pi<float>() * static_cast<float>(k) / sides;
        const float c = std::cos(a), s = std::sin(a);
        const float u = static_cast<float>(k) / sides;
        Push(mesh, {inner * c, y, inner * s}, {0, 1, 0}, {u, 0}, paint);
        Push(mesh, {outer * c, y, outer * s}, {0, 1, 0}, {u, 1}, paint);
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k) {
        const std::uint32_t a = base + 2 * k;
        Quad(mesh, a, a + 1, a + 3, a + 2);
    }
    OrientTriangles(mesh, firstIndex);
}

// start is in degrees: radius 1, 4 sides and start 45 begin at (0.707, 0.707) and go on to
// (-0.707, 0.707). The first point is not repeated at the end, as AddBevelledPrism closes the
// outline itself and a repeated corner would give it an edge without direction.
std::vector<glm::vec2> CircleOutline(float radius, int sides, float start) {
    std::vector<glm::vec2> out;
    for (int k = 0; k < sides; ++k) {
        const float a = glm::radians(start) + glm::two_pi<float>() * static_cast<float>(k) / sides;
        out.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return out;
}

}  // namespace skyrace::platform
