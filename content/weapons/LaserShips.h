#pragma once

namespace wb {

class ResourceRegistry;

/// "Weapons/Lasership1" (the laser ship) and "Weapons/Lasership2" (the beam ship).
void RegisterLaserShips(ResourceRegistry& resources);

}  // namespace wb
