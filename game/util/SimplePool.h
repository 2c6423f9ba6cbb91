#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Template.h"
#include "game/util/Pool.h"

namespace wb {

class Node;

/// Per-template pools of instances. Weapons, effects, sound emitters and popups are never destroyed during
/// play: they are taken from here and returned here.
class SimplePool {
  public:
    static constexpr int DEFAULT_POOL_SIZE = 3;

    /// Creates the template's pool unless it has one (an empty template does nothing).
    static void Init(const TemplatePtr& prefab, int quantity = DEFAULT_POOL_SIZE);
    /// A free instance of the template (or a new one), placed at the pose and then activated.
    static Node& Spawn(const TemplatePtr& prefab, Vec3 position, Quat rotation);
    /// Returns an instance to its pool (deactivating it). A node that no pool made is destroyed instead.
    static void Despawn(Node& node, bool force = false);
    /// The instance handed out by the latest Spawn of the template, unless any instance went back since.
    static Node* GetLastActiveobj(const TemplatePtr& prefab);

    /// One pool as the state dump reports it: its template's name, instances made, and free ones.
    struct PoolStats {
        std::string name;
        int created = 0;
        int free = 0;
    };
    /// Every pool, in template-name order.
    static std::vector<PoolStats> Stats();

  private:
    static std::unordered_map<const Template*, std::unique_ptr<Pool>>& pools();
};

}  // namespace wb
