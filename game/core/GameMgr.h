#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"

namespace wb {

class GeneralVariables;
class AdsMgr;
class AudioMgr;
class PopupMgr;
class PrefsMgr;
class SceneMgr;
class GameEvents;
class GameDataMgr;
class UIMgr;
class PrefabsMgr;
class ServerMgr;
class RemoteConfigMgr;
class SpriteMgr;
class MaterialMgr;
class LayermaskMgr;

/// The root of the running game: one behaviour on a node of the home scene that owns every manager for
/// the whole run. Everything else reaches the services through `instance`.
///
/// The plain managers are held by shared_ptr only so that this header needs no more than their
/// declarations; GameMgr is their one owner and never replaces or releases them. The three holders are
/// behaviours on nodes of their own, so they are referenced, not owned.
class GameMgr : public Cloneable<GameMgr, Behaviour> {
  public:
    GameMgr() = default;
    /// A copy made from a template starts without managers; they are built at start-up.
    GameMgr(const GameMgr& other) : Cloneable(other) {}

    /// The single game manager, set on its first frame.
    static inline GameMgr* instance = nullptr;

    std::shared_ptr<GeneralVariables> generalVariables;
    std::shared_ptr<AdsMgr> adsMgr;
    std::shared_ptr<AudioMgr> audioMgr;
    std::shared_ptr<PopupMgr> popupMgr;
    std::shared_ptr<PrefsMgr> prefsMgr;
    std::shared_ptr<SceneMgr> sceneMgr;
    std::shared_ptr<GameEvents> gameEvents;
    std::shared_ptr<GameDataMgr> gameDataMgr;
    std::shared_ptr<UIMgr> uiMgr;
    std::shared_ptr<PrefabsMgr> prefabMgr;
    std::shared_ptr<ServerMgr> serverMgr;
    std::shared_ptr<RemoteConfigMgr> remoteConfigMgr;
    SpriteMgr* spriteMgr = nullptr;
    MaterialMgr* materialMgr = nullptr;
    LayermaskMgr* layermaskMgr = nullptr;
    /// Outstanding asynchronous loads.
    int32_t _totalLoadAsync = 0;

    void OnDestroy() override;
};

}  // namespace wb
