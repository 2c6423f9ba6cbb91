#pragma once

namespace wb {

class Node;
class ResourceRegistry;

namespace ui {

/// Entry sizes: each fits its list's spacing (planets 180, skies 165 units apart) with a gap.
inline constexpr float kPlanetEntryWidth = 168.0f;
inline constexpr float kPlanetEntryHeight = 236.0f;
inline constexpr float kSkyEntryWidth = 150.0f;
inline constexpr float kSkyEntryHeight = 236.0f;
inline constexpr float kWeaponEntryWidth = 212.0f;
inline constexpr float kWeaponEntryHeight = 212.0f;

/// The video badge: a magenta pill with a play mark and "AD", named "go_ads", at the entry's top right.
Node& AddVideoBadge(Node& parent, float scale = 1.0f);
/// The selection mark "active": a bright frame around the entry and a check in its top left corner.
Node& AddSelectionMark(Node& entry);

/// Makes `node` a weapon entry (the template's root, or one placed in a layout).
void BuildWeaponEntry(Node& node);

/// "UI/bt_planetPrefab", "UI/bt_weaponPrefab" and "UI/bt_backgroundPrefab".
void RegisterListEntries(ResourceRegistry& resources);

}  // namespace ui
}  // namespace wb
