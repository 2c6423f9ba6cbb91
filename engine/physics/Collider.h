#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/physics/NodePoseCache.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Component.h"

namespace wb {

class FieldCollider;
class Node;
class PhysicsWorld;
class Rigidbody;

/// What every collider is authored with; each collider type's Settings adds its shape.
struct ColliderSettings {
    /// A trigger reports entries (`OnTriggerEnter`) instead of contacts and blocks nothing.
    bool isTrigger = false;
    bool operator==(const ColliderSettings&) const = default;
};

/// Base of every collider. Its node gives it the tag and the layer (0..31). A collider moves with the
/// nearest active `Rigidbody` on its node or an ancestor; without one it is static (it may still be moved
/// by code or tweens, and bodies are swept against that motion).
///
/// Each collider type holds its authored values in a public `settings` (a ColliderSettings with its
/// shape), which a template copy takes whole; the motion history here starts fresh in a copy.
class Collider : public Component {
  public:
    /// The part of the type's `settings` that every collider has.
    virtual const ColliderSettings& CommonSettings() const = 0;
    bool IsTrigger() const { return CommonSettings().isTrigger; }

    /// The body this collider moves with, or nullptr.
    Rigidbody* AttachedRigidbody() const;
    const std::string& Tag() const;
    int Layer() const;

    /// The shape in world space at the node's current pose (nullopt for a density field).
    virtual std::optional<physics::WorldShape> ComputeWorldShape() const = 0;
    virtual const FieldCollider* AsField() const { return nullptr; }

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider() = default;
    /// Where the node puts a point `center` of its space, with the node's world rotation and axis scales;
    /// composed again only when the node or a parent moved since the last call.
    struct Placement {
        Vec3 centre;
        Quat rotation;
        Vec3 scale;  // lengths of the node's world axes
    };
    Placement Place(Vec3 center) const;
    /// The copy starts with no motion history (the settings live in the collider type).
    Collider(const Collider& other) : Component(other) {}

  private:
    friend class PhysicsWorld;
    uint32_t id_ = 0;  // new on every enable, so a pooled collider starts with no remembered contacts
    bool hasPrevious_ = false;
    physics::WorldShape previous_;  // pose at the end of the last step: the start of this step's sweep
    NodePoseCache pose_;
    mutable Quat poseRotation_ = kIdentity;
    mutable Vec3 poseScale_{1.0f};
    // The body last found, with the node and parents it was found along and Rigidbody::LiveChanges() then.
    static constexpr int kBodyChainDepth = 8;  // deeper chains are searched every time
    mutable Rigidbody* body_ = nullptr;
    mutable uint64_t bodyChanges_ = 0;  // 0: not searched yet
    mutable std::array<const Node*, kBodyChainDepth> bodyChain_{};
    mutable int bodyChainDepth_ = 0;
};

/// A sphere of `radius` around `center` (node space); the radius scales with the largest axis scale.
class SphereCollider : public Cloneable<SphereCollider, Collider> {
  public:
    struct Settings : ColliderSettings {
        Vec3 center{0.0f};
        float radius = 0.5f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const ColliderSettings& CommonSettings() const override { return settings; }
    std::optional<physics::WorldShape> ComputeWorldShape() const override;
};

/// A box of `size` around `center`, in node space (so it turns and scales with the node).
class BoxCollider : public Cloneable<BoxCollider, Collider> {
  public:
    struct Settings : ColliderSettings {
        Vec3 center{0.0f};
        Vec3 size{1.0f};
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const ColliderSettings& CommonSettings() const override { return settings; }
    std::optional<physics::WorldShape> ComputeWorldShape() const override;
};

/// A capsule along local axis `direction` (0 x, 1 y, 2 z) of total `height` (caps included).
class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
  public:
    struct Settings : ColliderSettings {
        Vec3 center{0.0f};
        float radius = 0.5f;
        float height = 2.0f;
        int direction = 1;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const ColliderSettings& CommonSettings() const override { return settings; }
    std::optional<physics::WorldShape> ComputeWorldShape() const override;
};

}  // namespace wb
