#pragma once

#include <string_view>

namespace wb {

class Node;

/// What every damage dealer does first when it touches a collider: a collider tagged "shield" takes the
/// hit instead of the planet, through the TakeDamage of the weapon that owns it.
struct ShieldRule {
    static bool IsShield(std::string_view tag);
    /// TakeDamage on the weapon behaviour of `struck` (the node of the struck body, as a contact or a ray
    /// reports it); nothing when that node carries none.
    static void DamageStruck(Node* struck, float damage);
    /// TakeDamage on the first weapon behaviour found from `touched` up through its ancestors.
    static void DamageUpward(Node& touched, float damage);
};

}  // namespace wb
