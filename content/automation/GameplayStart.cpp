#include "content/automation/GameplayStart.h"

#include <charconv>

#include "content/scenes/HomeScene.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIGameplay.h"

namespace wb {

void GameplayStart::Start() {
    PlanetMgr* planetMgr = PlanetMgr::instance;
    if (planetMgr == nullptr) {
        Log::Error("--gameplay: the home scene has no planet manager");
        return;
    }
    if (weapon) {
        planetMgr->weaponSelected = *weapon;
    }
    planetMgr->currentPlanet = planet;
    planetMgr->EnterGameplay();
    // The play button shows the gameplay screen and puts the home screen away, once they exist.
    GameMgr* game = GameMgr::instance;
    if (game != nullptr && game->popupMgr) {
        ResourceRegistry& resources = Engine::Get().resources;
        if (resources.HasTemplate(game->popupMgr->uiPrefabs.at(PopupName::UIGameplay).uiResoucePath)) {
            // A weapon locked behind a video is unlocked for the run first, as a watched video would, so that
            // every weapon can be scripted; the screen's list then shows it without its video badge.
            if (weapon && *weapon != WeaponType::None && game->gameDataMgr) {
                const auto row = static_cast<size_t>(*weapon) - 1;
                if (row < game->gameDataMgr->dataWeapons.size()) {
                    game->gameDataMgr->dataWeapons[row].isUnlockByAds = false;
                }
            }
            Node* screen = game->popupMgr->ShowPopup(PopupName::UIGameplay, CanvasType::CanvasMainHome);
            // The screen starts with no weapon: pick the asked one through its list, as a player would.
            UIGameplay* gameplay = screen != nullptr ? screen->GetComponent<UIGameplay>() : nullptr;
            if (weapon && gameplay != nullptr) {
                gameplay->OnClickWeapon(static_cast<int>(*weapon) - 1);
            }
        }
        if (resources.HasTemplate(game->popupMgr->uiPrefabs.at(PopupName::UIHome).uiResoucePath)) {
            game->popupMgr->HidePopUp(PopupName::UIHome);
        }
    }
}

std::optional<PlanetType> PlanetByName(std::string_view name) {
    for (const auto& [planetName, type] : EnumNames<PlanetType>::values) {
        if (planetName == name) {
            return type;
        }
    }
    int index = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    if (error == std::errc() && end == name.data() + name.size() && index >= 0 &&
        index < static_cast<int>(EnumNames<PlanetType>::values.size())) {
        return static_cast<PlanetType>(index);
    }
    return std::nullopt;
}

std::optional<WeaponType> WeaponByName(std::string_view name) {
    for (const auto& [weaponName, type] : EnumNames<WeaponType>::values) {
        if (weaponName == name) {
            return type;
        }
    }
    return std::nullopt;
}

void StartInGameplay(Engine& engine, PlanetType planet, std::optional<WeaponType> weapon) {
    engine.world.RegisterScene("Home", [planet, weapon](World& world) {
        BuildHomeScene(world);
        auto& start = world.CreateNode("GameplayStart").AddComponent<GameplayStart>();
        start.planet = planet;
        start.weapon = weapon;
    });
}

}  // namespace wb
