/*
 * Registers the game's resource templates and scenes by name with the engine, then opens the
 * loading scene. Registration hands over builder functions: BuildLoadingScene makes the manager,
 * camera and canvas when its scene is built, and the holder templates get their components from
 * lambdas. The loading panel is built by one function shared with the home scene, which returns
 * the bar's fill so that the caller can size it. BuildGame must register before it loads, because
 * scenes are found by name.
 */
#include "content/scenes/GameScenes.h"

#include "content/audio/GameAudio.h"
#include "content/effects/BaseExplosion.h"
#include "content/planets/PlanetLook.h"
#include "content/scenes/GameLayers.h"
#include "content/scenes/HomeScene.h"
#include "content/scenes/LoadingScreen.h"
#include "content/ui/GameScreens.h"
#include "content/ui/SpriteHolderFill.h"
#include "content/ui/UiKit.h"
#include "content/weapons/ProjectileWeapons.h"
#include "content/weapons/ShipWeapons.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/LoadingMgr.h"
#include "game/core/MaterialMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/util/TransformUltil.h"

namespace wb {

namespace {

// The sprite is made on the first call and kept for the life of the program, so each panel that
// uses it as backdrop shares one image.
const std::shared_ptr<Sprite>& Starfield() {
    static const std::shared_ptr<Sprite> sprite = ui::StarfieldSprite(7);
    return sprite;
}

void BuildLoadingScene(World& world) {
    Node& manager = world.CreateNode("LoadingMgr");
    auto& loading = manager.AddComponent<LoadingMgr>();

    Node& cameraNode = world.CreateNode("Main Camera");
    cameraNode.tag = "MainCamera";
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.settings.clearFlags = CameraClearFlags::SolidColor;
    camera.settings.backgroundColor = ui::kNavy;

    Node& canvasNode = world.CreateNode("CanvasLoading");
    canvasNode.AddComponent<Canvas>();
    Node& panel = ui::Stretch(canvasNode, "loading");
    Node& fill = AddLoadingPanel(panel);
    auto& screen = canvasNode.AddComponent<LoadingScreen>();
    screen.loading = &loading;
    screen.fill = fill.GetComponent<UIRect>();
    // The full width (1020, from AddLoadingPanel) is read before the next line sets the fill to
    // zero. In the other order the bar would have 0 as its full width.
    screen.fullWidth = fill.GetComponent<UIRect>()->settings.sizeDelta.x;
    fill.GetComponent<UIRect>()->SetWidth(0.0f);
    // Found by the name that AddLoadingPanel gives the node, so the two strings must stay equal;
    // with no match the glow is left unset.
    if (Node* glow = TransformUltil::FindTransformRecursive(&panel, "img_glow")) {
        screen.glow = glow->GetComponent<UIRect>();
    }
}

/// The three holders: sprites and materials are filled by the content that authors them; the masks
/// are the physics layers of the planet body and of shields.
void RegisterHolders(ResourceRegistry& resources) {
    resources.RegisterTemplate("Manager/SpriteMgrPrefab", [](Template& t) {
        t.Root().AddComponent<SpriteMgr>();
        t.Root().AddComponent<SpriteHolderFill>();
    });
    resources.RegisterTemplate("Manager/MaterialPrefab", [](Template& t) {
        auto& materials = t.Root().AddComponent<MaterialMgr>();
        materials.mat_surface_planet = planets::MakeHullMaterials();
        // The order of this list matters: the home scene's start sky is taken from this template
        // by index 2.
        materials.mat_nebula_skies = planets::MakeSkyMaterials();
    });
    resources.RegisterTemplate("Manager/LayermaskPrefab", [](Template& t) {
        auto& masks = t.Root().AddComponent<LayermaskMgr>();
        // Masks hold one bit per layer, not layer numbers: layer 8 gives 256, and layers 8 and 9
        // together give 768.
        masks.maskCorePlanet = LayerBit(kLayerPlanet);
        masks.maskCoreShieldMix = LayerBit(kLayerPlanet) | LayerBit(kLayerShield);
    });
}

}  // namespace

Node& AddLoadingPanel(Node& parent) {
    auto& backdrop = ui::Stretch(parent, "img_backdrop").AddComponent<Image>();
    backdrop.settings.sprite = Starfield();
    backdrop.settings.raycastTarget = true;  // the loading screen takes every press while it shows

    Node& glow =
        ui::Rect(parent, "img_glow", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 260}, {1500, 1500});
    auto& glowImage = glow.AddComponent<Image>();
    glowImage.settings.sprite = ui::GlowSprite();
    glowImage.settings.color = Color(1.0f, 0.45f, 0.12f, 0.55f);
    glowImage.settings.raycastTarget = false;
    auto& ball =
        ui::Rect(parent, "img_planet", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 260}, {560, 560})
            .AddComponent<Image>();
    ball.settings.sprite = ui::BallSprite();
    ball.settings.color = Color(0.95f, 0.55f, 0.3f, 1.0f);
    ball.settings.raycastTarget = false;

    ui::Label(ui::Rect(parent, "txt_title", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -220}, {-100, 220}),
              "WORLDBREAKER", 170, TextAnchor::MiddleCenter, ui::kText);
    ui::Label(ui::Rect(parent, "txt_subtitle", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -380}, {-100, 120}),
              "Nine planets. Ten weapons. No mercy.", 70, TextAnchor::MiddleCenter, ui::kTextDim);

    Node& track =
        ui::Rect(parent, "img_track", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -620}, {1040, 70});
    ui::Panel(track, ui::kPanelLight, 35);
    // Anchored and pivoted at its left edge, so a change of width moves only the right end. At
    // 1020 by 50 inside the 1040 by 70 track, it leaves a margin of 10 on each side.
    Node& fill = ui::Rect(track, "img_fill", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {1020, 50});
    ui::Panel(fill, ui::kOrange, 25);
    ui::Label(
        ui::Rect(parent, "txt_loading", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -730}, {1000, 100}),
        "Loading...", 60, TextAnchor::MiddleCenter, ui::kTextDim);
    return fill;
}

void RegisterGame(Engine& engine) {
    RegisterHolders(engine.resources);
    RegisterGameAudio(engine.resources);
    ui::RegisterGameScreens(engine.resources);
    RegisterProjectileWeapons(engine.resources);
    RegisterShipWeapons(engine.resources);
    RegisterBaseExplosion(engine.resources);
    engine.world.RegisterScene(std::string(kLoadingSceneName), BuildLoadingScene);
    // BuildHomeScene is overloaded; the lambda picks the form that builds the planet with default
    // settings.
    engine.world.RegisterScene("Home", [](World& world) { BuildHomeScene(world); });
}

void BuildGame(Engine& engine) {
    RegisterGame(engine);
    engine.world.LoadScene(kLoadingSceneName);
}

}  // namespace wb
