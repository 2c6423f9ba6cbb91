#pragma once

#include <array>
#include <optional>

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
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

    // --- authored in the scene (template values) ---
    WeaponType weaponSelected = WeaponType::None;
    NodeRef trContainSurface;
    ComponentRef<LaserController> laserWeapon;
    ComponentRef<Camera> maincam;
    ComponentRef<SphereBrushComponent> sphereBrush;
    ComponentRef<DecalBrushComponent> decalBrush;
    NodeRef targetPlanet;
    NodeRef trContainCam;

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
    PlanetMgr(const PlanetMgr& other);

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
    /// The primary pointer of this frame: the mouse, and on phones also the first finger.
    struct PrimaryPointer {
        bool down = false;
        bool held = false;
        bool up = false;
        Vec2 position{0.0f};
    };

    Routine ieDestroyAtPos(Vec3 pos, float radiusHole, int power, int voxelModify, PaintType paintType,
                           float radiusSurface, float hardness);

    // body and reset
    Node& Surface(int index) const;
    /// Clears the surface's paintable texture and those of its direct children that have one.
    static void ClearSurfacePaint(Node& surface);
    /// Raises onSwitchPlanet when anything listens.
    static void RaiseSwitchPlanet();

    // damage
    /// The rotation a brush paints with at `pos`: (0, 0, -1) turned onto the direction of `pos`.
    static Quat SurfaceRotation(Vec3 pos);
    void SetUpBrush(PaintType paintType, float radiusSurface, float hardness);
    void PaintSurface(PaintType paintType, Vec3 pos, Quat rotation);

    // the weapon input loop
    PrimaryPointer ReadPrimaryPointer() const;
    /// The aim ray from the camera through the pointer (lifted along the rig's up axis), against `mask`.
    std::optional<RaycastHit> CastAim(Vec2 pointer, float lift, uint32_t mask) const;
    void PressWeapon(const PrimaryPointer& pointer);
    void LaunchSelected(Vec3 hitPoint);
    void DragRig(const PrimaryPointer& pointer);
    void HoldLaser(const PrimaryPointer& pointer);

    // carousel and switching
    int MaxPlanet() const;
    void StopLoops();
};

}  // namespace wb
