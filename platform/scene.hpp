#pragma once
// Scene graph: named nodes in a parent/child hierarchy with local and world transforms, layers, an
// active flag, behaviours, render handles and box colliders. Nodes own their children; a node that
// is destroyed takes its children, its behaviours and (through its lifetime token) its tasks and
// tweens with it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/block_pool.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace skyrace::platform {

class Node;

/// Render layers; a light or camera selects layers by a bit mask of (1 << layer).
enum class Layer : std::uint8_t { Default = 0, Chess = 1, UI = 5 };

[[nodiscard]] constexpr std::uint32_t LayerBit(Layer layer) {
    return 1u << static_cast<unsigned>(layer);
}

/// Code attached to a node. Start runs before the first Update; OnRemove when the node goes.
class Behaviour {
  public:
    virtual ~Behaviour() = default;
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnRemove() {}
    /// Whether the frame loop calls Start and Update. Behaviours that only hold data (a piece's
    /// record, say) keep the default false: the frame loop never visits them, and virtual time
    /// can skip idle frames. Fixed for the behaviour's life.
    [[nodiscard]] virtual bool WantsUpdate() const { return false; }

    [[nodiscard]] Node& node() const { return *node_; }
    [[nodiscard]] bool started() const { return started_; }

  private:
    friend class Node;
    friend class FrameLoop;
    Node* node_ = nullptr;
    bool started_ = false;
};

/// What the renderer draws for a node: indices into its shape and material tables.
struct Renderable {
    int shape = -1;
    int material = -1;
    glm::vec4 tint{1.0f};
};

/// An axis-aligned box in the node's local space, used by ray and sphere casts.
struct BoxCollider {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    bool enabled = true;
};

/// A weak view of a node's existence, for the tasks, tweens and delayed calls it owns: the record
/// behind it outlives the node until the last view goes. A match lives on one thread, so the
/// count of views is a plain number (copying a view is the cost of a task, tween or wait).
class WeakLife {
  public:
    WeakLife() = default;
    WeakLife(const WeakLife& other) : record_(other.record_) {
        if (record_ != nullptr) ++record_->views;
    }
    WeakLife(WeakLife&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}
    WeakLife& operator=(const WeakLife& other) {
        if (record_ != other.record_) {
            reset();
            record_ = other.record_;
            if (record_ != nullptr) ++record_->views;
        }
        return *this;
    }
    WeakLife& operator=(WeakLife&& other) noexcept {
        if (this != &other) {
            reset();
            record_ = std::exchange(other.record_, nullptr);
        }
        return *this;
    }
    ~WeakLife() { reset(); }

    /// Whether the node has gone (or this views none).
    [[nodiscard]] bool expired() const { return record_ == nullptr || !record_->alive; }
    /// Stops viewing the node.
    void reset() {
        if (record_ != nullptr) Release(std::exchange(record_, nullptr));
    }

  private:
    friend class LifeToken;
    struct Record {
        std::uint32_t views;  // the node itself and every WeakLife on it
        bool alive;
    };
    static void Release(Record* record) {
        if (--record->views == 0) PoolFree(record, sizeof(Record));
    }
    Record* record_ = nullptr;
};

/// A node's own end of its life record: its WeakLife views expire when the token goes.
class LifeToken {
  public:
    LifeToken();
    ~LifeToken();
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;
    [[nodiscard]] WeakLife View() const {
        ++record_->views;
        WeakLife view;
        view.record_ = record_;
        return view;
    }

  private:
    WeakLife::Record* record_;
};

/// Degrees of yaw (about y), pitch (about x) and roll (about z) applied as z, then x, then y
/// rotations (roll first, yaw last); euler is (x, y, z) in degrees.
[[nodiscard]] glm::quat QuatFromEuler(glm::vec3 eulerDegrees);
[[nodiscard]] glm::vec3 EulerFromQuat(glm::quat q);
[[nodiscard]] inline glm::quat Yaw(float degrees) {
    return QuatFromEuler({0.0f, degrees, 0.0f});
}

class Node {
  public:
    explicit Node(std::string name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Nodes come from the block pool: a match builds and destroys a few hundred of them.
    static void* operator new(std::size_t size) { return PoolAllocate(size); }
    static void operator delete(void* node, std::size_t size) noexcept { PoolFree(node, size); }

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] Layer layer() const { return layer_; }
    void SetLayer(Layer layer) { layer_ = layer; }
    [[nodiscard]] bool activeSelf() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    /// Active itself and every ancestor active.
    [[nodiscard]] bool ActiveInHierarchy() const;

    // Hierarchy.
    [[nodiscard]] Node* parent() const { return parent_; }
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] Node& child(std::size_t i) const { return *children_[i]; }
    Node& AddChild(std::string name);
    Node& AddChild(std::unique_ptr<Node> node);
    /// Moves this node under newParent (must not be null or a descendant), appended as its last
    /// child. With keepWorldPose the world position, rotation and scale stay as they were.
    void SetParent(Node& newParent, bool keepWorldPose = true);
    /// Destroys a child (and its subtree) now. Ignored if it is not a child of this node.
    void DestroyChild(Node& child);
    /// Finds a descendant by a "/"-separated path of child names; the first match at each level.
    [[nodiscard]] Node* Find(std::string_view path) const;
    [[nodiscard]] bool IsAncestorOf(const Node& other) const;

    // Transform. Rotations are quaternions; scale is per axis.
    [[nodiscard]] glm::vec3 localPosition() const { return position_; }
    [[nodiscard]] glm::quat localRotation() const { return rotation_; }
    [[nodiscard]] glm::vec3 localScale() const { return scale_; }
    void SetLocalPosition(glm::vec3 p) { position_ = p; }
    void SetLocalRotation(glm::quat r) {
        rotation_ = r;
        UpdatePlain();
    }
    void SetLocalScale(glm::vec3 s) {
        scale_ = s;
        UpdatePlain();
    }
    void SetLocalEuler(glm::vec3 eulerDegrees) { SetLocalRotation(QuatFromEuler(eulerDegrees)); }

    [[nodiscard]] glm::mat4 LocalMatrix() const;
    [[nodiscard]] glm::mat4 WorldMatrix() const;
    [[nodiscard]] glm::vec3 WorldPosition() const;
    [[nodiscard]] glm::quat WorldRotation() const;
    [[nodiscard]] glm::vec3 LossyScale() const;
    void SetWorldPosition(glm::vec3 p);
    void SetWorldRotation(glm::quat r);

    // Behaviours.
    template <class T, class... Args>
    T& AddBehaviour(Args&&... args) {
        auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *behaviour;
        AttachBehaviour(std::move(behaviour));
        return ref;
    }
    /// The first behaviour that is a T. A behaviour of exactly type T (the usual case) is
    /// recognised by its type alone, without the cost of a cast through the hierarchy.
    template <class T>
    [[nodiscard]] T* GetBehaviour() const {
        for (const auto& b : behaviours_) {
            Behaviour& behaviour = *b;
            if (typeid(behaviour) == typeid(T)) return static_cast<T*>(b.get());
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        }
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Behaviour>>& behaviours() const {
        return behaviours_;
    }

    Renderable render;
    std::optional<BoxCollider> collider;

    /// A weak view of this node's existence for tasks and tweens that it owns.
    [[nodiscard]] WeakLife life() const { return life_.View(); }

    /// Behaviours that want frames on this node and all its descendants (lets the frame loop
    /// skip subtrees without any).
    [[nodiscard]] std::size_t behavioursInTree() const { return treeBehaviours_; }

  private:
    void AttachBehaviour(std::unique_ptr<Behaviour> behaviour);
    std::unique_ptr<Node> Detach();
    void AddTreeBehaviours(std::ptrdiff_t delta);
    /// No node from this one up rotates or scales: world offsets are local offsets added up.
    [[nodiscard]] bool TranslationOnly() const;
    /// The world position when TranslationOnly holds (its local offsets added up), else none.
    [[nodiscard]] std::optional<glm::vec3> PlainWorldPosition() const;
    void UpdatePlain() {
        plain_ = rotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) && scale_ == glm::vec3(1.0f);
    }

    std::string name_;
    Layer layer_ = Layer::Default;
    bool active_ = true;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale_{1.0f};
    // No rotation and unit scale: the node only offsets its children, so world poses skip it
    // (most nodes of a match: the root, the players, the pickers).
    bool plain_ = true;
    LifeToken life_;
    std::size_t treeBehaviours_ = 0;
};

/// Calls fn(node) for node and every descendant, parents before children.
template <class Fn>
void VisitTree(Node& node, Fn&& fn) {
    fn(node);
    for (std::size_t i = 0; i < node.childCount(); ++i)
        VisitTree(node.child(i), fn);
}

/// Calls fn(behaviour) for every behaviour of active nodes in the tree, parents first.
template <class Fn>
void VisitActiveBehaviours(Node& node, Fn&& fn) {
    if (node.behavioursInTree() == 0 || !node.activeSelf()) return;
    for (const auto& b : node.behaviours())
        fn(*b);
    for (std::size_t i = 0; i < node.childCount(); ++i)
        VisitActiveBehaviours(node.child(i), fn);
}

}  // namespace skyrace::platform
