#include "content/scenes/HomeScene.h"

#include <array>
#include <string>

#include "content/audio/GameAudio.h"
#include "content/scenes/GameScenes.h"
#include "content/ui/UiKit.h"
#include "engine/Engine.h"
#include "engine/render/Light.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameMgr.h"
#include "game/util/AutoDisable.h"

namespace wb {

namespace {

struct CanvasLayer {
    const char* name;
    int sortOrder;
};

// Popups draw above the screens of their mode; the general popups above everything but the loading layer.
constexpr std::array<CanvasLayer, 5> kCanvases{{
    {"CanvasHome", 0},
    {"CanvasPopupHome", 20},
    {"CanvasGameplay", 10},
    {"CanvasPopupGameplay", 30},
    {"CanvasPopupGeneral", 40},
}};

}  // namespace

void BuildHomeScene(World& world) {
    BuildHomeScene(world, HomePlanetSettings{});
}

void BuildHomeScene(World& world, const HomePlanetSettings& planet) {
    // Created first, so that its start-up runs before every other behaviour's first frame.
    world.CreateNode("GameMgr").AddComponent<GameMgr>();
    // The planet next: its first frame puts the game in home mode once the managers exist.
    BuildHomePlanet(world, planet);

    Node& sun = world.CreateNode("Directional Light");
    sun.SetRotation(LookRotation(glm::normalize(Vec3(0.55f, -0.35f, 0.75f))));
    Light& light = sun.AddComponent<Light>();
    light.settings.color = Color(1.0f, 0.95f, 0.88f, 1.0f);
    light.settings.intensity = 1.35f;

    for (const CanvasLayer& layer : kCanvases) {
        world.CreateNode(layer.name).AddComponent<Canvas>().settings.sortOrder = layer.sortOrder;
    }

    // The start-up panel: the game manager switches it on; it covers the first frames of Home with the
    // loading screen's look and then puts itself away.
    Node& loadingCanvas = world.CreateNode("CanvasLoading");
    loadingCanvas.AddComponent<Canvas>().settings.sortOrder = 100;
    Node& firstLoading = ui::Stretch(loadingCanvas, "firstLoading");
    Node& fill = AddLoadingPanel(firstLoading);
    (void)fill;
    auto& autoDisable = firstLoading.AddComponent<AutoDisable>();
    autoDisable.timeDelay = 0.35f;
    autoDisable.ignoreTimescale = true;
    firstLoading.SetActive(false);

    AddHomeMusic(world);
}

}  // namespace wb
