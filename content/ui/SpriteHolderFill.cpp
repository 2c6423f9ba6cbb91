/*
 * Draws the list pictures when its node wakes and stores them in the SpriteMgr beside it; without
 * that component it does no work.
 */
#include "content/ui/SpriteHolderFill.h"

#include "content/planets/PlanetLook.h"
#include "content/ui/ListSprites.h"
#include "content/ui/WeaponIcons.h"
#include "engine/scene/Template.h"
#include "game/core/SpriteMgr.h"
#include "game/planet/PlanetMgr.h"

namespace wb {

void SpriteHolderFill::Awake() {
    auto* holder = GetNode().GetComponent<SpriteMgr>();
    if (holder == nullptr) {
        return;
    }
    const PlanetMgr* planet = PlanetMgr::instance;
    if (planet != nullptr && planet->trContainSurface) {
        holder->spritePlanets = ui::PlanetThumbnails(*planet->trContainSurface.Get());
    } else {
        // The scratch tree can go at the end of this block, because the thumbnails hold their own
        // copy of the pixels.
        Template scratch("surfaces");
        planets::AddPlanetSurfaces(scratch.Root());
        holder->spritePlanets = ui::PlanetThumbnails(scratch.Root());
    }
    holder->spriteNebulas = ui::SkyThumbnails(planets::MakeSkyMaterials());
    holder->spriteWeapons = ui::WeaponIcons();
}

}  // namespace wb
