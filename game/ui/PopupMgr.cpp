/*
 * Keeps a registry from popup names to resource paths and turns a request to show one into a
 * pooled node under the right canvas. The constructor finds the canvases and fills the registry,
 * and the first show of a name loads its template. That template is then the key by which hiding
 * and querying find the same pool. A canvas that was not found stays null and is passed over from
 * then on.
 */
#include "game/ui/PopupMgr.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UIRect.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"

namespace wb {

namespace {

Node* FindCanvas(std::string_view name) {
    Node* node = FindNode(name);
    if (node == nullptr) {
        Log::Error("PopupMgr: no active canvas named \"" + std::string(name) +
                   "\" in the scene: the home scene must author it");
    }
    return node;
}

void SetActive(Node* node, bool active) {
    if (node != nullptr) {
        node->SetActive(active);
    }
}

}  // namespace

PopupMgr::PopupMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {
    trCanvasHome = FindCanvas("CanvasHome");
    trCanvasPopupHome = FindCanvas("CanvasPopupHome");
    trCanvasGameplay = FindCanvas("CanvasGameplay");
    trCanvasPopupGameplay = FindCanvas("CanvasPopupGameplay");
    trCanvasPopupGeneral = FindCanvas("CanvasPopupGeneral");
    if (Node* loading = FindCanvas("CanvasLoading")) {
        ObjectLoading = TransformUltil::FindTransformRecursive(loading, "firstLoading");
        SetActive(ObjectLoading, true);
    }
    // Every PopupName needs an entry here: showing, hiding and querying look it up with at(),
    // which throws std::out_of_range for an unregistered name.
    uiPrefabs.emplace(PopupName::UIHome, UIInfo("UI/UIHome"));
    uiPrefabs.emplace(PopupName::UIGameplay, UIInfo("UI/UIGameplay"));
    uiPrefabs.emplace(PopupName::PopupVideoNotAvailable, UIInfo("UI/PopupVideoNotAvailable"));
    uiPrefabs.emplace(PopupName::PopupSettting, UIInfo("UI/PopupSettting"));
    uiPrefabs.emplace(PopupName::PopupChangeWeapon, UIInfo("UI/PopupChangeWeapon"));
}

Node* PopupMgr::ShowPopup(PopupName name, CanvasType canvas) {
    UIInfo& info = uiPrefabs.at(name);
    // The template is loaded once and kept, because HidePopUp and GetShownPopup must hand the pool
    // the same template that spawned the node.
    if (!info.uiPrefab) {
        info.uiPrefab = Resources::LoadTemplate(info.uiResoucePath);
    }
    if (!info.uiPrefab) {
        // A missing template leaves every pool as it was; the next show tries the load again.
        return nullptr;
    }
    Node& node = SimplePool::Spawn(info.uiPrefab, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    Node* parent = nullptr;
    bool onTop = false;
    switch (canvas) {
        case CanvasType::CanvasMainHome:
            parent = trCanvasHome;
            break;
        case CanvasType::CanvasPopupHome:
            parent = trCanvasPopupHome;
            onTop = true;
            break;
        case CanvasType::CanvasGameplay:
            parent = trCanvasGameplay;
            break;
        case CanvasType::CanvasPopupGameplay:
            parent = trCanvasPopupGameplay;
            onTop = true;
            break;
        case CanvasType::CanvasPopupGeneral:
            parent = trCanvasPopupGeneral;
            onTop = true;
            break;
    }
    // With its canvas missing, the node is still spawned and returned, only without being moved
    // under a parent.
    if (parent != nullptr) {
        node.SetParent(parent, false);
        // Popups go last among their siblings so that the newest one draws on top; the main
        // screens keep their order.
        if (onTop) {
            node.SetAsLastSibling();
        }
    }
    // A pooled node may come back with the scale and offsets of its last use, so they are set
    // again at every show.
    node.localScale = Vec3(1.0f);
    if (auto* rect = node.GetComponent<UIRect>()) {
        rect->settings.anchoredPosition3D = Vec3(0.0f);
        rect->SetOffsetMin(Vec2(0.0f));
        rect->SetOffsetMax(Vec2(0.0f));
    }
    return &node;
}

void PopupMgr::HidePopUp(PopupName name) {
    const UIInfo& info = uiPrefabs.at(name);
    if (!info.uiPrefab) {
        return;
    }
    // One call takes back one instance: after two shows of the same name, a single hide leaves the
    // other one out.
    if (Node* last = SimplePool::GetLastActiveobj(info.uiPrefab)) {
        SimplePool::Despawn(*last);
    }
}

Node* PopupMgr::GetShownPopup(PopupName name) const {
    const UIInfo& info = uiPrefabs.at(name);
    if (!info.uiPrefab) {
        return nullptr;
    }
    Node* last = SimplePool::GetLastActiveobj(info.uiPrefab);
    // An instance that was switched off but not yet despawned counts as not shown.
    return last != nullptr && last->ActiveSelf() ? last : nullptr;
}

void PopupMgr::ActiveCanvasHome() {
    SetActive(trCanvasHome, true);
    SetActive(trCanvasPopupHome, true);
}

void PopupMgr::DeactiveCanvasHome() {
    SetActive(trCanvasHome, false);
    SetActive(trCanvasPopupHome, false);
}

void PopupMgr::ActiveCanvasGameplay() {
    SetActive(trCanvasGameplay, true);
    SetActive(trCanvasPopupGameplay, true);
}

void PopupMgr::DeactiveCanvasGameplay() {
    SetActive(trCanvasGameplay, false);
    SetActive(trCanvasPopupGameplay, false);
}

}  // namespace wb
