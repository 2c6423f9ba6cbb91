/*
 * Turns the pooled weapons, effects and shells that are out into a JSON array. Capture walks the
 * world's root nodes, merges the DumpState of their behaviours into one state object per node, and
 * rounds the finished entry. Register hooks Capture into the state dump under a section name.
 */
#include "game/weapons/WeaponsDump.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/Node.h"
#include "game/core/StateDump.h"
#include "game/util/Pool.h"
#include "game/util/PoolMember.h"
#include "game/weapons/BaseBullet.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

namespace {

// Rounded like the rest of the dump, so that runs compare without float noise in the last digits.
void RoundNumbers(nlohmann::json& value) {
    if (value.is_number_float()) {
        // 1.2345678 becomes 1.23457. Adding 0.0 turns a negative zero, which a tiny negative value
        // rounds to, into plain zero.
        value = std::round(value.get<double>() * 1e5) / 1e5 + 0.0;
    } else if (value.is_structured()) {
        for (nlohmann::json& item : value) {
            RoundNumbers(item);
        }
    }
}

// A key already in `state` is overwritten. States that are not objects are skipped, because
// `update` throws on them.
void Merge(nlohmann::json& state, const nlohmann::json& more) {
    if (more.is_object()) {
        state.update(more);
    }
}

}  // namespace

nlohmann::json WeaponsDump::Capture(const World& world) {
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < world.RootCount(); ++i) {
        const Node& node = *world.Root(i);
        const auto* member = node.GetComponent<PoolMember>();
        // Nodes resting in a pool are inactive and drop out here, as do roots that came from no
        // pool.
        if (!node.ActiveSelf() || node.IsDestroyed() || member == nullptr || member->myPool == nullptr) {
            continue;
        }
        const auto weapons = node.GetComponents<BaseWeaponController>();
        const auto effects = node.GetComponents<BaseEffectController>();
        const auto shells = node.GetComponents<BaseBullet>();
        if (weapons.empty() && effects.empty() && shells.empty()) {
            continue;
        }
        // One node may carry several behaviours, as the warship does with its steering. On equal
        // keys effects override weapons, and shells override both.
        nlohmann::json state = nlohmann::json::object();
        for (const BaseWeaponController* weapon : weapons) {
            Merge(state, weapon->DumpState());
        }
        for (const BaseEffectController* effect : effects) {
            Merge(state, effect->DumpState());
        }
        for (const BaseBullet* shell : shells) {
            Merge(state, shell->DumpState());
        }
        const Vec3 p = node.Position();
        nlohmann::json entry = {
            {"name", node.name},
            {"template", member->myPool->prefab ? member->myPool->prefab->Name() : std::string()},
            {"kind", !weapons.empty() ? "weapon" : (!effects.empty() ? "effect" : "shell")},
            {"position", {p.x, p.y, p.z}},
            {"state", std::move(state)},
        };
        // Done on the whole entry, so the position and the nested state are rounded alike.
        RoundNumbers(entry);
        out.push_back(std::move(entry));
    }
    return out;
}

void WeaponsDump::Register() {
    StateDump::AddSection("weapons", [] {
        // Without an engine the section is still an array, just an empty one.
        const Engine* engine = Engine::Find();
        return engine != nullptr ? Capture(engine->world) : nlohmann::json::array();
    });
}

}  // namespace wb
