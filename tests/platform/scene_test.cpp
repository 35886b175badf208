// Scene graph: transforms, re-parenting, find by path, active flags and lifetime.
#include "platform/scene.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace skyrace::platform {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// q and -q are the same rotation, so the size of the dot product is compared and not the
// components. It is the cosine of half the angle between the two, so a tolerance of 1e-4 lets
// through about 1.6 degrees.
void ExpectSameRotation(glm::quat a, glm::quat b) {
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, 1e-4f);
}

TEST(Euler, YawTurnsForwardTowardsPositiveX) {
    // Yaw 90 turns +z to +x, the convention of the board's yaw tables.
    ExpectNear(Yaw(90) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(Yaw(180) * glm::vec3(0, 0, 1), {0, 0, -1});
    // Rotations apply z first, then x, then y.
    const glm::quat q = QuatFromEuler({90, 90, 0});
    ExpectNear(q * glm::vec3(0, 0, 1), {0, -1, 0});  // pitch 90 turns +z down; yaw keeps it
    // This shows the order: pitch 90 takes +y to +z, and yaw 90 then takes it to +x. With the yaw
    // first, +y would end at +z.
    ExpectNear(q * glm::vec3(0, 1, 0), {1, 0, 0});
}

// One rotation can have several sets of angles: {180, 0, 0} is the same as {0, 180, 180}. The
// round trip is therefore judged by the rotation, and the angles need only lie in the range from 0
// up to, but not including, 360.
TEST(Euler, AnglesSurviveTheRoundTrip) {
    const glm::vec3 samples[] = {{0, 0, 0},    {0, 45, 0},      {0, 315, 0},
                                 {30, 60, 90}, {180, 0, 0},     {10, 200, 5},
                                 {80, 10, 20}, {300, 135, 350}, {0, 225, 180}};
    for (const glm::vec3& e : samples) {
        const glm::quat q = QuatFromEuler(e);
        const glm::vec3 back = EulerFromQuat(q);
        ExpectSameRotation(QuatFromEuler(back), q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // For a plain yaw the angles themselves are fixed, and 270 comes back as 270 and not as -90.
    ExpectNear(EulerFromQuat(Yaw(270)), {0, 270, 0});
}

struct ParentPose {
    const char* name;
    glm::vec3 position;
    glm::vec3 euler;
    // One number for all axes. A turned child below an uneven scale is sheared, which position,
    // rotation and scale together cannot express, so its world pose could not be kept.
    float scale;
};

// Names the row in failure messages.
void PrintTo(const ParentPose& c, std::ostream* os) {
    *os << c.name;
}

class ReparentTest : public ::testing::TestWithParam<ParentPose> {};

TEST_P(ReparentTest, KeepsTheWorldPose) {
    const ParentPose& p = GetParam();
    Node root("Root");
    Node& from = root.AddChild("From");
    from.SetLocalPosition({1, 2, 3});
    from.SetLocalRotation(Yaw(30));
    from.SetLocalScale(glm::vec3(1.5f));
    Node& grand = root.AddChild("Grand");
    grand.SetLocalPosition({-2, 0, 1});
    grand.SetLocalRotation(Yaw(45));
    // The target lies one level deeper than the old parent and below a turned node, so the new
    // local pose must take in the whole chain of ancestors and not just the direct parent.
    Node& to = grand.AddChild("To");
    to.SetLocalPosition(p.position);
    to.SetLocalRotation(QuatFromEuler(p.euler));
    to.SetLocalScale(glm::vec3(p.scale));

    Node& n = from.AddChild("N");
    n.SetLocalPosition({0.5f, 0.65f, -0.25f});
    n.SetLocalRotation(QuatFromEuler({10, 135, 0}));
    n.SetLocalScale(glm::vec3(0.8f));
    // Copied before the move, as the reference for the checks after it.
    const glm::vec3 pos = n.WorldPosition();
    const glm::quat rot = n.WorldRotation();
    const glm::vec3 scale = n.LossyScale();

    // The world scale is 1.5 * 0.8 = 1.2. In the Scaled row the local scale must therefore become
    // 1.2 / 2.5 = 0.48.
    n.SetParent(to);
    EXPECT_EQ(n.parent(), &to);
    EXPECT_EQ(from.childCount(), 0u);
    ExpectNear(n.WorldPosition(), pos);
    ExpectSameRotation(n.WorldRotation(), rot);
    ExpectNear(n.LossyScale(), scale);

    // Going back under the unchanged first parent must undo that compensation, here 1.2 / 1.5 =
    // 0.8, and give the first local values within rounding.
    n.SetParent(from);  // and back again
    ExpectNear(n.localPosition(), {0.5f, 0.65f, -0.25f});
    ExpectSameRotation(n.localRotation(), QuatFromEuler({10, 135, 0}));
    ExpectNear(n.localScale(), glm::vec3(0.8f));
}

INSTANTIATE_TEST_SUITE_P(
    Parents, ReparentTest,
    ::testing::Values(ParentPose{"Identity", {0, 0, 0}, {0, 0, 0}, 1.0f},
                      ParentPose{"Moved", {4, -1, 2}, {0, 0, 0}, 1.0f},
                      ParentPose{"Yawed", {0, 0, 0}, {0, 225, 0}, 1.0f},
                      ParentPose{"Tilted", {1, 1, 1}, {35, 70, 15}, 1.0f},
                      ParentPose{"Scaled", {0, 0, 0}, {0, 0, 0}, 2.5f},
                      ParentPose{"RotatedAndScaled", {3, 0.5f, -4}, {180, 90, 0}, 0.4f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Node, ReparentWithoutKeepingThePoseKeepsTheLocalValues) {
    Node root("Root");
    Node& a = root.AddChild("A");
    Node& b = root.AddChild("B");
    b.SetLocalPosition({10, 0, 0});
    Node& n = a.AddChild("N");
    n.SetLocalPosition({1, 0, 0});
    // With false the local position stays 1 and the node jumps in the world, from 1 to 10 + 1 =
    // 11.
    n.SetParent(b, false);
    ExpectNear(n.localPosition(), {1, 0, 0});
    ExpectNear(n.WorldPosition(), {11, 0, 0});
}

TEST(Node, ReparentIntoItselfOrItsOwnSubtreeIsIgnored) {
    Node root("Root");
    Node& a = root.AddChild("A");
    Node& b = a.AddChild("B");
    // Either call would close a loop in the tree, so both must leave it as it was.
    a.SetParent(b);
    a.SetParent(a);
    EXPECT_EQ(a.parent(), &root);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_TRUE(root.IsAncestorOf(b));
    EXPECT_FALSE(b.IsAncestorOf(a));
}

TEST(Node, ReparentAppendsAsLastChild) {
    Node root("Root");
    Node& a = root.AddChild("A");
    root.AddChild("B");
    Node& holder = root.AddChild("Holder");
    holder.AddChild("First");
    a.SetParent(holder);
    // B moves up to index 0 once A has left.
    ASSERT_EQ(root.childCount(), 2u);
    EXPECT_EQ(root.child(0).name(), "B");
    // The addresses are compared: a move hands over the node itself, so references to it stay
    // valid.
    EXPECT_EQ(&holder.child(1), &a);
}

TEST(Node, FindFollowsAPathOfChildNames) {
    Node root("Scene");
    Node& ui = root.AddChild("UI Root");
    Node& gui = ui.AddChild("GUIController");
    Node& first = gui.AddChild("Label");
    gui.AddChild("Label");  // a second of the same name: the first one is found
    // This one has no children. The lookup of "GUIController/Label" from the root ends here and
    // does not go on to the node of the same name below UI Root.
    root.AddChild("GUIController");
    EXPECT_EQ(root.Find("UI Root/GUIController"), &gui);
    EXPECT_EQ(root.Find("UI Root/GUIController/Label"), &first);
    EXPECT_EQ(ui.Find("GUIController"), &gui);
    EXPECT_EQ(root.Find(""), &root);
    EXPECT_EQ(root.Find("UI Root/Missing"), nullptr);
    EXPECT_EQ(root.Find("GUIController/Label"), nullptr);  // only direct children per level
    EXPECT_EQ(root.Find("Label"), nullptr);
}

TEST(Node, ActiveInHierarchyNeedsEveryAncestorActive) {
    Node root("Root");
    Node& a = root.AddChild("A");
    Node& b = a.AddChild("B");
    EXPECT_TRUE(b.ActiveInHierarchy());
    a.SetActive(false);
    // Switching off a parent leaves the child's own flag alone, which is why B is active again as
    // soon as it hangs under an active parent.
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.ActiveInHierarchy());
    b.SetParent(root);
    EXPECT_TRUE(b.ActiveInHierarchy());
    b.SetActive(false);
    EXPECT_FALSE(b.ActiveInHierarchy());
}

struct Removal : Behaviour {
    std::string* log;
    explicit Removal(std::string* l) : log(l) {}
    bool WantsUpdate() const override { return true; }
    // Appends the node's name, with "^" if it still has a parent. The node must still be usable at
    // this point, and the string must outlive it.
    void OnRemove() override { *log += node().name() + (node().parent() ? "^" : "") + " "; }
};

TEST(Node, DestroyTakesTheSubtreeAndEndsTheLifeTokens) {
    Node root("Root");
    std::string log;
    Node& a = root.AddChild("A");
    Node& b = a.AddChild("B");
    a.AddBehaviour<Removal>(&log);
    b.AddBehaviour<Removal>(&log);
    // The tokens only watch the nodes. They do not keep them alive, so they can be asked after the
    // nodes are gone.
    const WeakLife aLife = a.life(), bLife = b.life();
    EXPECT_EQ(root.behavioursInTree(), 2u);
    root.DestroyChild(b);  // not a direct child: ignored
    EXPECT_FALSE(bLife.expired());
    root.DestroyChild(a);
    EXPECT_TRUE(aLife.expired());
    EXPECT_TRUE(bLife.expired());
    EXPECT_EQ(root.childCount(), 0u);
    EXPECT_EQ(root.behavioursInTree(), 0u);
    // A comes first and without the mark, so it is cut from the root before its behaviour is
    // removed, and a parent is handled before its children.
    EXPECT_EQ(log, "A B^ ");  // the child still sees its parent when it is removed
}

TEST(Node, LifeViewsCopiedMovedAndResetAllSeeTheNodeGo) {
    WeakLife copied, assigned, moved, dropped;
    EXPECT_TRUE(copied.expired());  // a view of no node
    {
        Node n("N");
        const WeakLife first = n.life();
        copied = WeakLife(first);
        assigned = first;
        // An assignment that let go of its own view before copying would leave this one expired.
        const WeakLife& same = assigned;
        assigned = same;  // assigning a view to itself keeps it
        WeakLife temp = n.life();
        moved = std::move(temp);
        dropped = n.life();
        // reset lets go of this view alone, and the others on the same node stay valid.
        dropped.reset();
        EXPECT_FALSE(copied.expired());
        EXPECT_FALSE(assigned.expired());
        EXPECT_FALSE(moved.expired());
        EXPECT_TRUE(dropped.expired());
    }
    // The views outlive the node (the sanitizer build checks that none reads freed memory).
    EXPECT_TRUE(copied.expired());
    EXPECT_TRUE(assigned.expired());
    EXPECT_TRUE(moved.expired());
}

TEST(Node, BehaviourCountsFollowReparenting) {
    std::string log;  // outlives the tree: its removal at the end still writes here
    Node root("Root");
    Node& a = root.AddChild("A");
    Node& b = root.AddChild("B");
    Node& n = a.AddChild("N");
    n.AddBehaviour<Removal>(&log);
    EXPECT_EQ(a.behavioursInTree(), 1u);
    // The count leaves the old ancestors and joins the new ones. The root is above both places, so
    // its count stays at 1.
    n.SetParent(b);
    EXPECT_EQ(a.behavioursInTree(), 0u);
    EXPECT_EQ(b.behavioursInTree(), 1u);
    EXPECT_EQ(root.behavioursInTree(), 1u);
    EXPECT_EQ(b.GetBehaviour<Removal>(), nullptr);  // behaviours are found on the node itself
    EXPECT_NE(n.GetBehaviour<Removal>(), nullptr);
}

TEST(Node, SetWorldPositionAndRotationUnderATransformedParent) {
    Node root("Root");
    Node& parent = root.AddChild("Parent");
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalRotation(Yaw(90));
    parent.SetLocalScale(glm::vec3(2.0f));
    Node& n = parent.AddChild("N");
    // The offset from the parent is (3, -1.35, -4). Taking back the yaw of 90 and the scale of 2
    // gives a local position of (2, -0.675, 1.5).
    n.SetWorldPosition({4, 0.65f, -1});
    n.SetWorldRotation(Yaw(45));
    ExpectNear(n.WorldPosition(), {4, 0.65f, -1});
    ExpectSameRotation(n.WorldRotation(), Yaw(45));
    // 45 wanted in the world less 90 from the parent leaves -45. The local scale is untouched, so
    // the parent's 2 shows through below.
    ExpectSameRotation(n.localRotation(), Yaw(-45));
    ExpectNear(n.LossyScale(), glm::vec3(2.0f));
}

// World poses skip ancestors without rotation and scale; a node that turns, scales or is
// re-parented must stop (or start) being skipped. The matrix product is the reference.
TEST(Node, WorldPoseFollowsAncestorsThatStartOrStopTurningAndScaling) {
    Node root("Root");
    Node& a = root.AddChild("A");
    Node& b = a.AddChild("B");
    Node& c = b.AddChild("C");
    Node& other = root.AddChild("Other");
    a.SetLocalPosition({1, 0, 0});
    b.SetLocalPosition({0, 2, 0});
    c.SetLocalPosition({0, 0, 3});
    other.SetLocalPosition({-2, 1, 0});
    // The last matrix column is the world position. The other three carry the scale as their
    // length, 2 once A is scaled, so they are normalised before quat_cast, which expects a pure
    // rotation.
    auto expectMatchesMatrix = [&c] {
        ExpectNear(c.WorldPosition(), glm::vec3(c.WorldMatrix()[3]));
        const glm::mat3 m(c.WorldMatrix());
        const glm::mat3 unscaled(glm::normalize(m[0]), glm::normalize(m[1]), glm::normalize(m[2]));
        ExpectSameRotation(c.WorldRotation(), glm::quat_cast(unscaled));
    };
    expectMatchesMatrix();
    b.SetLocalEuler({0, 90, 0});
    expectMatchesMatrix();
    a.SetLocalScale({2, 2, 2});
    expectMatchesMatrix();
    ExpectNear(c.LossyScale(), glm::vec3(2.0f));
    // The identity rotation, with w first, and a scale of 1 make both nodes plain again, so this
    // step covers the change back.
    b.SetLocalRotation(glm::quat(1, 0, 0, 0));
    a.SetLocalScale(glm::vec3(1.0f));
    expectMatchesMatrix();
    // Sets the rotation through the world setter, which must update the skipping just as the local
    // setters do.
    b.SetWorldRotation(Yaw(30));
    expectMatchesMatrix();
    // Re-parenting with the pose kept gives B a rotation of its own under a plain parent.
    const glm::vec3 before = c.WorldPosition();
    b.SetParent(other);
    ExpectNear(c.WorldPosition(), before);
    expectMatchesMatrix();
    // The new parent starts to turn after B has joined it, so the change has to reach C through B.
    other.SetLocalEuler({0, -45, 0});
    expectMatchesMatrix();
}

// The pure yaw is remembered per angle; more angles than it remembers, asked twice over in
// an order that makes them share places, must each give the rotation computed afresh.
TEST(Euler, PureYawGivesTheComputedRotationForEveryAngle) {
    for (int round = 0; round < 2; ++round) {
        // Steps of 0.9 from -360 to 360 give 801 angles, negative ones included.
        for (int i = -400; i <= 400; ++i) {
            const float degrees = static_cast<float>(i) * 0.9f;
            const glm::quat expected = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
            const glm::quat q = QuatFromEuler({0.0f, degrees, 0.0f});
            // Compared exactly, because neighbouring angles are just 0.9 degrees apart.
            // ExpectSameRotation would accept the entry of a neighbour as equal.
            ASSERT_EQ(q.w, expected.w) << degrees;
            ASSERT_EQ(q.x, expected.x) << degrees;
            ASSERT_EQ(q.y, expected.y) << degrees;
            ASSERT_EQ(q.z, expected.z) << degrees;
        }
    }
}

}  // namespace
}  // namespace skyrace::platform
