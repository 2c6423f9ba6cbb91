#pragma once

namespace wb {

class ResourceRegistry;

/// The laser ship, the beam ship, the shield ship and the twin dragon: their templates and effects under
/// their resource paths and their launch steps in the weapon input loop.
void RegisterShipWeapons(ResourceRegistry& resources);

}  // namespace wb
