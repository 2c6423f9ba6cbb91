#pragma once

namespace wb {

class ResourceRegistry;

/// Registers "Effects/base explosion": the small, short burst the held laser leaves at its hit point
/// every frame (a flash and a few sparks that return the node to its pool after 0.4 s).
void RegisterBaseExplosion(ResourceRegistry& resources);

}  // namespace wb
