#pragma once

#include "engine/scene/Node.h"
#include "game/ui/BaseUI.h"

namespace wb {

class Animator;
class Text;

/// The screen over the planet carousel: the name of the planet in the centre, its video badge, the
/// arrows that slide the carousel and the play button. Its "Hide" animation ends in EnterGame.
class UIHome : public Cloneable<UIHome, BaseUI> {
  public:
    ComponentRef<Text> txt_name_planet;
    NodeRef go_icon_ads;
    int current_index_planet = 0;
    ComponentRef<Animator> m_animator;

    /// Makes EnterGame callable by the end of the "Hide" animation.
    UIHome();
    UIHome(const UIHome& other) = default;

    void Awake() override;
    void OnEnable() override;
    void GetAllComponents() override;

    /// After a forward slide of the carousel: the planet with the next lower index is in the centre.
    void OnNextPlanetEvent();
    /// After a backward slide: the next higher index.
    void OnPrevPlanetEvent();
    /// Starts gameplay on the planet in the centre and puts the screen away.
    void EnterGame();
    /// The play button: straight in on a free planet, through a rewarded video on a locked one.
    void OnClickPlay();

  private:
    void RefreshPlanet();
};

}  // namespace wb
