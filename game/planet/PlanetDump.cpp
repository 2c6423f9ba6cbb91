/*
 * Turns the running planet into one JSON object for the state dump. Capture starts from
 * PlanetMgr::instance and follows its references, and a part whose reference is empty either
 * leaves its key out or gives null, so a dump can be taken at any stage of loading. The helpers
 * above it format numbers, vectors and enum names. The two counting methods measure how much rock
 * and skin remain by walking all the voxels or texels, so their cost grows with the size of the
 * volume and the texture. Nothing here changes the planet.
 */
#include "game/planet/PlanetDump.h"

#include <cmath>
#include <string>

#include "engine/render/LineRenderer.h"
#include "game/core/GameTypes.h"
#include "game/planet/PlanetMgr.h"
#include "game/weapons/LaserController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {

namespace {

// Keeps five decimals, so 0.123456 becomes 0.12346 and tiny float noise does not make two dumps
// differ.
double Round(double v) {
    return std::round(v * 1e5) / 1e5 + 0.0;  // + 0.0 turns -0 into 0
}

nlohmann::json Vector(Vec3 v) {
    return nlohmann::json::array({Round(v.x), Round(v.y), Round(v.z)});
}

// A value that has no entry in EnumNames comes out as its number in text, so the key still holds a
// string.
template <class E>
std::string NameOf(E value) {
    for (const auto& [name, v] : EnumNames<E>::values) {
        if (v == value) {
            return std::string(name);
        }
    }
    return std::to_string(static_cast<int>(value));
}

nlohmann::json Beam(const PlanetMgr& planet) {
    const LaserController* laser = planet.laserWeapon.Get();
    if (laser == nullptr) {
        return nullptr;
    }
    const Node& node = laser->GetNode();
    // The beam ends where its end effect sits, along the node's z axis.
    const Node* end = laser->endLaser.Get();
    // Without an end effect the beam is reported with zero length, both ends at the node.
    const Vec3 endPoint = end != nullptr ? end->Position() : node.Position();
    return {
        {"active", node.ActiveInHierarchy()}, {"start", Vector(node.Position())}, {"end", Vector(endPoint)}};
}

// The running loop decides the mode. StopLoops ends both before either is started, and with
// neither handle set the answer is "idle".
std::string Mode(const PlanetMgr& planet) {
    if (planet.routineCheckUsingWeapon) {
        return "gameplay";
    }
    if (planet.routineCheckSlidePlanet) {
        return "home";
    }
    return "idle";
}

}  // namespace

int64_t PlanetDump::SolidVoxelCount(const VoxelVolume& volume) {
    int64_t solid = 0;
    for (int c = 0; c < volume.ChunkCount(); ++c) {
        // A uniform chunk stores one value for all its voxels, so it counts whole or not at all
        // without reading its data.
        if (const auto uniform = volume.ChunkUniformValue(c)) {
            solid += *uniform >= kVoxelSolidFrom ? VoxelVolume::kChunkVoxels : 0;
            continue;
        }
        for (const uint8_t v : volume.ChunkData(c)) {
            solid += v >= kVoxelSolidFrom ? 1 : 0;
        }
    }
    return solid;
}

double PlanetDump::BurntShare(const PaintableTexture& texture) {
    const auto pixels = texture.Pixels();
    const auto original = texture.Original();
    int64_t opaque = 0;
    int64_t burnt = 0;
    // Four bytes make a texel and alpha is the fourth, hence the start at 3. Only texels opaque in
    // the original count: with 200 of them and 50 now below 128, the share is 0.25. Pixels must be
    // at least as long as the original.
    for (size_t i = 3; i < original.size(); i += 4) {
        if (original[i] >= 128) {
            ++opaque;
            burnt += pixels[i] < 128 ? 1 : 0;
        }
    }
    return opaque == 0 ? 0.0 : static_cast<double>(burnt) / static_cast<double>(opaque);
}

nlohmann::json PlanetDump::Capture() {
    const PlanetMgr* planet = PlanetMgr::instance;
    if (planet == nullptr) {
        return nullptr;
    }
    nlohmann::json out = nlohmann::json::object();
    out["mode"] = Mode(*planet);
    out["currentPlanet"] = NameOf(planet->currentPlanet);
    out["weaponSelected"] = NameOf(planet->weaponSelected);
    if (const Node* rig = planet->trContainCam.Get()) {
        out["rigYaw"] = Round(Repeat360(rig->LocalEulerAngles().y));
        if (const Node* pitch = rig->Child(0)) {
            const float x = Repeat360(pitch->LocalEulerAngles().x);
            // Shows an upward tilt as a negative angle: 350 becomes -10, while the home pitch of
            // 15 stays 15.
            out["rigPitch"] = Round(x < 270.0f ? x : x - 360.0f);
        }
    }
    out["beam"] = Beam(*planet);
    nlohmann::json spawns = nlohmann::json::object();
    for (const auto& [name, type] : EnumNames<WeaponType>::values) {
        // The enum value is the index, so each listed WeaponType must fit the array's 11 entries.
        spawns[std::string(name)] = Round(planet->last_mark_spawns[static_cast<size_t>(type)]);
    }
    out["last_mark_spawns"] = spawns;
    if (VoxelVolumeComponent* volume = planet->targetVoxelGenerator.Get()) {
        out["solidVoxels"] = SolidVoxelCount(volume->Volume());
    }
    if (const MarchingCubesHullComponent* hull = planet->marchingCubes_Multi.Get()) {
        out["hullTriangles"] = hull->Hull().TriangleCount();
    }
    if (const Node* surfaces = planet->trContainSurface.Get()) {
        // Surfaces are looked up by PlanetType value, so the children of trContainSurface must
        // stand in that order. Only the surface's own texture is measured, not those of its
        // children.
        const Node* surface = surfaces->Child(static_cast<int>(planet->currentPlanet));
        const auto* paintable =
            surface != nullptr ? surface->GetComponent<PaintableTextureComponent>() : nullptr;
        if (paintable != nullptr && paintable->texture) {
            out["skinBurnt"] = Round(BurntShare(*paintable->texture));
        }
    }
    return out;
}

}  // namespace wb
