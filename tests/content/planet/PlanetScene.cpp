/*
 * Brings the real game up headless, from Home into gameplay, and lets tests act on it and read it
 * back: world points become pixels, pixels become queued input, and voxels, skin texels and rig
 * angles become plain values. The accessors go through PlanetMgr::instance, so StartHome has to
 * run before them. An input helper queues its change and steps one frame, so the effect is there
 * on return.
 */
#include "PlanetScene.h"

#include <cmath>
#include <numbers>

#include "content/scenes/GameScenes.h"
#include "content/scenes/HomeScene.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "game/planet/PlanetMgr.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {

HeadlessSettings PlanetScreen(PlatformId platform) {
    HeadlessSettings settings;
    settings.screenSize = Vec2(1080.0f, 1920.0f);
    settings.safeArea = {0.0f, 0.0f, 1080.0f, 1920.0f};
    // Offline, so the ad network does not start up in the middle of a planet test.
    settings.internetReachable = false;
    settings.id = platform;
    return settings;
}

PlanetScene::PlanetScene(HeadlessSettings settings, int voxelDepth) : EngineFixture(settings) {
    RegisterGame(engine());
    // Registered after RegisterGame so as to replace the game's own Home. The lambda holds the
    // depth by value because it runs when the scene loads, after this constructor has returned.
    if (voxelDepth != HomePlanetSettings{}.voxelDepth) {
        world().RegisterScene("Home",
                              [voxelDepth](World& w) { BuildHomeScene(w, HomePlanetSettings{voxelDepth}); });
    }
}

void PlanetScene::StartHome() {
    world().LoadScene("Home");
    Step(1);
    ASSERT_NE(PlanetMgr::instance, nullptr);
}

void PlanetScene::PassStartUpPanel() {
    StepSeconds(0.4);
}

void PlanetScene::StartGameplay(PlanetType type) {
    StartHome();
    PassStartUpPanel();
    planet().currentPlanet = type;
    planet().EnterGameplay();
    Step(1);
}

PlanetMgr& PlanetScene::planet() {
    return *PlanetMgr::instance;
}

Node& PlanetScene::surface(int index) {
    return *planet().trContainSurface->Child(index);
}

Node& PlanetScene::rig() {
    return *planet().trContainCam;
}

Node& PlanetScene::pitch() {
    return *rig().Child(0);
}

Node& PlanetScene::cameraNode() {
    return planet().maincam->GetNode();
}

VoxelVolume& PlanetScene::volume() {
    return planet().targetVoxelGenerator->Volume();
}

Vec2 PlanetScene::ScreenOf(Vec3 world) {
    return Vec2(planet().maincam->WorldToScreenPoint(world));
}

Vec2 PlanetScene::OnPlanet() {
    // Below the centre of the planet's disc, so that the laser, which aims some 6 units above the
    // finger, burns near the middle too.
    return ScreenOf(Vec3(0.0f, -4.0f, 0.0f));
}

Vec2 PlanetScene::BesidePlanet() {
    return Vec2(40.0f, 40.0f);
}

void PlanetScene::Press(Vec2 pixel) {
    platform().Queue([pixel](InputState& in) { in.PointerDown(0, pixel); });
    Step(1);
}

void PlanetScene::Move(Vec2 pixel) {
    platform().Queue([pixel](InputState& in) { in.PointerMove(pixel); });
    Step(1);
}

void PlanetScene::Release(Vec2 pixel) {
    platform().Queue([pixel](InputState& in) { in.PointerUp(0, pixel); });
    Step(1);
}

void PlanetScene::Touches(std::initializer_list<std::pair<int, Vec2>> list) {
    // The queued lambda needs its own copy: an initializer_list only points at the caller's
    // temporary array.
    const std::vector<std::pair<int, Vec2>> fingers(list);
    platform().Queue([fingers](InputState& in) {
        // Copied before the first TouchEvent, so both loops compare with the fingers of the frame
        // before. From {5, 6} to {5}, finger 6 ends where it last was and finger 5 moves.
        const std::vector<Touch> before(in.Touches().begin(), in.Touches().end());
        for (const Touch& t : before) {
            bool kept = false;
            for (const auto& [id, position] : fingers) {
                kept = kept || id == t.fingerId;
            }
            if (!kept) {
                in.TouchEvent(t.fingerId, TouchPhase::Ended, t.position);
            }
        }
        for (const auto& [id, position] : fingers) {
            bool known = false;
            for (const Touch& t : before) {
                known = known || id == t.fingerId;
            }
            in.TouchEvent(id, known ? TouchPhase::Moved : TouchPhase::Began, position);
        }
    });
    Step(1);
}

uint8_t PlanetScene::VoxelAt(Vec3 world) {
    VoxelVolume& v = volume();
    // w = 1 lets the matrix's translation apply; rounding picks the nearest cell, where a cast
    // alone would drop the fraction.
    const Vec3 index = glm::round(v.VoxelIndexOf(Vec3(v.WorldToVolume() * Vec4(world, 1.0f))));
    return v.Voxel(static_cast<int>(index.x), static_cast<int>(index.y), static_cast<int>(index.z));
}

uint64_t PlanetScene::VolumeHash() {
    VoxelVolume& v = volume();
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    for (int c = 0; c < v.ChunkCount(); ++c) {
        if (const auto uniform = v.ChunkUniformValue(c)) {
            // Bit 8 lies above any voxel byte, so a uniform chunk of value 5 goes in as 0x105 and
            // is not mistaken for a single voxel of 5.
            mix(0x100u | *uniform);
            continue;
        }
        for (const uint8_t value : v.ChunkData(c)) {
            mix(value);
        }
    }
    return hash;
}

bool PlanetScene::IsPainted(Node& skin, Vec3 world) {
    const PaintableTexture& texture = *skin.GetComponent<PaintableTextureComponent>()->texture;
    const Vec3 d = SafeNormalize(skin.InverseTransformPoint(world));
    const float pi = std::numbers::pi_v<float>;
    // Rounding can leave d.y a hair past 1, where asin gives NaN.
    const float lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    float lon = std::atan2(d.z, d.x);
    // atan2 gives -pi to pi, while the texture runs from 0 to 2 pi: a point on local -z has -pi/2,
    // becomes 3 pi/2 and lands at three quarters of the width.
    if (lon < 0.0f) {
        lon += 2.0f * pi;
    }
    const int x = std::clamp(static_cast<int>(lon / (2.0f * pi) * static_cast<float>(texture.Width())), 0,
                             texture.Width() - 1);
    // The equator falls on the middle row; the +y pole gives Height() itself and needs the clamp
    // to stay on the last row.
    const int y = std::clamp(static_cast<int>((lat / pi + 0.5f) * static_cast<float>(texture.Height())), 0,
                             texture.Height() - 1);
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(x)) * 4;
    for (size_t i = 0; i < 4; ++i) {
        if (texture.Pixels()[at + i] != texture.Original()[at + i]) {
            return true;
        }
    }
    return false;
}

float PlanetScene::Yaw() {
    return Repeat360(rig().LocalEulerAngles().y);
}

float PlanetScene::Pitch() {
    const float x = Repeat360(pitch().LocalEulerAngles().x);
    // 270 and above count as negative: 330 reads as -30 and the lower limit as -90 rather than
    // 270, while 90 stays 90.
    return x < 270.0f ? x : x - 360.0f;
}

}  // namespace wb::test
