/*
 * Pauses the game by setting the time scale to 0 whenever the popup is enabled, and lets the
 * player flip two stored switches or leave. Each switch tap writes the preference and then redraws
 * the mark from what is stored. Closing and going home both restore the time scale, but only going
 * home despawns the node directly.
 */
#include "game/ui/PopupSetting.h"

#include "engine/anim/Animator.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/core/GameMgr.h"
#include "game/core/SceneMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AdsMgr.h"
#include "game/services/PrefsMgr.h"
#include "game/ui/PopupButtons.h"
#include "game/util/SimplePool.h"

namespace wb {

namespace {

/// The switch's "active" child shows its on state.
void ShowSwitch(const ComponentRef<Button>& button, bool on) {
    if (Button* b = button.Get()) {
        for (int i = 0; i < b->GetNode().ChildCount(); ++i) {
            // Only direct children are looked at, and each one with this name is switched.
            if (Node* child = b->GetNode().Child(i); child->name == "active") {
                child->SetActive(on);
            }
        }
    }
}

}  // namespace

void PopupSetting::GetAllComponents() {
    BaseUI::GetAllComponents();
    Node& node = GetNode();
    m_animator = node.GetComponent<Animator>();
    bt_sound = popup::BindButton(node, "bt_sound", [this] { OnClickSound(); });
    bt_vibrator = popup::BindButton(node, "bt_vibrator", [this] { OnClickVibrator(); });
    popup::BindButton(node, "bt_close", [this] { OnClickClose(); });
    popup::BindButton(node, "bt_home", [this] { OnClickHome(); });
}

void PopupSetting::OnEnable() {
    BaseUI::OnEnable();
    // The marks are read from the preferences at every show, since a pooled node keeps the look it
    // had before.
    UpdateSound();
    UpdateVibrator();
    // Nothing else here lifts the pause, so a new way out of the popup must set the scale back to
    // 1, as OnClickClose and OnClickHome do.
    Time().timeScale = 0.0f;
}

void PopupSetting::UpdateSound() {
    ShowSwitch(bt_sound, GameMgr::instance->prefsMgr->SoundOn());
}

void PopupSetting::UpdateVibrator() {
    ShowSwitch(bt_vibrator, GameMgr::instance->prefsMgr->VibratorOn());
}

void PopupSetting::OnClickClose() {
    Time().timeScale = 1.0f;
    popup::PlayState(m_animator, "Hide");
}

void PopupSetting::OnClickSound() {
    PrefsMgr& prefs = *GameMgr::instance->prefsMgr;
    // Without an argument SoundOn reads the setting, with one it stores it.
    prefs.SoundOn(!prefs.SoundOn());
    UpdateSound();
}

void PopupSetting::OnClickVibrator() {
    PrefsMgr& prefs = *GameMgr::instance->prefsMgr;
    prefs.VibratorOn(!prefs.VibratorOn());
    UpdateVibrator();
}

void PopupSetting::OnClickHome() {
    GameMgr& game = *GameMgr::instance;
    Time().timeScale = 1.0f;
    game.sceneMgr->LoadSceneHome();
    PlanetMgr::instance->BackToHome();
    game.adsMgr->ShowAds(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General);
    game.adsMgr->HideBanner(AdsNetwork::Applovin, AdditionAdsType::General);
    // The node goes back to the pool last, and without the "Hide" animation that OnClickClose
    // plays.
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
