#pragma once

namespace wb {

class Node;
class ResourceRegistry;

// The builders behind RegisterProjectileWeapons, one file each.

/// "Effects/Rocket explosion", "Effects/Big explosion", "Effects/Meteor explosion",
/// "Effects/Electric explosion", "Effects/Shell explosion" and "Effects/Shockwave".
void RegisterWeaponEffects(ResourceRegistry& resources);
/// "Weapons/Smallrocket" and "Weapons/Bigrocket".
void RegisterRockets(ResourceRegistry& resources);
/// "Weapons/Asteroid1", "Weapons/Asteroid2" and "Weapons/Asteroid3".
void RegisterAsteroids(ResourceRegistry& resources);
/// "Weapons/ElectricBomb".
void RegisterElectricBomb(ResourceRegistry& resources);
/// "Weapons/Warship1" and its shell.
void RegisterWarship(ResourceRegistry& resources);

/// Puts a template's root on `layer` and makes the weapon and shell layers ignore each other and
/// themselves in the running engine's physics.
void UseWeaponLayer(Node& root, int layer);

}  // namespace wb
