#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace wb {
class Camera;
class LineRenderer;
class ParticleSystem;
}  // namespace wb

namespace wb::sandbox {

class SandboxPlanet;

/// The sandbox's input: drag to orbit the camera around the planet, click to blast a crater, hold Space
/// for a laser that burns a trench under the pointer, B to throw a rock at the pointer, R to reset the
/// planet (and clear the rocks), F3 to show what physics tests (rays, sweeps, contacts), P to log the
/// profile, F11 for full screen, Escape to quit.
class SandboxController : public Cloneable<SandboxController, Behaviour> {
  public:
    struct Settings {
        float distance = 41.0f;
        float yawDegrees = 0.0f;
        float pitchDegrees = 10.0f;
        float craterRadius = 1.1f;
        float burnRadius = 0.45f;
        /// The beam burns every this many frames.
        int burnEveryFrames = 6;

        NodeRef planet;
        NodeRef beamCore;
        NodeRef beamGlow;
        NodeRef sparks;
        NodeRef fire;
        NodeRef smoke;
        /// Throws burning debris out of a fresh crater (pooled drifting particles with trails).
        NodeRef debris;
        /// Thrown from the muzzle toward the pointer; the oldest goes when there are more than maxRocks.
        TemplatePtr rockPrefab;
        float throwSpeed = 30.0f;
        int maxRocks = 12;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    SandboxController() = default;
    /// The copy starts with no drag or burn under way, and throws no rocks of the original's.
    SandboxController(const SandboxController& other) : Cloneable(other), settings(other.settings) {}

    void Start() override;
    void Update() override;

  private:
    void PlaceCamera();
    /// Where the beam and the rocks come from: above and to the side of the camera, as from an orbiting
    /// ship.
    Vec3 Muzzle(const Camera& camera) const;
    void UpdateLaser(Camera& camera, SandboxPlanet& body);
    void ThrowRock(Camera& camera, SandboxPlanet& body);
    void ClearRocks();
    void ToggleDebugDraw();

    Vec2 pressPosition_{0.0f};
    bool dragging_ = false;
    int burnFrame_ = 0;
    std::vector<NodeRef> rocks_;  // oldest first
};

}  // namespace wb::sandbox
