#pragma once

namespace wb {

class GameMgr;
class UIHome;
class PopupChangeWeapon;

/// The two screens that other code reaches directly; each registers itself when it is first created.
/// Screens are pooled and never destroyed, so the references stay valid.
class UIMgr {
  public:
    explicit UIMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {}

    GameMgr& gameMgr;
    UIHome* uiHome = nullptr;
    PopupChangeWeapon* popupChangeWeapon = nullptr;
};

}  // namespace wb
