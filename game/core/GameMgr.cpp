#include "game/core/GameMgr.h"

#include "engine/Engine.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessClock.h"
#include "engine/scene/Resources.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameEvents.h"
#include "game/core/GeneralVariables.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/LoadingMgr.h"
#include "game/core/MaterialMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/core/SceneMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/core/UIMgr.h"
#include "game/services/AdsMgr.h"
#include "game/services/AudioMgr.h"
#include "game/services/PrefsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/services/ServerMgr.h"
#include "game/ui/PopupMgr.h"

namespace wb {

GameMgr::GameMgr() = default;
GameMgr::GameMgr(const GameMgr& other) : Cloneable(other), buildManagersOnStart(other.buildManagersOnStart) {}
GameMgr::~GameMgr() = default;

namespace {

/// Instantiates a holder template and returns its holder behaviour; a missing template or holder is a
/// broken build, reported with the path that would fix it.
template <class Holder>
Holder& InstantiateHolder(std::string_view path) {
    const TemplatePtr tmpl = Resources::LoadTemplate(path);
    if (!tmpl) {
        throw StartupError("no holder template at \"" + std::string(path) +
                           "\": the game's content must register it");
    }
    Node& node = Instantiate(*tmpl);
    Holder* holder = node.GetComponent<Holder>();
    if (holder == nullptr) {
        throw StartupError("the template at \"" + std::string(path) + "\" carries no holder behaviour");
    }
    return *holder;
}

}  // namespace

void GameMgr::Start() {
    if (!buildManagersOnStart) {
        return;
    }
    // Each step relies on the ones before it: the order is the contract.
    instance = this;
    GetNode().DontDestroyOnLoad();
    generalVariables = std::make_unique<GeneralVariables>(*this);
    popupMgr = std::make_unique<PopupMgr>(*this);
    // The audio manager must not read preferences: they do not exist yet.
    audioMgr = std::make_unique<AudioMgr>(*this);
    prefabMgr = std::make_unique<PrefabsMgr>(*this);
    prefsMgr = std::make_unique<PrefsMgr>(*this);
    // The stored sound switch reaches the mixer as soon as the preferences can be read.
    audioMgr->ApplyStoredSoundSwitch();
    sceneMgr = std::make_unique<SceneMgr>(*this);
    gameEvents = std::make_unique<GameEvents>(*this);
    adsMgr = std::make_unique<AdsMgr>(*this);
    gameDataMgr = std::make_unique<GameDataMgr>(*this);
    uiMgr = std::make_unique<UIMgr>(*this);
    serverMgr = std::make_unique<ServerMgr>(*this);
    remoteConfigMgr = std::make_unique<RemoteConfigMgr>(*this);
    spriteMgr = &InstantiateHolder<SpriteMgr>("Manager/SpriteMgrPrefab");
    materialMgr = &InstantiateHolder<MaterialMgr>("Manager/MaterialPrefab");
    layermaskMgr = &InstantiateHolder<LayermaskMgr>("Manager/LayermaskPrefab");
    remoteConfigMgr->LoadDefaultConfig();
    Setresolution();
    StartRoutine(ieCheckInitIAP_ADS_REMOTE());
    _totalLoadAsync = 0;
    ReportLoadAsyncDone(0);
    if (LoadingMgr::loadStartedSeconds >= 0.0) {
        const double ms = (SecondsSinceProcessStart() - LoadingMgr::loadStartedSeconds) * 1000.0;
        Log::Info("Home built in " + std::to_string(static_cast<long>(ms + 0.5)) + " ms");
    }
}

void GameMgr::Update() {
    // Desktop windows toggle full screen on F11, as players expect of a desktop game.
    Platform& platform = Engine::Get().GetPlatform();
    if (platform.Id() == PlatformId::Desktop && Engine::Get().input.GetKeyDown(Key::F11)) {
        platform.SetFullscreen(!platform.IsFullscreen());
    }
}

void GameMgr::OnDestroy() {
    // Nobody may reach a manager through a game manager that is gone.
    if (instance == this) {
        instance = nullptr;
    }
}

void GameMgr::DelayAction(float timedelay, std::function<void()> callback) {
    Engine& engine = Engine::Get();
    engine.timers.Post(engine.time.realtimeSinceStartup + static_cast<double>(timedelay),
                       [callback = std::move(callback)] {
                           if (callback) {
                               callback();
                           }
                       });
}

Routine GameMgr::ieDelayAction(float timedelay, std::function<void()> callback) {
    co_await WaitSeconds{timedelay};
    callback();
}

RoutineHandle GameMgr::DelayActionUseRoutine(float timedelay, std::function<void()> callback) {
    Expect(static_cast<bool>(callback), "DelayActionUseRoutine needs a callback");
    return StartRoutine(ieDelayAction(timedelay, std::move(callback)));
}

void GameMgr::ReportLoadAsyncDone(int32_t value) {
    _totalLoadAsync = value;
    if (value != 0) {
        return;
    }
    if (prefsMgr->IsFirstPlay()) {
        prefsMgr->IsFirstPlay(true);
    }
    sceneMgr->LoadSceneHome();
}

void GameMgr::Setresolution() {
    Engine& engine = Engine::Get();
    engine.time.targetFrameRate = 60;
    Log::Info("Screen dpi " + std::to_string(engine.GetPlatform().Dpi()));
    engine.GetPlatform().RequestFullscreen();
}

Routine GameMgr::ieCheckInitIAP_ADS_REMOTE() {
    while (!Engine::Get().GetPlatform().InternetReachable()) {
        co_await NextFrame{};
    }
    co_await WaitSeconds{0.2};
    adsMgr->InitAds(AdsNetwork::Applovin);
    if (!configRefreshRequested) {
        // Once a run, now that the network is there: a changed configuration reaches the next run.
        configRefreshRequested = true;
        remoteConfigMgr->UpdateConfig();
    }
}

}  // namespace wb
