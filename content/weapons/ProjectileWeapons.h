#pragma once

namespace wb {

class ResourceRegistry;

/// The small-rocket salvo, the big rocket, the three meteorites, the electric bomb and the warship: their
/// templates and effects under their resource paths, their launch steps in the weapon input loop, and the
/// dump's "weapons" section.
void RegisterProjectileWeapons(ResourceRegistry& resources);

}  // namespace wb
