#pragma once

#include <limits>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/NodeRef.h"

namespace wb {

class World;

enum class Space { Self, World };

/// A scene node: name, tag, layer, transform, active flag, children and components.
///
/// Nodes are owned by their parent, or by their world (root nodes) or template; everyone else holds a
/// NodeRef. The local transform is plain data; world getters compose the parents on demand.
class Node {
  public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    Vec3 localPosition{0.0f};
    Quat localRotation = kIdentity;
    Vec3 localScale{1.0f};

    // --- hierarchy ---
    Node* Parent() const { return parent_; }
    Node& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* Child(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Moves the node after its siblings (SetSiblingIndex clamps to the end of the list).
    void SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }
    /// Moves this node under `parent` (nullptr: to the root of its world). By default the world pose is kept.
    void SetParent(Node* parent, bool worldPositionStays = true);
    /// A new child at the end of the child list, in the same world (or template) as this node.
    Node& CreateChild(std::string childName);
    bool IsChildOf(const Node& ancestor) const;
    /// The world the node lives in, or nullptr for a template node.
    World* GetWorld() const { return world_; }
    NodeRef Ref() const { return NodeRef(this); }

    // --- activity ---
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    /// Root nodes so marked are kept when another scene loads.
    void DontDestroyOnLoad();
    bool SurvivesSceneLoad() const { return surviveSceneLoad_; }
    bool IsDestroyed() const { return destroyed_; }

    // --- transform ---
    Vec3 Position() const;
    void SetPosition(Vec3 position);
    Quat Rotation() const;
    void SetRotation(Quat rotation);
    void SetPositionAndRotation(Vec3 position, Quat rotation);
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const { return wb::EulerAngles(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Euler(degrees)); }
    Vec3 LocalEulerAngles() const { return wb::EulerAngles(localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Euler(degrees); }
    Mat4 LocalMatrix() const { return TRS(localPosition, localRotation, localScale); }
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 localPoint) const;
    Vec3 InverseTransformPoint(Vec3 worldPoint) const;
    Vec3 TransformDirection(Vec3 localDirection) const { return Rotation() * localDirection; }
    Vec3 InverseTransformDirection(Vec3 worldDirection) const {
        return glm::inverse(Rotation()) * worldDirection;
    }
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 Right() const { return Rotation() * kRight; }
    /// Turns the node so that +z points along `forward` (world up kept as up).
    void SetForward(Vec3 forward) { SetRotation(LookRotation(forward, kUp)); }
    /// The shortest turn that brings +y onto `up`.
    void SetUp(Vec3 up) { SetRotation(FromToRotation(kUp, up)); }
    /// The shortest turn that brings +x onto `right`.
    void SetRight(Vec3 right) { SetRotation(FromToRotation(kRight, right)); }
    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 up = kUp);

    // --- components ---
    /// Adds a component. On an active node of a world it wakes (Awake, OnEnable) inside this call.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    /// This node first, then its descendants depth-first; inactive nodes are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy() && world_ != nullptr) {
            return nullptr;
        }
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (!includeInactive && !child->activeSelf_) {
                continue;
            }
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n != nullptr; n = n->parent_) {
            if (auto* t = n->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    Component* ComponentAt(int index) const;

  private:
    friend class World;
    friend class NodeRef;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeSelf_) {
            return;
        }
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (const auto& child : children_) {
            child->CollectInChildren<T>(out, includeInactive);
        }
    }
    void Attach(std::unique_ptr<Component> component);
    std::unique_ptr<Node> DetachFromParent();

    Node* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool activeSelf_ = true;
    bool surviveSceneLoad_ = false;
    bool destroyed_ = false;
};

/// A reference to a component on a node; copies made while instantiating follow the node copy, and it
/// reads as empty once the node is gone.
template <class T>
class ComponentRef {
  public:
    ComponentRef() = default;
    ComponentRef(T* component) {  // NOLINT: implicit
        if (component != nullptr) {
            Node& node = component->GetNode();
            node_ = NodeRef(node);
            for (int i = 0; i < node.ComponentCount(); ++i) {
                if (node.ComponentAt(i) == component) {
                    index_ = i;
                }
            }
        }
    }
    T* Get() const {
        Node* node = node_.Get();
        return node == nullptr ? nullptr : dynamic_cast<T*>(node->ComponentAt(index_));
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* t = Get();
        Expect(t != nullptr, "ComponentRef: the component is gone");
        return t;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const ComponentRef&) const = default;

  private:
    NodeRef node_;
    int index_ = -1;
};

}  // namespace wb
