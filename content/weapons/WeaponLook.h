#pragma once

#include <memory>
#include <string_view>

#include "content/weapons/WeaponMeshes.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace wb {

class LaserController;
class Node;
class ResourceRegistry;
class TrailRenderer;

/// The shared look of the launched weapons and their effects: flat metals with one emissive accent,
/// additive glows, fire, smoke and sparks. Content only; the weapons' code never sees it.
namespace weaponlook {

/// A lit material whose colours come from the mesh (white _Color), with a little shine.
MaterialPtr Metal(float glossiness = 0.45f);
/// A lit, glowing accent: `color` as albedo and `glow` added on top.
MaterialPtr Glow(Color color, float glow = 1.6f);
/// An additive particle or beam material ("_TintColor" 0.5 is neutral).
MaterialPtr Additive(Color tint = Color(0.5f));
/// The same for meshes (shells of light, rings): they glow evenly, not with the particles' soft dot.
MaterialPtr AdditiveSolid(Color tint);
/// An alpha-blended particle material, for smoke.
MaterialPtr Smoke(Color tint = Color(0.5f));

/// A child node named `name` that draws `mesh` with `material`.
Node& AddMesh(Node& parent, std::string_view name, std::shared_ptr<Mesh> mesh, MaterialPtr material);

/// A one-shot particle system: `count` particles at once, living `lifetime` seconds.
ParticleSystem& Burst(Node& node, int count, float lifetime, float speed, float size, Color start, Color end,
                      float endSize, MaterialPtr material);
/// A looping particle system emitting `rate` a second.
ParticleSystem& Stream(Node& node, float rate, float lifetime, float speed, float size, Color start,
                       Color end, float endSize, MaterialPtr material);

/// One additive line of a beam: a child `name` of the beam's node, from its origin one unit along +z (the
/// LaserController stretches it to the target), `startWidth` wide at the emitter and `endWidth` at the end.
void AddBeamLine(Node& beam, LaserController& laser, std::string_view name, float startWidth, float endWidth,
                 Color start, Color end);

/// An additive trail behind the node, cleared when the node goes back to its pool.
TrailRenderer& AddTrail(Node& node, float seconds, float width, Color start, Color end);

/// An explosion's body under `root`: a flash, a fireball that darkens into smoke, sparks and, when
/// `ring` > 0, a shock ring growing to that radius. `scale` sizes it all (1: about a unit across).
void AddBlast(Node& root, float scale, float ring, Color fire);

/// Copies the sound template at `path` onto a child of `node` that plays it when the node is spawned;
/// nothing when the build has no such sound.
void AddSound(Node& node, ResourceRegistry& resources, std::string_view path, float volume = 1.0f);

}  // namespace weaponlook
}  // namespace wb
