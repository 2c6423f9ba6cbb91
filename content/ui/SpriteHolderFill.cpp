#include "content/ui/SpriteHolderFill.h"

#include "content/planets/PlanetLook.h"
#include "content/ui/ListSprites.h"
#include "content/ui/ModelSnapshot.h"
#include "content/ui/WeaponIcons.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/planet/PlanetMgr.h"

namespace wb {

namespace {

/// A weapon's template as its launch finds it, through the game's template registry; a path that the
/// build does not register is passed over quietly, so a weapon still to come keeps its drawn icon.
TemplatePtr WeaponTemplate(PrefabName name) {
    const GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->prefabMgr) {
        return nullptr;
    }
    const auto found = game->prefabMgr->dictPrefabs.find(name);
    if (found == game->prefabMgr->dictPrefabs.end() ||
        !Resources::Registry().HasTemplate(found->second->resoucePath)) {
        return nullptr;
    }
    return found->second->ObjectPrefab();
}

}  // namespace

SpriteHolderFill::SpriteHolderFill() = default;
SpriteHolderFill::SpriteHolderFill(const SpriteHolderFill& other) : Cloneable(other) {}
SpriteHolderFill::~SpriteHolderFill() = default;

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

void SpriteHolderFill::Update() {
    auto* holder = GetNode().GetComponent<SpriteMgr>();
    if (holder == nullptr) {
        SetEnabled(false);
        return;
    }
    // One model a frame; a weapon without one costs nothing, so the next is tried in the same frame.
    auto& icons = holder->spriteWeapons;
    if (!buffers_) {
        buffers_ = std::make_unique<ui::SnapshotBuffers>();
    }
    while (nextWeaponIcon_ < icons.size()) {
        const size_t row = nextWeaponIcon_++;
        if (icons[row] && ui::PaintWeaponIcon(*icons[row], row, WeaponTemplate, buffers_.get())) {
            break;
        }
    }
    if (nextWeaponIcon_ >= icons.size()) {
        buffers_.reset();
        SetEnabled(false);
    }
}

}  // namespace wb
