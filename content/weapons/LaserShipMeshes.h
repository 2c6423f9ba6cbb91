#pragma once

#include <memory>

#include "engine/render/Mesh.h"

namespace wb::lasershipmesh {

// The two ships' models, built with the weapons' MeshBuilder. Both point their nose along +z, where
// their beam leaves: the laser ship's belly and the beam ship's muzzle face the planet.

/// The laser ship: a silver saucer, its tinted dome on the -z side, a dark rim band and a gunmetal
/// emitter housing underneath, about 2.1 units across.
std::shared_ptr<Mesh> MakeSaucerHull();
/// Its one accent, drawn with a glowing material: the lamps around the rim and on the upper hull, and the
/// emitter's lens.
std::shared_ptr<Mesh> MakeSaucerLights();

/// The beam ship's spinning part: a pale ceramic spindle with three swept blades, each ending in a pod,
/// about 2.3 units across and 1.8 long.
std::shared_ptr<Mesh> MakeBeamShipHull();
/// Its accent, glowing: the muzzle ring, the pods' bands and the engine at the tail.
std::shared_ptr<Mesh> MakeBeamShipLights();

}  // namespace wb::lasershipmesh
