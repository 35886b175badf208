#include "platform/sphere_cast.hpp"

#include <algorithm>
#include <cmath>

namespace skyrace::platform {

namespace {

/// The box in world space: its centre, its three unit axes and the half extent along each.
struct WorldBox {
    glm::vec3 centre;
    glm::vec3 axis[3];
    float half[3];
};

WorldBox ToWorld(const Node& node, const BoxCollider& box) {
    const glm::mat4 m = node.WorldMatrix();
    WorldBox w{};
    w.centre = glm::vec3(m * glm::vec4(box.center, 1.0f));
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 column(m[i]);
        const float length = glm::length(column);
        w.axis[i] = length > 0.0f ? column / length : glm::vec3(0.0f);
        w.half[i] = 0.5f * std::abs(box.size[i]) * length;
    }
    return w;
}

float Distance(const WorldBox& w, glm::vec3 p) {
    const glm::vec3 d = p - w.centre;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float outside = std::max(std::abs(glm::dot(d, w.axis[i])) - w.half[i], 0.0f);
        sum += outside * outside;
    }
    return std::sqrt(sum);
}

/// The first distance t in [0, maxDistance] at which the sphere touches the box, or a negative
/// number. The distance from the moving centre to a convex box is convex in t, so its minimum is
/// found by ternary search and the first touch by bisection before it.
float FirstTouch(const WorldBox& w, const Ray& ray, float radius, float maxDistance) {
    auto at = [&](float t) { return Distance(w, ray.Point(t)); };
    if (at(0.0f) <= radius) return 0.0f;
    float lo = 0.0f, hi = maxDistance;
    for (int i = 0; i < 80; ++i) {
        const float a = lo + (hi - lo) / 3.0f, b = hi - (hi - lo) / 3.0f;
        if (at(a) < at(b)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    const float nearest = 0.5f * (lo + hi);
    if (at(nearest) > radius) return -1.0f;
    lo = 0.0f;
    hi = nearest;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (at(mid) <= radius) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

void Cast(Node& node, const Ray& ray, float radius, float maxDistance, std::uint32_t mask,
          std::vector<CastHit>& hits) {
    if (!node.activeSelf()) return;
    if (node.collider && node.collider->enabled && (LayerBit(node.layer()) & mask) != 0) {
        const float t = FirstTouch(ToWorld(node, *node.collider), ray, radius, maxDistance);
        if (t >= 0.0f) hits.push_back({&node, t});
    }
    for (std::size_t i = 0; i < node.childCount(); ++i)
        Cast(node.child(i), ray, radius, maxDistance, mask, hits);
}

}  // namespace

void SphereCastAll(Node& root, const Ray& ray, float radius, float maxDistance,
                   std::uint32_t layerMask, std::vector<CastHit>& hits) {
    if (!root.ActiveInHierarchy()) return;
    Cast(root, ray, radius, maxDistance, layerMask, hits);
}

}  // namespace skyrace::platform
