/*
 * Builds and walks a tree of nodes whose local transforms combine, parent by parent, into world
 * poses. A node is owned by its parent's child list, so moving one means taking its pointer out
 * with Detach and handing it to AddChild, which also keep the behaviour counts of the ancestors
 * right. World poses are computed on request by walking up parent_, with shortcuts for nodes that
 * only offset their children. Those shortcuts trust plain_, so code that writes rotation_ or
 * scale_ must call UpdatePlain afterwards.
 */
#include "platform/scene.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace skyrace::platform {

namespace {

/// The rotation of a pure yaw, remembered per thread for the last angles asked (a match turns
/// pieces to the same few board angles over and over, and a sine and cosine cost far more than
/// the look-up). Keyed by the exact bits of the angle, so the value is the one computed.
glm::quat CachedYaw(float degrees) {
    struct Entry {
        std::uint32_t bits = 0;
        bool valid = false;
        glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
    };
    thread_local std::array<Entry, 64> cache{};
    const auto bits = std::bit_cast<std::uint32_t>(degrees);
    // The multiplication spreads the float's bits and the shift keeps the top six, giving a slot
    // from 0 to 63. Two angles that share a slot simply replace each other, since the full bits
    // are compared before use.
    Entry& e = cache[(bits * 0x9e3779b1u) >> 26];
    if (!e.valid || e.bits != bits) {
        e.bits = bits;
        e.valid = true;
        e.q = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
    }
    return e.q;
}

}  // namespace

glm::quat QuatFromEuler(glm::vec3 e) {
    const glm::vec3 r = glm::radians(e);
    // A pure yaw (the usual case) needs one rotation; the product below gives the same value.
    if (r.x == 0.0f && r.z == 0.0f) return CachedYaw(e.y);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// Angles come back in [0, 360), as one triple that gives the same rotation and not always the one
// put in: pitch is extracted between -90 and 90 degrees, so (120, 0, 0) returns as about (60, 180,
// 180).
glm::vec3 EulerFromQuat(glm::quat q) {
    // Inverse of QuatFromEuler (R = Ry * Rx * Rz).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float x, y, z;
    glm::extractEulerAngleYXZ(glm::mat4(m), y, x, z);
    auto wrap = [](float d) {
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        return d >= 360.0f ? 0.0f : d;  // -1e-6 + 360 rounds to 360
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

LifeToken::LifeToken()
    : record_(::new (PoolAllocate(sizeof(WeakLife::Record))) WeakLife::Record{1, true}) {}

// The flag is cleared before the token's own count is given up, because Release frees the record
// when no view is left. Otherwise the last WeakLife frees it later.
LifeToken::~LifeToken() {
    record_->alive = false;
    WeakLife::Release(record_);
}

Node::Node(std::string name) : name_(std::move(name)) {}

// OnRemove runs here while the node's subtree is still whole. The life token is a member,
// destroyed after this body, so weak views of this node are not yet expired during these calls.
Node::~Node() {
    for (auto& b : behaviours_)
        b->OnRemove();
    // Children go first, deepest first, so their removal code still sees their parents.
    while (!children_.empty())
        children_.pop_back();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->active_) return false;
    }
    return true;
}

Node& Node::AddChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

// Keeps treeBehaviours_ equal to the node's own updating behaviours plus those of its children's
// subtrees, by applying the change to this node and each ancestor.
void Node::AddTreeBehaviours(std::ptrdiff_t delta) {
    for (Node* n = this; n != nullptr; n = n->parent_) {
        n->treeBehaviours_ =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n->treeBehaviours_) + delta);
    }
}

Node& Node::AddChild(std::unique_ptr<Node> node) {
    node->parent_ = this;
    if (node->treeBehaviours_ > 0)
        AddTreeBehaviours(static_cast<std::ptrdiff_t>(node->treeBehaviours_));
    children_.push_back(std::move(node));
    return *children_.back();
}

// Returns ownership of the node with its subtree intact, or null for a root, which has no parent
// to take it from.
std::unique_ptr<Node> Node::Detach() {
    if (parent_ == nullptr) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
    // The pointer is moved out before the erase, which would otherwise destroy this node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    if (treeBehaviours_ > 0)
        parent_->AddTreeBehaviours(-static_cast<std::ptrdiff_t>(treeBehaviours_));
    parent_ = nullptr;
    return self;
}

bool Node::IsAncestorOf(const Node& other) const {
    for (const Node* n = other.parent_; n != nullptr; n = n->parent_) {
        if (n == this) return true;
    }
    return false;
}

// Does nothing for the node itself, a descendant (which would make a cycle) or a root, whose owner
// is not in the tree. Passing the current parent moves the node to the end of its children.
void Node::SetParent(Node& newParent, bool keepWorldPose) {
    if (&newParent == this || IsAncestorOf(newParent) || parent_ == nullptr) return;
    const glm::vec3 oldScale = parent_->LossyScale();
    const glm::vec3 newScale = newParent.LossyScale();
    if (oldScale == glm::vec3(1.0f) && newScale == glm::vec3(1.0f)) {
        // Unscaled parents (the usual case): rotations and offsets compose without matrices.
        const glm::vec3 worldPos = WorldPosition();
        const glm::quat worldRot = WorldRotation();
        std::unique_ptr<Node> self = Detach();
        newParent.AddChild(std::move(self));
        if (!keepWorldPose) return;
        if (const std::optional<glm::vec3> offset = newParent.PlainWorldPosition()) {
            position_ = worldPos - *offset;
            rotation_ = glm::normalize(worldRot);
        } else {
            const glm::quat inv = glm::inverse(newParent.WorldRotation());
            position_ = inv * (worldPos - newParent.WorldPosition());
            rotation_ = glm::normalize(inv * worldRot);
        }
        UpdatePlain();
        return;
    }
    const glm::mat4 world = WorldMatrix();
    std::unique_ptr<Node> self = Detach();
    newParent.AddChild(std::move(self));
    if (!keepWorldPose) return;
    const glm::mat4 local = glm::inverse(newParent.WorldMatrix()) * world;
    position_ = glm::vec3(local[3]);
    // Column lengths of the local matrix are the scale, and dividing by them leaves the pure
    // rotation. An unscaled node moved under a parent of scale 2 gets scale 0.5.
    glm::vec3 s{glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                glm::length(glm::vec3(local[2]))};
    scale_ = s;
    const glm::mat3 r(glm::vec3(local[0]) / s.x, glm::vec3(local[1]) / s.y,
                      glm::vec3(local[2]) / s.z);
    rotation_ = glm::normalize(glm::quat_cast(r));
    UpdatePlain();
}

// Detaching first takes the subtree out of the ancestors' counts, and the child's OnRemove then
// sees a null parent().
void Node::DestroyChild(Node& child) {
    if (child.parent_ != this) return;
    std::unique_ptr<Node> doomed = child.Detach();
    doomed.reset();
}

// An empty path gives this node, and "a/" gives the same as "a". There is no backtracking: if the
// first "a" has no "b", "a/b" fails even when a later sibling named "a" has one.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : current->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

bool Node::TranslationOnly() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->plain_) return false;
    }
    return true;
}

std::optional<glm::vec3> Node::PlainWorldPosition() const {
    // WorldPosition's sum, in its order, in the walk that checks that every node is plain.
    glm::vec3 p = position_;
    for (const Node* n = this;;) {
        if (!n->plain_) return std::nullopt;
        n = n->parent_;
        if (n == nullptr) return p;
        p += n->position_;
    }
}

// Scale applies first, then rotation, then offset: with scale 2 and offset x = 3, a point at x = 1
// lands at x = 5.
glm::mat4 Node::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position_);
    m *= glm::mat4_cast(rotation_);
    return glm::scale(m, scale_);
}

glm::mat4 Node::WorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    for (const Node* n = parent_; n != nullptr; n = n->parent_)
        m = n->LocalMatrix() * m;
    return m;
}

glm::vec3 Node::WorldPosition() const {
    // Walk up applying each parent's scale, rotation and offset (no matrices).
    glm::vec3 p = position_;
    for (const Node* n = parent_; n != nullptr; n = n->parent_) {
        p = n->plain_ ? p + n->position_ : n->rotation_ * (n->scale_ * p) + n->position_;
    }
    return p;
}

glm::quat Node::WorldRotation() const {
    glm::quat r = rotation_;
    for (const Node* n = parent_; n != nullptr; n = n->parent_) {
        if (!n->plain_) r = n->rotation_ * r;
    }
    return r;
}

// Multiplies scales axis by axis and leaves rotations out, so a parent of (2, 1, 1) gives (2, 1,
// 1) even to a child turned 90 degrees.
glm::vec3 Node::LossyScale() const {
    glm::vec3 s = scale_;
    for (const Node* n = parent_; n != nullptr; n = n->parent_) {
        if (!n->plain_) s *= n->scale_;
    }
    return s;
}

void Node::SetWorldPosition(glm::vec3 p) {
    if (parent_ == nullptr) {
        position_ = p;
        return;
    }
    const std::optional<glm::vec3> offset = parent_->PlainWorldPosition();
    position_ =
        offset ? p - *offset : glm::vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(p, 1.0f));
}

// World rotation is the parent's times the local one, so the parent's inverse goes on the left:
// world yaw 120 under a parent at yaw 90 stores yaw 30.
void Node::SetWorldRotation(glm::quat r) {
    rotation_ = parent_ == nullptr || parent_->TranslationOnly()
                    ? r
                    : glm::inverse(parent_->WorldRotation()) * r;
    UpdatePlain();
}

void Node::AttachBehaviour(std::unique_ptr<Behaviour> behaviour) {
    behaviour->node_ = this;
    // Asked after node_ is set, so an override may use node(), and before the move empties the
    // pointer.
    const bool counted = behaviour->WantsUpdate();
    behaviours_.push_back(std::move(behaviour));
    if (counted) AddTreeBehaviours(1);
}

}  // namespace skyrace::platform
