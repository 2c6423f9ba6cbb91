/*
 * Recognises a shield by its tag and hands damage to a weapon's TakeDamage. One route asks the
 * struck node alone, the other climbs through its ancestors; both do nothing when no weapon is
 * found.
 */
#include "game/weapons/ShieldRule.h"

#include "engine/scene/Node.h"
#include "game/core/Tags.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

bool ShieldRule::IsShield(std::string_view tag) {
    return tag == Tags::Shield;
}

void ShieldRule::DamageStruck(Node* struck, float damage) {
    if (struck == nullptr) {
        return;
    }
    if (auto* weapon = struck->GetComponent<BaseWeaponController>()) {
        weapon->TakeDamage(damage);
    }
}

void ShieldRule::DamageUpward(Node& touched, float damage) {
    if (auto* weapon = touched.GetComponentInParent<BaseWeaponController>()) {
        weapon->TakeDamage(damage);
    }
}

}  // namespace wb
