#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "game/ui/BaseUI.h"

namespace wb {

class Button;
class Text;
class UIRect;

/// The screen of play: the weapon list, the planet and sky lists in panels that open from the header,
/// the reset and settings buttons, and the loading overlay that covers a planet switch. Locked planets
/// and weapons ask for a rewarded video; changes of weapon, planet and sky ask for interstitials.
///
/// On the desktop Escape opens the settings popup and closes it again; the window losing its focus opens
/// it too.
class UIGameplay : public Cloneable<UIGameplay, BaseUI> {
  public:
    ComponentRef<Button> bt_change_background;
    ComponentRef<Button> bt_reset;
    NodeRef trContainBg;
    NodeRef trContainPlanet;
    NodeRef trContainWeapon;
    ComponentRef<UIRect> rectContentPlanet;
    ComponentRef<UIRect> rectContentBackground;
    ComponentRef<Button> bt_change_planet;
    int current_index_planet = -1;
    int current_index_bg = -1;
    int current_index_weapon = -1;
    bool isShowChangePlanet = false;
    bool isShowChangeBackground = false;
    Color colorActive{0.0f, 1.0f, 0.0f, 1.0f};
    Color colorDefault{1.0f, 1.0f, 1.0f, 1.0f};
    NodeRef go_loading;
    ComponentRef<Text> txt_name_planet;
    float spacing_item_bg = 165.0f;
    float spacing_item_planet = 180.0f;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void GetAllComponents() override;
    void SetUIEvents() override;

    /// Chooses weapon entry `index` (the weapon type one above it), through a video or the change-weapon
    /// popup where the rules ask for one.
    void OnClickWeapon(int index);
    /// Chooses planet entry `index`; with ads the switch asks for an interstitial half a second later.
    void OnClickPlanet(int index, bool isShowAds);
    /// Chooses sky `index`; with ads it asks for an interstitial.
    void OnClickBgEvent(int index, bool isShowAds);
    /// No weapon selected.
    void ResetWeaponSelected();
    /// Whether an interstitial may be offered now.
    bool IsInterReady() const;
    void HidePanelChangeBackground();
    void HidePanelChangePlanet();
    /// The reset button: the current planet whole again.
    void OnClickReset();

  private:
    void SelectWeapon(int index);
    void SelectPlanet(int index, bool isShowAds);
    void TogglePanel(NodeRef& panel, bool& isShown);
    /// Escape and a lost window focus work the settings popup.
    void HandleDesktopKeys();
    bool hadFocus_ = true;
};

}  // namespace wb
