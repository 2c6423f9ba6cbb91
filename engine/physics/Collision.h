#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Math.h"

namespace wb {

class Collider;
class Node;
class Rigidbody;

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

/// What `OnCollisionEnter` receives: the first contact with the other collider. The pointers stay
/// valid for the callback; keep a NodeRef to hold on to the other node beyond it.
struct Collision {
    Vec3 point{0.0f};
    /// Surface normal at the contact, pointing from the other collider toward this one.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Collider* collider = nullptr;
    std::string tag;
    /// The other collider's body, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The node of the other collider's body, else the other collider's own node.
    Node* node = nullptr;
};

/// The nearest hit of a ray cast.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    std::string tag;
    Rigidbody* rigidbody = nullptr;
    /// The node of the collider's body, else the collider's own node.
    Node* node = nullptr;
};

}  // namespace wb
