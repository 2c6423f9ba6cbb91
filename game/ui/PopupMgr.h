#pragma once

#include <map>
#include <string>

#include "engine/scene/Template.h"

namespace wb {

class GameMgr;
class Node;

/// The screens and popups, each an object template at a resource path.
enum class PopupName : int {
    UIHome = 0,
    UIGameplay = 1,
    PopupVideoNotAvailable = 2,
    PopupSettting = 3,
    PopupChangeWeapon = 4,
};

/// The UI layers, each a canvas node of the home scene.
enum class CanvasType : int {
    CanvasMainHome = 0,
    CanvasPopupHome = 1,
    CanvasGameplay = 2,
    CanvasPopupGameplay = 3,
    CanvasPopupGeneral = 4,
};

/// One screen or popup of the registry: its path and, once first shown, its template.
struct UIInfo {
    explicit UIInfo(std::string path) : uiResoucePath(std::move(path)) {}

    TemplatePtr uiPrefab;
    std::string uiResoucePath;
};

/// Shows and hides screens and popups from their pooled templates, on the five canvases of the home scene.
class PopupMgr {
  public:
    /// Finds the canvases (they must be active) and switches the start-up loading panel on.
    explicit PopupMgr(GameMgr& gamemgr);

    /// An instance of the screen or popup (the same node again once it was hidden), under that canvas and
    /// stretched over it; on the popup layers it draws above everything already there. Returns nullptr
    /// when the template is missing.
    Node* ShowPopup(PopupName name, CanvasType canvas);
    /// Returns the latest shown instance of the screen or popup to its pool.
    void HidePopUp(PopupName name);
    /// The latest shown instance of the screen or popup while it is still out, else nullptr.
    Node* GetShownPopup(PopupName name) const;

    void ActiveCanvasHome();
    void DeactiveCanvasHome();
    void ActiveCanvasGameplay();
    void DeactiveCanvasGameplay();

    GameMgr& gameMgr;
    Node* trCanvasHome = nullptr;
    Node* trCanvasPopupHome = nullptr;
    Node* trCanvasGameplay = nullptr;
    Node* trCanvasPopupGameplay = nullptr;
    Node* trCanvasPopupGeneral = nullptr;
    Node* ObjectLoading = nullptr;
    std::map<PopupName, UIInfo> uiPrefabs;
};

}  // namespace wb
