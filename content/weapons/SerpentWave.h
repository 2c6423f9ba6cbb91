#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

/// Content behaviour: a side-to-side wave that runs down a segmented body from the neck to the tail, so
/// that a serpent slithers while its rig lays it along its path. It sways the models under each child
/// of `body` (their local x), never the segments the rig moves.
class SerpentWave : public Cloneable<SerpentWave, Behaviour> {
  public:
    /// What it is authored with; a template copy takes these whole (and `body` points into the copy).
    struct Settings {
        NodeRef body;
        /// Sway at the middle of the body, in the segments' units; none at the neck.
        float amplitude = 0.3f;
        /// Segments per whole wave.
        float wavelength = 12.0f;
        /// Waves per second travelling toward the tail.
        float frequency = 0.6f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    SerpentWave() = default;
    SerpentWave(const SerpentWave& other) : Cloneable(other), settings(other.settings) {}

    void Update() override;
};

}  // namespace wb
