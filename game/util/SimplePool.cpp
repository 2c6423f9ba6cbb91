/*
 * Reuses instances of templates instead of building and destroying them each time. The static
 * functions find or create one pool per template, keyed by the template's address, and pass the
 * work on to it. A pool hands out its most recently returned instance and builds a new one only
 * when no live one is free. The PoolMember on an instance points back to its pool, so a return
 * needs nothing but the node.
 */
#include "game/util/SimplePool.h"

#include <algorithm>

#include <string>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/util/PoolMember.h"

namespace wb {

Pool::Pool(TemplatePtr prefabTemplate, int initialQuantity) : prefab(std::move(prefabTemplate)) {
    // Only reserves room on the free stack: no instance is built here, and a negative quantity
    // counts as zero.
    inactive.reserve(static_cast<size_t>(std::max(initialQuantity, 0)));
}

Node& Pool::Spawn(Vec3 position, Quat rotation) {
    Node* node = nullptr;
    while (!inactive.empty() && node == nullptr) {
        const NodeRef top = inactive.back();
        inactive.pop_back();
        node = top.Get();  // one destroyed with its scene while it was free is skipped
    }
    if (node == nullptr) {
        node = &Create(position, rotation);
    } else {
        if (auto* member = node->GetComponent<PoolMember>()) {
            // Cleared before the node is activated, so that if it goes back while waking, Despawn
            // pushes it onto the stack again.
            member->inFreeStack = false;
        }
        lastObjectActive = NodeRef(*node);
        // The pose is set before activation because code run on enabling may read it, as
        // BaseBullet does to get its flight direction.
        node->SetPosition(position);
        node->SetRotation(rotation);
        node->SetActive(true);
    }
    Expect(!node->IsDestroyed(), [this] {
        return "SimplePool::Spawn: an instance of \"" + prefab->Name() +
               "\" was destroyed as it woke; return it with SimplePool::Despawn instead";
    });
    return *node;
}

Node& Pool::Create(Vec3 position, Quat rotation) {
    PoolMember* member = nullptr;
    // The membership comes first, so that an instance that goes back as it wakes goes back here.
    Node& created =
        Engine::Get().world.Instantiate(prefab->Root(), &position, &rotation, nullptr, [&](Node& copy) {
            // The number is read before it is raised: a template named "Rock" yields "Rock (1)",
            // then "Rock (2)".
            copy.name = prefab->Name() + " (" + std::to_string(nextId) + ")";
            ++nextId;
            member = &copy.AddComponent<PoolMember>();
            member->myPool = this;
            lastObjectActive = NodeRef(copy);
        });
    // An instance already back on the free stack must stay inactive, or it would be live and free
    // at once.
    if (!created.IsDestroyed() && !member->inFreeStack) {
        created.SetActive(true);  // an inactive template root
    }
    return created;
}

void Pool::Despawn(Node& node) {
    node.SetActive(false);
    auto* member = node.GetComponent<PoolMember>();
    // Tested after the deactivation, so if disabling the node returns it a second time, only the
    // inner call pushes it.
    if (member != nullptr && !member->inFreeStack && !node.IsDestroyed()) {
        member->inFreeStack = true;
        inactive.emplace_back(node);
    }
    // Reset whichever instance comes back: after spawning A and then B, returning A also makes
    // GetLastActiveobj give null.
    lastObjectActive.Reset();
}

std::unordered_map<const Template*, std::unique_ptr<Pool>>& SimplePool::pools() {
    // Pools hold their template, so a template's address is never reused for another while its pool lives.
    static std::unordered_map<const Template*, std::unique_ptr<Pool>> map;
    return map;
}

void SimplePool::Init(const TemplatePtr& prefab, int quantity) {
    // An existing pool is kept as it is, so a later call's quantity has no effect.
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
    // With `force` an inactive node still reaches its pool, where inFreeStack keeps it from being
    // pushed twice.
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

std::vector<SimplePool::PoolStats> SimplePool::Stats() {
    std::vector<PoolStats> stats;
    for (const auto& [tmpl, pool] : pools()) {
        int free = 0;
        for (const NodeRef& ref : pool->inactive) {
            // An instance destroyed while free keeps its stack entry until Spawn pops it, so only
            // live references count.
            free += ref ? 1 : 0;
        }
        // nextId starts at 1 and rises with each instance built, so a value of 4 means 3 were
        // made.
        stats.push_back({pool->prefab->Name(), pool->nextId - 1, free});
    }
    std::sort(stats.begin(), stats.end(),
              [](const PoolStats& a, const PoolStats& b) { return a.name < b.name; });
    return stats;
}

}  // namespace wb
