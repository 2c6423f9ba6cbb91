#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/platform/Platform.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "game/core/GameTypes.h"

namespace wb {

class Camera;
class LaserController;
class MarchingCubesHullComponent;
class VoxelVolumeComponent;
class SphereBrushComponent;
class DecalBrushComponent;

/// How a brush paints the planet's surfaces with a crater.
enum class PaintType : int {
    PaintSphere = 0,
    PaintShape = 1,
};

/// The destructible planet: its voxel body and painted surfaces, the damage every weapon deals, the
/// weapon input loop of gameplay, the home carousel and the switches between planets and modes.
///
/// One class whose work is split over files by concern: PlanetMgr.cpp (body and reset),
/// PlanetMgrDamage.cpp, PlanetMgrInput.cpp (the weapon input loop) and PlanetMgrCarousel.cpp.
class PlanetMgr : public Cloneable<PlanetMgr, Behaviour> {
  public:
    static inline PlanetMgr* instance = nullptr;

    /// Authored in the scene (template values); a copy takes these whole.
    struct Settings {
        WeaponType weaponSelected = WeaponType::None;
        NodeRef trContainSurface;
        ComponentRef<LaserController> laserWeapon;
        ComponentRef<Camera> maincam;
        ComponentRef<SphereBrushComponent> sphereBrush;
        ComponentRef<DecalBrushComponent> decalBrush;
        NodeRef targetPlanet;
        NodeRef trContainCam;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    // --- found or kept at run time ---
    ComponentRef<MarchingCubesHullComponent> marchingCubes_Multi;
    ComponentRef<VoxelVolumeComponent> targetVoxelGenerator;
    bool isRotatePlanet = false;
    /// Game time of each weapon's last launch, indexed by WeaponType value.
    std::array<float, 11> last_mark_spawns{};
    PlanetType currentPlanet = PlanetType::Earth;
    RoutineHandle routineCheckUsingWeapon;
    RoutineHandle routineCheckSlidePlanet;
    PlatformId currentPlatform = PlatformId::Desktop;
    Vec3 posLeft{-30.0f, -0.15f, -0.15f};
    Vec3 posRight{30.0f, -0.15f, -0.15f};
    Vec3 posCenter{-0.15f, -0.15f, -0.15f};
    Vec3 scalePlanetCenter{5.51f};
    Vec3 scalePlanetLeftRight{2.0f};
    Vec3 def_Euler_Surface{-90.0f, 0.0f, 0.0f};
    bool isSlidingPlanet = false;
    NodeRef go_core_fake;
    NodeRef trPointSpawnWeapon;
    Vec3 startMarkInputPos{0.0f};
    Vec2 deltaMousePos{0.0f};
    float currentAngleX = 0.0f;
    float currentAngleY = 0.0f;
    bool isUsingWeapon = false;

    PlanetMgr() = default;
    /// The copy finds or starts its run-time state afresh.
    PlanetMgr(const PlanetMgr& other) : Cloneable(other), settings(other.settings) {}

    // --- body and reset ---
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    /// Makes the planet whole: clears the paint of surface `_index` and its children, regenerates the
    /// volume, allows every weapon at once, raises onSwitchPlanet, and puts the rig at yaw -30, pitch 0.
    void ResetPlanet(int _index);

    // --- damage (every weapon) ---
    /// A timed crater that digs from `pos` toward the planet centre, one step per frame for `power` frames.
    void DestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                      float radiusSurface, float hardness);
    /// An immediate crater at `pos`, applied `power` times.
    void ForceDestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                           float radiusSurface, float hardness);
    /// Paint only: the volume is not touched.
    void ClearSurfaceAtPos(Vec3 pos, PaintType paintType, float radiusSurface, float hardness);
    /// One frame of the held laser.
    void LaserDestroy();

    // --- the weapon input loop ---
    Routine ieCheckUsingWeapon();
    /// True when the press may act on the world: not over a widget (one finger on phones).
    bool isClickOverUI() const;

    // --- carousel and switching ---
    void BackToHome();
    void EnterGameplay();
    void SwitchPlanet(int _index);
    void SlidePlanet(bool isSlideForward, bool iskeepCurrentPos);
    void SlidePlanet(int _currentPlanet, bool isSlideForward, bool _iskeepcurrentPos);
    Routine ieCheckSlidePlanet();

  private:
    Routine ieDestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                           float radiusSurface, float hardness);
};

}  // namespace wb
