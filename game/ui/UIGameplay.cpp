/*
 * Runs the gameplay screen: lists of planets, weapons and backgrounds filled from the game's data,
 * and the taps on them. Lookup builds the entries before event wiring attaches to them, and an
 * entry's child index is also its row in the data. Planet and weapon taps first pass a check for
 * locks and advertisements, and only then a Select method changes the game state and the marks.
 * Each enable closes the panels, clears the weapon and applies the current planet, while each
 * frame watches for Escape and for lost focus.
 */
#include "game/ui/UIGameplay.h"

#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/core/MaterialMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/core/UIMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/PopupSetting.h"
#include "game/ui/PopupVideoNotAvaiable.h"
#include "game/util/TransformUltil.h"
#include "packages/ads/AdSdk.h"

namespace wb {

namespace {

GameMgr& Game() {
    return *GameMgr::instance;
}

// A null root gives null, so lookups can be chained: without "containPlanet", the search for its
// "Content" also finds nothing instead of failing.
Node* Find(Node* root, std::string_view name) {
    return root == nullptr ? nullptr : TransformUltil::FindTransformRecursive(root, name);
}

template <class T>
T* FindComponent(Node* root, std::string_view name) {
    Node* node = Find(root, name);
    return node == nullptr ? nullptr : node->GetComponent<T>();
}

void SetChildActive(Node* entry, std::string_view name, bool active) {
    if (Node* child = Find(entry, name)) {
        child->SetActive(active);
    }
}

void SetSprite(Node* node, const std::vector<std::shared_ptr<Sprite>>& sprites, size_t index) {
    // When there are fewer sprites than rows, the surplus entries keep the picture they came with.
    if (node == nullptr || index >= sprites.size()) {
        return;
    }
    if (auto* image = node->GetComponent<Image>()) {
        image->settings.sprite = sprites[index];
    }
}

void RequestInterstitial() {
    Game().adsMgr->ShowAds(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General);
}

bool RewardedReady() {
    return Game().adsMgr->CheckAdsLoaded(AdsNetwork::Applovin, AdsType::RewardVideo,
                                         AdditionAdsType::General);
}

/// Entry `index` of a list, made from the template when the list has no such child yet (and named
/// `prefix` and its index); entries of a scrolling list stand `spacing` units apart from the content's
/// left edge.
Node* Entry(Node& list, int index, std::string_view templatePath, std::string_view prefix, float spacing) {
    // A child that already exists is taken by position, whatever its name, so entries authored in
    // the scene are filled in before new ones are made.
    if (index < list.ChildCount()) {
        return list.Child(index);
    }
    TemplatePtr prefab = Resources::LoadTemplate(templatePath);
    if (!prefab) {
        return nullptr;
    }
    Node& entry = Engine::Get().world.Instantiate(prefab->Root(), &list);
    entry.SetAsLastSibling();
    entry.name = std::string(prefix) + std::to_string(index);
    // Entries are centred in slots of equal width: with a spacing of 300, entry 0 stands at 150
    // and entry 2 at 750. A spacing of 0 leaves the placing to the template and its parent, as the
    // weapon list does.
    if (auto* rect = entry.GetComponent<UIRect>(); rect != nullptr && spacing > 0.0f) {
        rect->SetAnchors(Vec2(0.0f, 0.5f), Vec2(0.0f, 0.5f));
        rect->settings.pivot = Vec2(0.5f, 0.5f);
        rect->SetAnchoredPosition(Vec2(spacing * (static_cast<float>(index) + 0.5f), 0.0f));
    }
    return &entry;
}

void OnClick(Node* node, std::function<void()> action) {
    if (node == nullptr) {
        return;
    }
    if (auto* button = node->GetComponent<Button>()) {
        button->onClick.AddListener(std::move(action));
    }
}

}  // namespace

// Must run before SetUIEvents, which attaches clicks only to the entries that exist by then.
void UIGameplay::GetAllComponents() {
    BaseUI::GetAllComponents();
    Node* root = &GetNode();
    bt_change_background = FindComponent<Button>(root, "bt_change_background");
    bt_change_planet = FindComponent<Button>(root, "bt_change_planet");
    bt_reset = FindComponent<Button>(root, "bt_reset");
    trContainBg = Find(root, "containBackground");
    trContainPlanet = Find(root, "containPlanet");
    trContainWeapon = Find(root, "containWeapons");
    go_loading = Find(root, "go_loading");
    txt_name_planet = FindComponent<Text>(root, "txt_name_planet");
    // Both panels have a child named "Content", so each search starts at its own panel; a search
    // from the root could not tell them apart. The same goes for "bt_hide" below.
    rectContentPlanet = FindComponent<UIRect>(trContainPlanet.Get(), "Content");
    rectContentBackground = FindComponent<UIRect>(trContainBg.Get(), "Content");

    OnClick(Find(trContainBg.Get(), "bt_hide"), [this] { HidePanelChangeBackground(); });
    OnClick(Find(trContainPlanet.Get(), "bt_hide"), [this] { HidePanelChangePlanet(); });

    GameMgr& game = Game();
    const auto& planets = game.gameDataMgr->dataPlanets;
    const auto& weapons = game.gameDataMgr->dataWeapons;
    const auto& skies = game.materialMgr->mat_nebula_skies;
    const SpriteMgr& sprites = *game.spriteMgr;
    if (UIRect* content = rectContentBackground.Get()) {
        // One slot per sky, matching the placing in Entry: 5 skies at a spacing of 300 give a
        // width of 1500, with the last entry centred at 1350.
        content->SetWidth(spacing_item_bg * static_cast<float>(skies.size()));
    }
    if (UIRect* content = rectContentPlanet.Get()) {
        content->SetWidth(spacing_item_planet * static_cast<float>(planets.size()));
        for (size_t i = 0; i < planets.size(); ++i) {
            Node* entry = Entry(content->GetNode(), static_cast<int>(i), "UI/bt_planetPrefab", "bt_planet_",
                                spacing_item_planet);
            // Stopping here keeps child index and planet index equal. The planets after this one
            // would need the same template, so they could not be made either.
            if (entry == nullptr) {
                break;
            }
            if (Text* label = FindComponent<Text>(entry, "txt_name")) {
                label->settings.text = planets[i].name;
            }
            SetSprite(Find(entry, "img_planet"), sprites.spritePlanets, i);
            SetChildActive(entry, "active", false);
            // The mark follows the lock flag: it is on while the planet still has to be unlocked
            // by a rewarded video.
            SetChildActive(entry, "go_ads", planets[i].isUnlockByAds);
        }
    }
    if (Node* list = trContainWeapon.Get()) {
        for (size_t i = 0; i < weapons.size(); ++i) {
            Node* entry = Entry(*list, static_cast<int>(i), "UI/bt_weaponPrefab", "bt_weapon_", 0.0f);
            if (entry == nullptr) {
                break;
            }
            if (Text* label = FindComponent<Text>(entry, "txt_name")) {
                label->settings.text = weapons[i].name;
            }
            SetSprite(Find(entry, "img_weapon"), sprites.spriteWeapons, i);
            SetChildActive(entry, "active", false);
            SetChildActive(entry, "go_ads", weapons[i].isUnlockByAds);
        }
    }
    if (UIRect* content = rectContentBackground.Get()) {
        for (size_t i = 0; i < skies.size(); ++i) {
            Node* entry = Entry(content->GetNode(), static_cast<int>(i), "UI/bt_backgroundPrefab",
                                "bt_background_", spacing_item_bg);
            if (entry == nullptr) {
                break;
            }
            SetSprite(entry, sprites.spriteNebulas, i);
            SetChildActive(entry, "active", false);
        }
    }
}

void UIGameplay::SetUIEvents() {
    BaseUI::SetUIEvents();
    Node* root = &GetNode();
    OnClick(Find(root, "bt_setting"),
            [] { Game().popupMgr->ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome); });
    if (UIRect* content = rectContentBackground.Get()) {
        for (int i = 0; i < content->GetNode().ChildCount(); ++i) {
            // The index is captured by value, so each entry keeps its own number after the loop
            // ends.
            OnClick(content->GetNode().Child(i), [this, i] { OnClickBgEvent(i, true); });
        }
    }
    if (UIRect* content = rectContentPlanet.Get()) {
        for (int i = 0; i < content->GetNode().ChildCount(); ++i) {
            OnClick(content->GetNode().Child(i), [this, i] { OnClickPlanet(i, true); });
        }
    }
    if (Node* list = trContainWeapon.Get()) {
        for (int i = 0; i < list->ChildCount(); ++i) {
            OnClick(list->Child(i), [this, i] { OnClickWeapon(i); });
        }
    }
    if (Button* reset = bt_reset.Get()) {
        reset->onClick.AddListener([this] { OnClickReset(); });
    }
    if (Button* planets = bt_change_planet.Get()) {
        planets->onClick.AddListener([this] {
            // One list at a time: they open in the same place below the header.
            if (isShowChangeBackground) {
                HidePanelChangeBackground();
            }
            TogglePanel(trContainPlanet, isShowChangePlanet);
        });
    }
    if (Button* skies = bt_change_background.Get()) {
        skies->onClick.AddListener([this] {
            if (isShowChangePlanet) {
                HidePanelChangePlanet();
            }
            TogglePanel(trContainBg, isShowChangeBackground);
        });
    }
}

void UIGameplay::Start() {
    BaseUI::Start();
    // Background 2, the third entry, is the first choice, picked without an advertisement. It is
    // set in Start and not in OnEnable, so a later show keeps what the player chose.
    OnClickBgEvent(2, false);
}

void UIGameplay::OnEnable() {
    BaseUI::OnEnable();
    // The screen may have been disabled with a panel open. The panels are switched off at once,
    // without their closing animation, and the flags are reset to match, or the next tap on a
    // panel's button would hide instead of show.
    for (Node* panel : {trContainPlanet.Get(), trContainBg.Get()}) {
        if (panel != nullptr) {
            panel->SetActive(false);
        }
    }
    isShowChangePlanet = false;
    isShowChangeBackground = false;

    GameMgr& game = Game();
    game.adsMgr->ShowAds(AdsNetwork::Applovin, AdsType::Banner, AdditionAdsType::General);
    const int planet = static_cast<int>(PlanetMgr::instance->currentPlanet);
    const auto& planets = game.gameDataMgr->dataPlanets;
    // A planet that is still locked goes through the rewarded video check in OnClickPlanet below,
    // so the interstitial is requested only for an unlocked one.
    if (!planets.at(static_cast<size_t>(planet)).isUnlockByAds) {
        RequestInterstitial();
    }
    if (Node* loading = go_loading.Get()) {
        loading->SetActive(true);
    }
    if (Node* list = trContainWeapon.Get()) {
        for (int i = 0; i < list->ChildCount(); ++i) {
            SetChildActive(list->Child(i), "active", false);
        }
    }
    // OnClickPlanet skips SelectPlanet when the planet is the one already selected, and with it
    // the weapon reset, so the weapon is cleared here in any case.
    ResetWeaponSelected();
    OnClickPlanet(planet, false);
    if (UIRect* content = rectContentPlanet.Get()) {
        Node& list = content->GetNode();
        for (int i = 0; i < list.ChildCount() && i < static_cast<int>(planets.size()); ++i) {
            SetChildActive(list.Child(i), "go_ads", planets[static_cast<size_t>(i)].isUnlockByAds);
        }
    }
    // Focus may have changed while the screen was disabled and Update did not follow it. Without
    // this, a stale true could count as a fresh loss and open the settings on the first frame.
    hadFocus_ = Engine::Get().GetPlatform().HasFocus();
}

void UIGameplay::Update() {
    HandleDesktopKeys();
}

void UIGameplay::HandleDesktopKeys() {
    Engine& engine = Engine::Get();
    const bool focused = engine.GetPlatform().HasFocus();
    // True only on the frame where focus goes from held to lost; while the window stays in the
    // background both values are false and nothing repeats.
    const bool lostFocus = hadFocus_ && !focused;
    // Stored before the early returns, so a loss of focus during a full-screen advertisement is
    // used up there and does not open the settings afterwards.
    hadFocus_ = focused;
    // A phone's back key is left alone; a desktop's Escape works the settings.
    const bool escape =
        engine.GetPlatform().Id() == PlatformId::Desktop && engine.input.GetKeyDown(Key::Escape);
    if (!escape && !lostFocus) {
        return;
    }
    // The back key belongs to a full-screen advertisement while one shows.
    if (const AdSdk* sdk = AdSdk::Find(); sdk != nullptr && sdk->IsShowingFullscreenAd()) {
        return;
    }
    PopupMgr& popups = *Game().popupMgr;
    Node* settings = popups.GetShownPopup(PopupName::PopupSettting);
    if (lostFocus) {
        // With the settings already open, losing focus must not spawn a second instance on top.
        if (settings == nullptr) {
            popups.ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
        }
        return;
    }
    // Escape closes what is on top first: the general popups draw above the settings.
    if (Node* change = popups.GetShownPopup(PopupName::PopupChangeWeapon)) {
        change->GetComponent<PopupChangeWeapon>()->OnClickCancel();
    } else if (Node* video = popups.GetShownPopup(PopupName::PopupVideoNotAvailable)) {
        video->GetComponent<PopupVideoNotAvaiable>()->OnClickOk();
    } else if (settings != nullptr) {
        settings->GetComponent<PopupSetting>()->OnClickClose();
    } else {
        popups.ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    }
}

void UIGameplay::ResetWeaponSelected() {
    // -1 stands for no weapon. It also makes the next pick of an unlocked weapon skip the
    // confirmation popup in OnClickWeapon.
    current_index_weapon = -1;
    PlanetMgr::instance->weaponSelected = WeaponType::None;
    if (Node* list = trContainWeapon.Get()) {
        for (int i = 0; i < list->ChildCount(); ++i) {
            SetChildActive(list->Child(i), "active", false);
            if (Text* label = FindComponent<Text>(list->Child(i), "txt_name")) {
                label->settings.color = colorDefault;
            }
        }
    }
}

void UIGameplay::SelectWeapon(int index) {
    Node* list = trContainWeapon.Get();
    // Checked before anything is changed, so an index outside the list leaves the present
    // selection and its mark as they were.
    if (list == nullptr || index < 0 || index >= list->ChildCount()) {
        return;
    }
    if (current_index_weapon >= 0 && current_index_weapon < list->ChildCount()) {
        Node* previous = list->Child(current_index_weapon);
        SetChildActive(previous, "active", false);
        if (Text* label = FindComponent<Text>(previous, "txt_name")) {
            label->settings.color = colorDefault;
        }
    }
    current_index_weapon = index;
    // The weapon types are numbered one above the list: entry 0 selects the type with value 1 and
    // entry 3 the one with value 4. Reordering the list or the enum alone would break this match.
    PlanetMgr::instance->weaponSelected = static_cast<WeaponType>(index + 1);
    Node* entry = list->Child(index);
    SetChildActive(entry, "active", true);
    if (Text* label = FindComponent<Text>(entry, "txt_name")) {
        label->settings.color = colorActive;
    }
}

void UIGameplay::OnClickWeapon(int index) {
    if (index == current_index_weapon) {
        return;
    }
    GameMgr& game = Game();
    auto& row = game.gameDataMgr->dataWeapons.at(static_cast<size_t>(index));
    // A locked weapon is selected only from the reward callback. That callback captures the index
    // and looks the row up again, so it holds no reference into the table, and it goes straight to
    // SelectWeapon without the interstitial check further down.
    if (row.isUnlockByAds) {
        if (RewardedReady()) {
            game.adsMgr->ShowAds(
                AdsNetwork::Applovin, AdsType::RewardVideo, AdditionAdsType::General, [this, index] {
                    Game().gameDataMgr->dataWeapons.at(static_cast<size_t>(index)).isUnlockByAds = false;
                    if (Node* list = trContainWeapon.Get(); list && index < list->ChildCount()) {
                        SetChildActive(list->Child(index), "go_ads", false);
                    }
                    SelectWeapon(index);
                });
        } else {
            game.popupMgr->ShowPopup(PopupName::PopupVideoNotAvailable, CanvasType::CanvasPopupGeneral);
        }
        return;
    }
    // The confirmation comes only when a weapon is being replaced and an interstitial could show.
    // The first pick after a planet change, with the index at -1, is applied directly.
    if (IsInterReady() && current_index_weapon >= 0) {
        game.popupMgr->ShowPopup(PopupName::PopupChangeWeapon, CanvasType::CanvasPopupGeneral);
        // Read after ShowPopup, because the popup enters itself there in its Awake. Setting the
        // callback at every show replaces the one from an earlier, cancelled choice, which would
        // still carry the old index.
        if (PopupChangeWeapon* popup = game.uiMgr->popupChangeWeapon) {
            popup->callbackButtonOk = [this, index] { SelectWeapon(index); };
        }
        return;
    }
    SelectWeapon(index);
}

bool UIGameplay::IsInterReady() const {
    GameMgr& game = Game();
    const ModelConfigGameServer& record = game.remoteConfigMgr->Android_config;
    if (record.admob_show_inter != 1) {
        return false;
    }
    // With the last interstitial marked at 100 and a delay of 30, a check at 120 gives 20 and
    // fails, while one at 130 gives exactly 30 and passes on to the loaded check.
    const double sinceLast = Time().time - static_cast<double>(game.generalVariables->markTimeLastShowInter);
    if (sinceLast < static_cast<double>(record.inter_delay)) {
        return false;
    }
    return game.adsMgr->CheckAdsLoaded(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General);
}

// Applies a planet without looking at its lock, which is the caller's task. isShowAds is false on
// enable and after a rewarded video, so those paths do not ask for an interstitial from here.
void UIGameplay::SelectPlanet(int index, bool isShowAds) {
    Node* list = rectContentPlanet ? &rectContentPlanet->GetNode() : nullptr;
    if (list != nullptr && current_index_planet >= 0 && current_index_planet < list->ChildCount()) {
        SetChildActive(list->Child(current_index_planet), "active", false);
    }
    // The switch happens even when the list is missing; only the marks depend on it.
    PlanetMgr::instance->SwitchPlanet(index);
    current_index_planet = index;
    if (list != nullptr && index < list->ChildCount()) {
        SetChildActive(list->Child(index), "active", true);
    }
    if (isShowAds) {
        if (Node* loading = go_loading.Get()) {
            loading->SetActive(true);
        }
        Game().DelayActionUseRoutine(0.5f, [] { RequestInterstitial(); });
    }
    if (Text* label = txt_name_planet.Get()) {
        label->settings.text = Game().gameDataMgr->dataPlanets.at(static_cast<size_t>(index)).name;
    }
    // Changing the planet drops the weapon, so the player picks again for the new one.
    ResetWeaponSelected();
}

void UIGameplay::OnClickPlanet(int index, bool isShowAds) {
    // Tapping the planet already in use only closes the panel. The closing code below runs on
    // every path, also when the planet is locked and no video is ready.
    if (index != current_index_planet) {
        GameMgr& game = Game();
        if (game.gameDataMgr->dataPlanets.at(static_cast<size_t>(index)).isUnlockByAds) {
            if (RewardedReady()) {
                game.adsMgr->ShowAds(
                    AdsNetwork::Applovin, AdsType::RewardVideo, AdditionAdsType::General, [this, index] {
                        Game().gameDataMgr->dataPlanets.at(static_cast<size_t>(index)).isUnlockByAds = false;
                        if (UIRect* content = rectContentPlanet.Get();
                            content && index < content->GetNode().ChildCount()) {
                            SetChildActive(content->GetNode().Child(index), "go_ads", false);
                        }
                        SelectPlanet(index, false);
                        // SelectPlanet was called with false and so left the loading node alone;
                        // it is switched on here instead.
                        if (Node* loading = go_loading.Get()) {
                            loading->SetActive(true);
                        }
                    });
            } else {
                game.popupMgr->ShowPopup(PopupName::PopupVideoNotAvailable, CanvasType::CanvasPopupHome);
            }
        } else {
            SelectPlanet(index, isShowAds);
        }
    }
    if (Node* panel = trContainPlanet.Get()) {
        panel->SetActive(false);
    }
    isShowChangePlanet = false;
}

void UIGameplay::OnClickBgEvent(int index, bool isShowAds) {
    if (index != current_index_bg) {
        Node* list = rectContentBackground ? &rectContentBackground->GetNode() : nullptr;
        if (list != nullptr && current_index_bg >= 0 && current_index_bg < list->ChildCount()) {
            SetChildActive(list->Child(current_index_bg), "active", false);
        }
        current_index_bg = index;
        if (list != nullptr && index < list->ChildCount()) {
            SetChildActive(list->Child(index), "active", true);
        }
        const auto& skies = Game().materialMgr->mat_nebula_skies;
        // An index without a matching sky keeps the skybox in use, although the index and the mark
        // have already moved.
        if (index >= 0 && index < static_cast<int>(skies.size())) {
            RenderSettings::skybox = skies[static_cast<size_t>(index)];
        }
        if (isShowAds) {
            RequestInterstitial();
        }
    }
    if (Node* panel = trContainBg.Get()) {
        panel->SetActive(false);
    }
    isShowChangeBackground = false;
}

void UIGameplay::OnClickReset() {
    if (Node* loading = go_loading.Get()) {
        loading->SetActive(true);
    }
    Game().DelayActionUseRoutine(0.5f, [] { RequestInterstitial(); });
    // ResetPlanet is given no negative index: before any planet is selected, -1 becomes 0, the
    // first one.
    PlanetMgr::instance->ResetPlanet(std::max(current_index_planet, 0));
    HidePanelChangeBackground();
    HidePanelChangePlanet();
}

// The flag, not the node's active state, tells whether the panel is open, because hiding plays an
// animation and leaves the node active. The caller must pass the flag that belongs to the panel.
void UIGameplay::TogglePanel(NodeRef& panel, bool& isShown) {
    Node* node = panel.Get();
    if (node == nullptr) {
        return;
    }
    const bool wasShown = isShown;
    isShown = !isShown;
    Animator* animator = node->GetComponent<Animator>();
    if (wasShown) {
        if (animator != nullptr) {
            animator->Play("Hide", 0, 0.0f);
        }
        return;
    }
    // A pick or an enable switches the node off, so it is activated before its animator is told to
    // play.
    node->SetActive(true);
    if (animator != nullptr) {
        animator->Play("Show", 0, 0.0f);
    }
}

void UIGameplay::HidePanelChangeBackground() {
    if (Node* panel = trContainBg.Get()) {
        if (auto* animator = panel->GetComponent<Animator>()) {
            animator->Play("Hide", 0, 0.0f);
        }
    }
    // Cleared even when the panel or its animator is missing, so the next tap on the button asks
    // to show it.
    isShowChangeBackground = false;
}

void UIGameplay::HidePanelChangePlanet() {
    if (Node* panel = trContainPlanet.Get()) {
        if (auto* animator = panel->GetComponent<Animator>()) {
            animator->Play("Hide", 0, 0.0f);
        }
    }
    isShowChangePlanet = false;
}

}  // namespace wb
