#pragma once

#include <memory>

namespace wb {

class Node;
class World;

/// Base of everything attached to a node: behaviours and engine components (renderers, colliders,
/// bodies, cameras, UI rectangles). A component is copied when its node is instantiated from a template,
/// so every concrete type implements Clone (derive from Cloneable<T> to get it for free).
///
/// A type keeps what a template authors in one public `settings` struct (plain, with defaults and a
/// defaulted ==), which its copy constructor takes whole; run-time state stays outside it and starts
/// fresh in a copy. A type with nothing else can keep the defaulted copy. The clone test in
/// tests/content has a case per component type.
///
/// Lifecycle, driven by the world: Awake once, when its node is first active in the hierarchy of a
/// world (templates never wake); OnEnable every time it becomes active and enabled; OnDisable every
/// time that ends; OnDestroy once when the node is destroyed, if it had woken.
class Component {
  public:
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    Node& GetNode() const { return *node_; }
    bool Enabled() const { return enabled_; }
    /// Enables or disables this component alone (OnEnable/OnDisable when its node is active).
    void SetEnabled(bool enabled);
    /// True between OnEnable and OnDisable.
    bool IsActiveAndEnabled() const { return live_; }

    virtual std::unique_ptr<Component> Clone() const = 0;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  protected:
    Component() = default;
    /// Copies the settings of a component (its enabled flag); the runtime state starts fresh.
    Component(const Component& other) : enabled_(other.enabled_) {}

  private:
    friend class Node;
    friend class World;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
    bool destroyed_ = false;
};

/// Implements Clone with the copy constructor of `Derived`.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace wb
