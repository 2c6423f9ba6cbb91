#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/routine/Routine.h"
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

/// A start-up step that cannot go on: the build lacks a resource that the game needs.
class StartupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The root of the running game: one behaviour on a node of the home scene that owns every manager for
/// the whole run. Everything else reaches the services through `instance`. On its first frame it builds
/// the managers in a fixed order (each step relies on the ones before it) and hands over to the scene flow.
///
/// The three holders are behaviours on nodes of their own, so they are referenced, not owned.
class GameMgr : public Cloneable<GameMgr, Behaviour> {
  public:
    GameMgr();
    /// A copy made from a template starts without managers; they are built at start-up.
    GameMgr(const GameMgr& other);
    GameMgr& operator=(const GameMgr&) = delete;
    ~GameMgr() override;

    /// The single game manager, set on its first frame.
    static inline GameMgr* instance = nullptr;

    std::unique_ptr<GeneralVariables> generalVariables;
    std::unique_ptr<AdsMgr> adsMgr;
    std::unique_ptr<AudioMgr> audioMgr;
    std::unique_ptr<PopupMgr> popupMgr;
    std::unique_ptr<PrefsMgr> prefsMgr;
    std::unique_ptr<SceneMgr> sceneMgr;
    std::unique_ptr<GameEvents> gameEvents;
    std::unique_ptr<GameDataMgr> gameDataMgr;
    std::unique_ptr<UIMgr> uiMgr;
    std::unique_ptr<PrefabsMgr> prefabMgr;
    std::unique_ptr<ServerMgr> serverMgr;
    std::unique_ptr<RemoteConfigMgr> remoteConfigMgr;
    SpriteMgr* spriteMgr = nullptr;
    MaterialMgr* materialMgr = nullptr;
    LayermaskMgr* layermaskMgr = nullptr;
    /// Outstanding asynchronous loads.
    int32_t _totalLoadAsync = 0;

    /// Runs `callback` after `timedelay` seconds of real time, on the main thread, even while the game is
    /// paused. It cannot be cancelled.
    void DelayAction(float timedelay, std::function<void()> callback);
    /// Runs `callback` (which must not be empty) after `timedelay` seconds of game time, on this node: it
    /// stands still while the time scale is 0. Stop the handle to cancel it.
    RoutineHandle DelayActionUseRoutine(float timedelay, std::function<void()> callback);
    /// The same wait as a routine that is not started, for a caller that starts it on this behaviour.
    Routine ieDelayAction(float timedelay, std::function<void()> callback);

    int32_t ReportLoadAsyncDone() const { return _totalLoadAsync; }
    /// Stores the count; writing 0 runs the start-up completion (first play, then home mode).
    void ReportLoadAsyncDone(int32_t value);

    /// 60 frames per second, the screen density to the log, and full screen where the platform has it.
    void Setresolution();
    /// Waits for the network, then 0.2 s, then starts the ad network.
    Routine ieCheckInitIAP_ADS_REMOTE();

    /// The start-up: builds every manager, in order.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Authored: the home scene's game manager builds its managers on its first frame. A test that hosts
    /// a few managers by hand turns it off and fills the fields it needs itself.
    bool buildManagersOnStart = true;
    /// Whether the configuration refresh has been asked for in this run.
    bool configRefreshRequested = false;
};

}  // namespace wb
