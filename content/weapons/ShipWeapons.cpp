#include "content/weapons/ShipWeapons.h"

namespace wb {

void RegisterShipWeapons(ResourceRegistry& resources) {
    // The laser ship and the beam ship.
    static_cast<void>(resources);

    // The shield ship and the twin dragon.
}

}  // namespace wb
