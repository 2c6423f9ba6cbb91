/*
 * Runs a confirmation popup around a callback that its opener sets. Cancelling only plays the
 * closing animation, while confirming runs the callback, requests an interstitial and returns the
 * node to its pool.
 */
#include "game/ui/PopupChangeWeapon.h"

#include "engine/anim/Animator.h"
#include "game/core/GameMgr.h"
#include "game/core/UIMgr.h"
#include "game/services/AdsMgr.h"
#include "game/ui/PopupButtons.h"
#include "game/util/SimplePool.h"

namespace wb {

void PopupChangeWeapon::Awake() {
    BaseUI::Awake();
    // The opener reaches the popup through this pointer to set callbackButtonOk.
    GameMgr::instance->uiMgr->popupChangeWeapon = this;
}

void PopupChangeWeapon::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetNode().GetComponent<Animator>();
    popup::BindButton(GetNode(), "bt_cancel", [this] { OnClickCancel(); });
    popup::BindButton(GetNode(), "bt_ok", [this] { OnClickOk(); });
}

void PopupChangeWeapon::OnEnable() {
    BaseUI::OnEnable();
    popup::PlayState(m_animator, "Show");
}

void PopupChangeWeapon::OnClickCancel() {
    popup::PlayState(m_animator, "Hide");
}

void PopupChangeWeapon::OnClickOk() {
    if (callbackButtonOk) {
        // The choice is applied first, so it does not depend on whether the advertisement shows.
        callbackButtonOk();
    }
    GameMgr::instance->adsMgr->ShowAds(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General);
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
