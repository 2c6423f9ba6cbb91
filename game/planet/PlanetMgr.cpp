/*
 * Sets up the destructible planet and makes it whole again. Awake finds the planet's parts by name
 * and keeps references to them, which ResetPlanet and the weapon code then use, so it has to run
 * before either. Start puts the game in its home state through BackToHome. The static instance and
 * the "planet" dump section are claimed on waking and given up on destruction.
 */
#include "game/planet/PlanetMgr.h"

#include "engine/Engine.h"
#include "engine/core/Assert.h"
#include "engine/render/Camera.h"
#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/core/StateDump.h"
#include "game/planet/PlanetDump.h"
#include "game/util/TransformUltil.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {

namespace {

// Timed craters dig one step per frame, so this also sets their pace: power 45 lasts about half a
// second when 90 frames per second are reached.
constexpr int kPlanetFrameRate = 90;

Node& FindPart(Node& planet, std::string_view name) {
    Node* part = TransformUltil::FindTransformRecursive(&planet, name);
    Expect(part != nullptr,
           [name] { return "the planet has no descendant named \"" + std::string(name) + "\""; });
    return *part;
}

}  // namespace

// Parts found by Awake, launch times and routine handles are left out, so a copy never holds the
// source's running routines.
PlanetMgr::PlanetMgr(const PlanetMgr& other)
    : Cloneable(other),
      weaponSelected(other.weaponSelected),
      trContainSurface(other.trContainSurface),
      laserWeapon(other.laserWeapon),
      maincam(other.maincam),
      sphereBrush(other.sphereBrush),
      decalBrush(other.decalBrush),
      targetPlanet(other.targetPlanet),
      trContainCam(other.trContainCam),
      posLeft(other.posLeft),
      posRight(other.posRight),
      posCenter(other.posCenter),
      scalePlanetCenter(other.scalePlanetCenter),
      scalePlanetLeftRight(other.scalePlanetLeftRight),
      def_Euler_Surface(other.def_Euler_Surface) {}

void PlanetMgr::Awake() {
    instance = this;
    Engine& engine = Engine::Get();
    engine.time.targetFrameRate = kPlanetFrameRate;
    currentPlatform = engine.GetPlatform().Id();

    Expect(static_cast<bool>(targetPlanet), "PlanetMgr needs its targetPlanet");
    Node& planet = *targetPlanet.Get();
    marchingCubes_Multi =
        FindPart(planet, "HullGenerator_Marching").GetComponent<MarchingCubesHullComponent>();
    targetVoxelGenerator = FindPart(planet, "WorldGenerator_Planet").GetComponent<VoxelVolumeComponent>();
    Expect(marchingCubes_Multi && targetVoxelGenerator,
           "\"HullGenerator_Marching\" needs the hull, \"WorldGenerator_Planet\" the voxel volume");
    go_core_fake = FindPart(planet, "go_fake_core").Ref();
    Expect(maincam && maincam->GetNode().ChildCount() > 0, "the camera's first child is the launch point");
    // Taken by position, not by name: another node placed first under the camera would become the
    // launch point.
    trPointSpawnWeapon = maincam->GetNode().Child(0)->Ref();

    StateDump::AddSection("planet", [] { return PlanetDump::Capture(); });
}

void PlanetMgr::Start() {
    BackToHome();
}

void PlanetMgr::OnDestroy() {
    // If another manager has woken since, the instance and the dump section are its own and must
    // stay.
    if (instance == this) {
        instance = nullptr;
        StateDump::RemoveSection("planet");
    }
}

// Reaches the surface and its direct children only; paint on deeper nodes stays.
void PlanetMgr::ClearSurfacePaint(Node& surface) {
    PaintableTextureComponent* own = surface.GetComponent<PaintableTextureComponent>();
    Expect(own != nullptr, "the surface \"" + surface.name + "\" has no paintable texture");
    own->Clear();
    // Children without a paintable texture (a haze) have nothing to clear.
    for (int i = 0; i < surface.ChildCount(); ++i) {
        if (auto* paintable = surface.Child(i)->GetComponent<PaintableTextureComponent>()) {
            paintable->Clear();
        }
    }
}

void PlanetMgr::RaiseSwitchPlanet() {
    GameMgr* game = GameMgr::instance;
    if (game != nullptr && game->gameEvents && !game->gameEvents->onSwitchPlanet.Empty()) {
        game->gameEvents->onSwitchPlanet.Raise();
    }
}

Node& PlanetMgr::Surface(int index) const {
    Node* surface = trContainSurface->Child(index);
    Expect(surface != nullptr,
           [index] { return "trContainSurface has no surface " + std::to_string(index); });
    return *surface;
}

// The index only picks which surface loses its paint: the one voxel volume is rebuilt whatever its
// value, and currentPlanet is left as it was.
void PlanetMgr::ResetPlanet(int _index) {
    ClearSurfacePaint(Surface(_index));

    VoxelVolumeComponent& volume = *targetVoxelGenerator;
    volume.ClearRestrictions();
    volume.ClearHullMeshes();
    volume.ResetData();
    // Comes last, once the old restrictions, hull meshes and voxel data are gone.
    volume.Generate();

    // Every weapon may fire at once again: game time has long passed every delay.
    last_mark_spawns.fill(0.0f);
    RaiseSwitchPlanet();

    // Yaw sits on the rig and pitch on its first child, so each is reset on its own node.
    trContainCam->localRotation = Euler(0.0f, -30.0f, 0.0f);
    if (Node* pitch = trContainCam->Child(0)) {
        pitch->localRotation = kIdentity;
    }
}

}  // namespace wb
