/*
 * Switches the interface to home mode through the game manager's PopupMgr, which must therefore be
 * built before LoadSceneHome is called.
 */
#include "game/core/SceneMgr.h"

#include "engine/Engine.h"
#include "game/core/GameMgr.h"
#include "game/ui/PopupMgr.h"

namespace wb {

void SceneMgr::LoadSceneHome() {
    Engine::Get().time.timeScale = 1.0f;
    PopupMgr& popups = *gameMgr.popupMgr;
    popups.ActiveCanvasHome();
    popups.DeactiveCanvasGameplay();
    popups.ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    popups.HidePopUp(PopupName::UIGameplay);
}

}  // namespace wb
