#pragma once
// Sphere casts against the box colliders of a scene: a sphere swept along a ray reports every
// collider it touches within a distance, with the distance along the ray at which it first
// touches (0 when it starts inside or touching). Picking uses it to forgive taps beside small
// pieces.
#include <cstdint>
#include <vector>

#include "platform/camera.hpp"
#include "platform/scene.hpp"

namespace skyrace::platform {

struct CastHit {
    Node* node = nullptr;
    float distance = 0.0f;  // along the ray, to the sphere's centre when it first touches
};

/// Every enabled collider of an active node below `root` (itself included) on a layer of
/// `layerMask` that a sphere of `radius` moving along `ray` from its origin touches within
/// `maxDistance`, in tree order (parents first), appended to `hits`. Colliders are boxes in
/// their node's space, turned and scaled with the node.
void SphereCastAll(Node& root, const Ray& ray, float radius, float maxDistance,
                   std::uint32_t layerMask, std::vector<CastHit>& hits);

}  // namespace skyrace::platform
