#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

class LineRenderer;

/// A visible beam: stretches its line renderers and its end effect from its node to a world point. It
/// deals no damage; the beam's owner casts the ray and calls the planet.
class LaserController : public Cloneable<LaserController, Behaviour> {
  public:
    struct Settings {
        std::vector<ComponentRef<LineRenderer>> linesRender;
        NodeRef endLaser;
        bool isLookTotarget = false;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    /// Aims (when isLookTotarget) and stretches the beam so that it ends at `targetPos`, plus
    /// `addition_z_pos` along the node's z axis.
    void SetLaserToPos(Vec3 targetPos, float addition_z_pos);
};

}  // namespace wb
