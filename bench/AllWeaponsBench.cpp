#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/EventSystem.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/weapons/LaserController.h"

namespace wb {
namespace {

/// One kind of weapon kept out during the benchmark: how many, launched as which weapon, counted by which
/// templates' pools.
struct Crowd {
    const char* counter;
    WeaponType weapon;
    int wanted;
    std::vector<PrefabName> templates;
};

/// Instances of the templates that are out now.
int OutNow(const std::vector<PrefabName>& templates) {
    PrefabsMgr& prefabs = *GameMgr::instance->prefabMgr;
    int out = 0;
    for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
        for (const PrefabName name : templates) {
            const TemplatePtr prefab = prefabs.GetPrefab(name);
            if (prefab && prefab->Name() == pool.name) {
                out += pool.created - pool.free;
            }
        }
    }
    return out;
}

/// Where the aim ray through a point around the planet's face meets it, as the weapon input loop finds
/// its hit points.
std::optional<Vec3> HitPoint(bench::HeadlessGame& game, float angle) {
    PlanetMgr& planet = game.planet();
    const Camera& camera = *planet.maincam;
    const Vec2 centre = game.ScreenOf(planet.targetPlanet->Position());
    const Vec2 edge = game.ScreenOf(planet.targetPlanet->Position() + camera.GetNode().Right() * 6.0f);
    const float radius = glm::distance(centre, edge) * 0.55f;
    const Vec2 pixel = centre + radius * Vec2(std::cos(angle), std::sin(angle));
    const Vec3 origin = camera.GetNode().Position();
    const Vec3 aim = camera.ScreenToWorldPoint(Vec3(pixel, 20.0f));
    const auto hit =
        Raycast(origin, SafeNormalize(aim - origin), 350.0f, GameMgr::instance->layermaskMgr->maskCorePlanet);
    return hit ? std::optional(hit->point) : std::nullopt;
}

// One gameplay frame, CPU side, with every weapon out at once: three laser ships, two beam ships, two
// shield ships, two warships on their runs, the dragon, ten meteorites, two bombs, a salvo of small rockets,
// and the laser held on the planet; the gameplay screen up. Whatever has finished is launched again
// between the timed frames (through the launch steps, at hit points on the planet), and the planet is made
// whole every two seconds. The counters tell how many of each were really out, on average over the timed
// frames: a weapon whose launch step this build lacks reads 0.
void BM_AllWeaponsFrame(benchmark::State& state) {
    bench::HeadlessGame game({.folder = "wb-all-weapons-bench"});
    if (game.screen() == nullptr) {
        state.SkipWithError("no gameplay screen");
        return;
    }
    PlanetMgr& planet = game.planet();
    game.screen()->OnClickWeapon(0);
    game.Frames(2);

    std::vector<Crowd> crowds = {
        {"laserShips", WeaponType::LaserShip1, 3, {PrefabName::LaserShip1}},
        {"beamShips", WeaponType::LaserShip2, 2, {PrefabName::LaserShip2}},
        {"shieldShips", WeaponType::ShipShield, 2, {PrefabName::ShipShield}},
        {"warships", WeaponType::WarShip1, 2, {PrefabName::Warship1}},
        {"dragons", WeaponType::MachineDragon, 1, {PrefabName::MachineDragon}},
        {"meteorites",
         WeaponType::Meteorite,
         10,
         {PrefabName::Asteroid1, PrefabName::Asteroid2, PrefabName::Asteroid3}},
        {"bombs", WeaponType::Bomb, 2, {PrefabName::ElectricBomb}},
    };
    float angle = 0.0f;
    const auto launch = [&](WeaponType weapon) {
        angle += 2.4f;
        if (const auto hit = HitPoint(game, angle)) {
            WeaponLaunch::Launch(weapon, {*hit, planet.trPointSpawnWeapon->Position()});
        }
    };
    const auto topUp = [&] {
        for (const Crowd& crowd : crowds) {
            if (!WeaponLaunch::Has(crowd.weapon)) {
                continue;
            }
            for (int i = OutNow(crowd.templates); i < crowd.wanted; ++i) {
                launch(crowd.weapon);
            }
        }
        // One salvo: four to six rockets.
        if (OutNow({PrefabName::SmallRocket}) == 0) {
            launch(WeaponType::SmallRocket);
        }
    };

    // The beam aims above the finger: the finger circles below the middle of the face.
    const auto at = [&game](int frame) {
        const float a = static_cast<float>(frame) * 0.05f;
        return game.ScreenOf(Vec3(4.0f * std::cos(a), -4.0f + 3.0f * std::sin(a), 0.0f));
    };
    game.platform().Queue([p = at(0)](InputState& in) { in.PointerDown(0, p); });
    topUp();
    game.Frames(1);

    std::vector<double> sums(crowds.size() + 2, 0.0);
    int frame = 0;
    for (auto _ : state) {
        game.platform().Queue([p = at(++frame)](InputState& in) { in.PointerMove(p); });
        game.engine().Frame();
        state.PauseTiming();
        for (size_t i = 0; i < crowds.size(); ++i) {
            sums[i] += OutNow(crowds[i].templates);
        }
        sums[crowds.size()] += OutNow({PrefabName::SmallRocket});
        sums[crowds.size() + 1] += planet.laserWeapon->GetNode().ActiveSelf() ? 1.0 : 0.0;
        if (frame % 120 == 0) {
            planet.ResetPlanet(static_cast<int>(planet.currentPlanet));
            game.engine().Frame();
        }
        topUp();
        state.ResumeTiming();
    }
    const double frames = std::max(1, frame);
    for (size_t i = 0; i < crowds.size(); ++i) {
        state.counters[crowds[i].counter] = sums[i] / frames;
    }
    state.counters["smallRockets"] = sums[crowds.size()] / frames;
    state.counters["laserOn"] = sums[crowds.size() + 1] / frames;
    state.counters["uiQuads"] = static_cast<double>(EventSystem::Get().BuildDrawList().quads.size());
}
BENCHMARK(BM_AllWeaponsFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace wb
