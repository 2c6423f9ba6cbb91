#include "game/util/SimplePool.h"

#include <string>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/util/PoolMember.h"

namespace wb {

Pool::Pool(TemplatePtr prefabTemplate, int initialQuantity) : prefab(std::move(prefabTemplate)) {
    inactive.reserve(static_cast<size_t>(std::max(initialQuantity, 0)));
}

Node& Pool::Spawn(Vec3 position, Quat rotation) {
    Node* node = nullptr;
    while (!inactive.empty()) {
        const NodeRef top = inactive.back();
        inactive.pop_back();
        lastObjectActive = top;
        if (Node* alive = top.Get()) {
            node = alive;
            break;
        }
        // Destroyed with its scene while it was free: skip it.
    }
    if (node == nullptr) {
        Node& created = Engine::Get().world.Instantiate(*prefab, position, rotation);
        created.name = prefab->Name() + " (" + std::to_string(nextId) + ")";
        ++nextId;
        created.AddComponent<PoolMember>().myPool = this;
        lastObjectActive = NodeRef(created);
        node = &created;
    } else if (auto* member = node->GetComponent<PoolMember>()) {
        member->inFreeStack = false;
    }
    node->SetPosition(position);
    node->SetRotation(rotation);
    node->SetActive(true);
    return *node;
}

void Pool::Despawn(Node& node) {
    node.SetActive(false);
    auto* member = node.GetComponent<PoolMember>();
    if (member != nullptr && !member->inFreeStack && !node.IsDestroyed()) {
        member->inFreeStack = true;
        inactive.emplace_back(node);
    }
    lastObjectActive.Reset();
}

std::unordered_map<const Template*, std::unique_ptr<Pool>>& SimplePool::pools() {
    // Pools hold their template, so a template's address is never reused for another while its pool lives.
    static std::unordered_map<const Template*, std::unique_ptr<Pool>> map;
    return map;
}

void SimplePool::Init(const TemplatePtr& prefab, int quantity) {
    if (!prefab || pools().contains(prefab.get())) {
        return;
    }
    pools().emplace(prefab.get(), std::make_unique<Pool>(prefab, quantity));
}

Node& SimplePool::Spawn(const TemplatePtr& prefab, Vec3 position, Quat rotation) {
    Expect(prefab != nullptr, "SimplePool::Spawn: no template given (was its resource path loaded?)");
    Init(prefab, DEFAULT_POOL_SIZE);
    return pools().at(prefab.get())->Spawn(position, rotation);
}

void SimplePool::Despawn(Node& node, bool force) {
    auto* member = node.GetComponent<PoolMember>();
    if (member == nullptr || member->myPool == nullptr) {
        Log::Info("Object '" + node.name + "' wasn't spawned from a pool. Destroying it instead.");
        Destroy(node);
        return;
    }
    if (!node.ActiveSelf() && !force) {
        return;  // already returned: harmless
    }
    member->myPool->Despawn(node);
}

Node* SimplePool::GetLastActiveobj(const TemplatePtr& prefab) {
    if (!prefab) {
        return nullptr;
    }
    auto it = pools().find(prefab.get());
    return it == pools().end() ? nullptr : it->second->lastObjectActive.Get();
}

}  // namespace wb
