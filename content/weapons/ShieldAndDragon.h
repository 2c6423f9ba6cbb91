#pragma once

namespace wb {

class ResourceRegistry;

/// "Weapons/ShipShield2": the shield ship, its three drones and its tinted shield.
void RegisterShieldShip(ResourceRegistry& resources);
/// "Weapons/Cyber Twin Dragon": the armoured two-headed serpent, its body rig, head beams and attack.
void RegisterTwinDragon(ResourceRegistry& resources);

}  // namespace wb
