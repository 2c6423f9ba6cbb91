#pragma once

namespace wb {

class ResourceRegistry;

namespace ui {

/// The screens and popups: "UI/UIHome", "UI/UIGameplay", "UI/PopupSettting", "UI/PopupChangeWeapon" and
/// "UI/PopupVideoNotAvailable", with the list entries they fill.
void RegisterGameScreens(ResourceRegistry& resources);

}  // namespace ui
}  // namespace wb
