#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "content/ui/ModelSnapshot.h"
#include "engine/scene/Template.h"
#include "engine/ui/UiTypes.h"
#include "game/core/PrefabsMgr.h"

namespace wb::ui {

/// One icon per weapon table row (Laser, Big Rocket, Laser Ship, Meteorite, Small Rockets, Beam Ship,
/// Shield Ship, Warship, Electric Bomb, Twin Dragon). The laser, which has no model, gets a small
/// emitter and its beam rendered in the models' light; the others are drawn by hand (flat metal shapes
/// with one glowing accent each) and stand in until the rows' models are rendered over them
/// (PaintWeaponIcon), staying for a weapon whose model is missing.
std::vector<std::shared_ptr<Sprite>> WeaponIcons();

/// The weapon's template by its registry name; empty when the build has none.
using WeaponTemplateLookup = std::function<TemplatePtr(PrefabName)>;

/// Weapon row `row`'s icon rendered from the model its launch spawns (three small rockets for the small
/// rockets), posed and framed for the icon where the template's own pose does not read (the ships seen
/// from above, the shield ship framed on the ship with its shield shrunk behind, the dragon's body laid
/// out behind its heads), or nothing when the weapon has no model to show: the laser's beam, a template
/// that is missing or one without a mesh.
/// `buffers`, when given, are reused from an earlier render.
std::optional<UiImage> RenderWeaponIcon(size_t row, const WeaponTemplateLookup& lookup,
                                        SnapshotBuffers* buffers = nullptr);

/// Repaints `icon` in place with RenderWeaponIcon, so that every list holding the sprite shows the new
/// picture; false, leaving the icon as it was, when there is nothing to render.
bool PaintWeaponIcon(Sprite& icon, size_t row, const WeaponTemplateLookup& lookup,
                     SnapshotBuffers* buffers = nullptr);

}  // namespace wb::ui
