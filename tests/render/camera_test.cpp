// Screen geometry of cameras: projection and its inverse, rays under screen points, and the
// picture's handedness (the camera's +x shows on the right, +y at the top).
#include <gtest/gtest.h>

#include "platform/camera.hpp"

namespace skyrace::platform {
namespace {

// Checks that projecting world points to the screen and casting back agree, for perspective,
// orthographic and part-screen cameras. Each parameterised test gets a fresh fixture, whose setup
// builds one posed camera on an 800x600 screen from the case's projection and viewport. The look
// rotation test stands apart and needs no camera.
struct CameraCase {
    const char* name;
    Projection projection;
    // Left, bottom, width and height as fractions of the screen: {0.5, 0.5, 0.5, 0.5} centres the
    // view on pixel (600, 450).
    glm::vec4 viewport;
};

class CameraGeometry : public ::testing::TestWithParam<CameraCase> {
  protected:
    void SetUp() override {
        // The position comes first because the aim depends on where the node stands.
        node.SetLocalPosition({3.0f, 12.0f, -9.0f});
        LookAt(node, {0.0f, 0.0f, 1.0f});
        camera = &node.AddBehaviour<Camera>();
        camera->projection = GetParam().projection;
        camera->fieldOfView = 30.0f;
        camera->orthographicSize = 6.0f;
        camera->viewport = GetParam().viewport;
        camera->SetScreenSize(800, 600);
    }
    Node node{"Camera"};
    Camera* camera = nullptr;
};

TEST_P(CameraGeometry, ScreenToWorldUndoesWorldToScreen) {
    for (glm::vec3 w : {glm::vec3(0, 0, 1), glm::vec3(2, 1, -1), glm::vec3(-3, 0.5f, 4)}) {
        const glm::vec3 s = camera->WorldToScreenPoint(w);
        const glm::vec3 back = camera->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::length(back - w), 0.0f, 1e-3f) << s.x << " " << s.y << " " << s.z;
    }
}

// Only x and y go into the ray, so the depth is recovered by projecting the target onto the
// direction, which works only if that direction has unit length.
TEST_P(CameraGeometry, TheRayUnderAPointPassesThroughIt) {
    const glm::vec3 target(1.5f, 0.25f, 2.0f);
    const glm::vec3 s = camera->WorldToScreenPoint(target);
    const Ray ray = camera->ScreenPointToRay({s.x, s.y});
    const float t = glm::dot(target - ray.origin, ray.direction);
    EXPECT_GT(t, 0.0f);
    EXPECT_NEAR(glm::length(ray.Point(t) - target), 0.0f, 1e-3f);
}

TEST_P(CameraGeometry, RightIsRightAndUpIsUp) {
    const glm::vec3 centre(0, 0, 1);
    const glm::quat r = node.WorldRotation();
    const glm::vec3 c = camera->WorldToScreenPoint(centre);
    EXPECT_GT(camera->WorldToScreenPoint(centre + r * glm::vec3(1, 0, 0)).x, c.x + 1.0f);
    EXPECT_GT(camera->WorldToScreenPoint(centre + r * glm::vec3(0, 1, 0)).y, c.y + 1.0f);
    // The looked-at point is the centre of the viewport, and in front of the camera.
    const glm::vec4 v = GetParam().viewport;
    EXPECT_NEAR(c.x, (v.x + v.z * 0.5f) * 800.0f, 0.01f);
    EXPECT_NEAR(c.y, (v.y + v.w * 0.5f) * 600.0f, 0.01f);
    // Screen z is a distance in world units, here about 15.9; it equals the straight-line distance
    // because this point lies on the view axis.
    EXPECT_NEAR(c.z, glm::length(centre - node.WorldPosition()), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CameraGeometry,
    ::testing::Values(
        CameraCase{"Perspective", Projection::Perspective, {0, 0, 1, 1}},
        CameraCase{"Orthographic", Projection::Orthographic, {0, 0, 1, 1}},
        CameraCase{"PerspectiveInACorner", Projection::Perspective, {0.5f, 0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LookRotation, TurnsPlusZOntoTheDirectionKeepingUpright) {
    // The third direction is not unit length, hence the normalising below; the last is parallel to
    // world up, where a cross product with up vanishes.
    for (glm::vec3 f :
         {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, -1, -1), glm::vec3(0, -1, 0)}) {
        const glm::quat q = LookRotation(f);
        EXPECT_NEAR(glm::length(q * glm::vec3(0, 0, 1) - glm::normalize(f)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(q * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);  // no roll
    }
}

}  // namespace
}  // namespace skyrace::platform
