/*
 * Boots the real game headless and checks what its start-up leaves behind, from managers, canvases
 * and stored preferences to delays, popups and prefabs. Constructing the base fixture only
 * registers the game; the managers come up in the first frame after Home is loaded. In between,
 * tests can put in stored values or templates of their own for the start-up to find. Counting
 * template builds shows whether something was loaded again or reused. A few tests need no engine
 * and call a class or static function directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"
#include "content/automation/Script.h"
#include "content/scenes/GameScenes.h"
#include "engine/audio/AudioMixer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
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
#include "game/ui/BaseUI.h"
#include "game/ui/PopupMgr.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"

namespace wb::test {
namespace {

// The safe area covers the whole screen, so nothing is inset unless a fixture shrinks it.
HeadlessSettings Phone(std::optional<bool> online = true) {
    HeadlessSettings settings;
    settings.screenSize = Vec2(1080.0f, 2340.0f);
    settings.safeArea = {0.0f, 0.0f, 1080.0f, 2340.0f};
    settings.internetReachable = online;
    return settings;
}

/// The real game, started on the home scene (the loading scene only waits in front of it).
class GameStartup : public EngineFixture {
  protected:
    explicit GameStartup(HeadlessSettings settings = Phone()) : EngineFixture(settings) {
        RegisterGame(engine());
    }
    void StartHome() {
        world().LoadScene("Home");
        Step(1);
    }
    // Only after StartHome: until Home's first frame there is no instance.
    GameMgr& game() { return *GameMgr::instance; }

    TempDataFolder data;
};

TEST_F(GameStartup, TheFirstFrameBuildsEveryManagerAndPutsTheGameInHomeMode) {
    StartHome();
    ASSERT_NE(GameMgr::instance, nullptr);
    GameMgr& g = game();
    EXPECT_TRUE(g.GetNode().SurvivesSceneLoad());
    EXPECT_TRUE(g.generalVariables && g.adsMgr && g.audioMgr && g.popupMgr && g.prefsMgr && g.sceneMgr &&
                g.gameEvents && g.gameDataMgr && g.uiMgr && g.prefabMgr && g.serverMgr && g.remoteConfigMgr);
    ASSERT_TRUE(g.spriteMgr && g.materialMgr && g.layermaskMgr);
    EXPECT_TRUE(g.spriteMgr->GetNode().SurvivesSceneLoad());
    // Must not be 0, or the subset check below would hold for any mask. That check keeps the
    // shield mix's bits that are also planet bits and expects all the planet bits back.
    EXPECT_NE(g.layermaskMgr->maskCorePlanet, 0u);
    EXPECT_EQ(g.layermaskMgr->maskCoreShieldMix & g.layermaskMgr->maskCorePlanet,
              g.layermaskMgr->maskCorePlanet);
    // The popup manager found every canvas while they were active.
    const PopupMgr& popups = *g.popupMgr;
    for (Node* canvas : {popups.trCanvasHome, popups.trCanvasPopupHome, popups.trCanvasGameplay,
                         popups.trCanvasPopupGameplay, popups.trCanvasPopupGeneral}) {
        EXPECT_NE(canvas, nullptr);
    }
    // Home mode: the home canvases on, the gameplay canvases off, the start-up panel showing.
    EXPECT_TRUE(popups.trCanvasHome->ActiveSelf());
    EXPECT_FALSE(popups.trCanvasGameplay->ActiveSelf());
    EXPECT_FALSE(popups.trCanvasPopupGameplay->ActiveSelf());
    ASSERT_NE(popups.ObjectLoading, nullptr);
    EXPECT_TRUE(popups.ObjectLoading->ActiveInHierarchy());
    EXPECT_EQ(engine().time.targetFrameRate, 60);
    EXPECT_EQ(g.gameDataMgr->dataPlanets.size(), 9u);
    EXPECT_EQ(g.generalVariables->markTimeLastShowInter, -1000.0f);
    // The laser fires for as long as it is held, so it has no delay between launches; the nine
    // entries are for other weapons.
    EXPECT_FALSE(g.generalVariables->TimeDelaySpawnWeapon.contains(WeaponType::Laser));
    EXPECT_EQ(g.generalVariables->TimeDelaySpawnWeapon.size(), 9u);
    // The authored start-up panel puts itself away once Home shows.
    StepSeconds(0.5);
    EXPECT_FALSE(popups.ObjectLoading->ActiveInHierarchy());
}

TEST_F(GameStartup, TheLoadingSceneOpensHomeAfterItsPause) {
    world().LoadScene(kLoadingSceneName);
    Step(1);
    EXPECT_EQ(world().ActiveSceneName(), "Loading");
    EXPECT_EQ(GameMgr::instance, nullptr);
    // The pause ends somewhere between this check and the next, 0.15 s later; neither sits on the
    // exact moment.
    StepSeconds(0.55);
    EXPECT_EQ(world().ActiveSceneName(), "Loading");
    StepSeconds(0.15);
    EXPECT_EQ(world().ActiveSceneName(), "Home");
    // The name changes with the scene, but the managers still need a frame of Home to come up.
    Step(2);
    EXPECT_NE(GameMgr::instance, nullptr);
}

TEST_F(GameStartup, TheFirstPlayIsStoredOnceAndTheNextRunIsNoFirstPlay) {
    EXPECT_FALSE(PreferenceStore::Shared().HasKey("firstplay"));
    StartHome();
    EXPECT_TRUE(PreferenceStore::Shared().HasKey("firstplay"));
    EXPECT_FALSE(game().prefsMgr->IsFirstPlay());
    // The next run reads the stored file afresh.
    EXPECT_TRUE(PreferenceStore(PreferenceStore::Shared().File()).HasKey("firstplay"));
}

TEST_F(GameStartup, TheStoredSoundSwitchReachesTheMixerAtStart) {
    // Stored before Home loads, because the mixer gets its level from it during the start-up: off
    // gives -90, and switching on gives 0.
    PreferenceStore::Shared().SetInt("SoundOn", 0);
    StartHome();
    float level = 0.0f;
    ASSERT_TRUE(game().audioMgr->mainMixed->GetFloat("SoundVolume", level));
    EXPECT_FLOAT_EQ(level, -90.0f);
    game().prefsMgr->SoundOn(true);  // the settings popup's switch reaches the mixer through the preferences
    ASSERT_TRUE(game().audioMgr->mainMixed->GetFloat("SoundVolume", level));
    EXPECT_FLOAT_EQ(level, 0.0f);
}

TEST_F(GameStartup, AMissingHolderTemplateStopsTheStartUpWithItsPath) {
    // An empty template over the real path leaves the start-up without this holder.
    engine().resources.RegisterTemplate("Manager/MaterialPrefab", TemplatePtr{});
    world().LoadScene("Home");
    try {
        // The start-up runs inside this step, so its exception comes out here. Another type would
        // not be caught below and would fail the test.
        Step(1);
        FAIL() << "the start-up went on without its material holder";
    } catch (const StartupError& error) {
        EXPECT_NE(std::string(error.what()).find("\"Manager/MaterialPrefab\""), std::string::npos)
            << error.what();
    }
}

class OfflineStartup : public GameStartup {
  protected:
    OfflineStartup() : GameStartup(Phone(false)) {}
};

TEST_F(OfflineStartup, TheAdNetworkStartsOnlyAFifthOfASecondAfterTheNetworkComesBack) {
    StartHome();
    Step(120);
    EXPECT_FALSE(game().configRefreshRequested);
    EXPECT_EQ(world().ActiveSceneName(), "Home");
    platform().Settings().internetReachable = true;
    Step(1);  // the routine sees the network in this frame's routine phase and starts its 0.2 s wait
    // 0.18 s falls short of the 0.2 s wait and the further 0.04 s brings it to 0.22 s, so the two
    // checks close in on its end from both sides.
    StepSeconds(0.18);
    EXPECT_FALSE(game().configRefreshRequested);
    StepSeconds(0.04);
    EXPECT_TRUE(game().configRefreshRequested);
}

TEST_F(GameStartup, AGameTimeDelayWaitsOutThePauseARealTimeDelayDoesNot) {
    StartHome();
    bool gameTimeFired = false;
    bool realTimeFired = false;
    // At scale 0 game time stands still while StepSeconds still passes real time.
    engine().time.timeScale = 0.0f;
    game().DelayActionUseRoutine(0.5f, [&] { gameTimeFired = true; });
    game().DelayAction(0.5f, [&] { realTimeFired = true; });
    StepSeconds(1.0);
    EXPECT_TRUE(realTimeFired);
    EXPECT_FALSE(gameTimeFired);
    engine().time.timeScale = 1.0f;
    // None of the 0.5 s was counted during the pause, so the whole delay is still to run; 0.52 s
    // covers it.
    StepSeconds(0.52);
    EXPECT_TRUE(gameTimeFired);
}

TEST_F(GameStartup, AStoppedGameTimeDelayNeverFires) {
    StartHome();
    bool fired = false;
    RoutineHandle handle = game().DelayActionUseRoutine(0.2f, [&] { fired = true; });
    Step(3);
    // Stopped three frames in, well inside the 0.2 s; the wait after it runs past the time when it
    // would have fired.
    handle.Stop();
    StepSeconds(0.5);
    EXPECT_FALSE(fired);
}

TEST(GameEvents, ARaiseCallsThoseSubscribedWhenItBeganEachOnce) {
    GameMgr host;
    GameEvents events(host);
    events.onSwitchPlanet.Raise();  // nobody listens: nothing happens
    std::vector<std::string> calls;
    OnEventNoPara::Token second = 0;
    // The handler captures first by reference: the token is assigned only when Subscribe returns,
    // and the handler reads it later, during the raise.
    OnEventNoPara::Token first = events.onSwitchPlanet.Subscribe([&] {
        calls.push_back("first");
        // A handler that puts its own object away unsubscribes during the raise, and another one joins.
        events.onSwitchPlanet.Unsubscribe(first);
        events.onSwitchPlanet.Subscribe([&] { calls.push_back("late"); });
    });
    second = events.onSwitchPlanet.Subscribe([&] { calls.push_back("second"); });
    events.onSwitchPlanet.Raise();
    // The second handler is still called although the one before it left the list, and the late
    // one is not, having joined after the raise began.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    events.onSwitchPlanet.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "late"}));
    (void)second;
}

TEST(GeneralVariables, TheTopInsetIsMeasuredOnTheReferenceCanvas) {
    struct Case {
        float height;
        float safeTop;
        float expected;
    };
    // The inset is (height - safeTop) scaled by 2500 / height. For 2340 and 2240 the 100 pixels
    // become about 106.8 units; at a height of 2500 a pixel is a unit and 100 stays 100.
    for (const Case& c : {Case{2340.0f, 2340.0f, 0.0f}, Case{2340.0f, 2240.0f, 100.0f * 2500.0f / 2340.0f},
                          Case{2500.0f, 2400.0f, 100.0f}, Case{1080.0f, 1080.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(GeneralVariables::TopSafeAreaUI(c.height, c.safeTop), c.expected)
            << c.height << " " << c.safeTop;
    }
}

TEST(BaseUIFooter, AFooterSitsFiveUnitsAboveTheBanner) {
    // 40 authored + 150 banner + 5 gap = 195; the third argument is added on top, giving 295 for
    // 100. x passes through.
    EXPECT_EQ(BaseUI::FooterAboveBanner(Vec2(0.0f, 40.0f), 150.0f, 0.0f, 2500.0f), Vec2(0.0f, 195.0f));
    EXPECT_EQ(BaseUI::FooterAboveBanner(Vec2(10.0f, 40.0f), 150.0f, 100.0f, 2500.0f), Vec2(10.0f, 295.0f));
}

/// Small stand-in screens registered over the real paths, with a header and a footer.
class Popups : public GameStartup {
  protected:
    // The templates have to be registered before StartHome, since the start-up itself shows UIHome
    // and would build the real one.
    Popups() : GameStartup(Safe()) {
        for (const char* path : {"UI/UIHome", "UI/PopupSettting", "UI/PopupChangeWeapon"}) {
            // Runs when the template is built, not here. path points at a string literal, so the
            // pointer is still good by then.
            engine().resources.RegisterTemplate(path, [this, path](Template& t) {
                ++loads[path];
                Node& root = t.Root();
                root.AddComponent<UIRect>();
                root.AddComponent<BaseUI>();
                root.CreateChild("header").AddComponent<UIRect>().SetAnchoredPosition(Vec2(0.0f, 0.0f));
                root.CreateChild("footer").AddComponent<UIRect>().SetAnchoredPosition(Vec2(0.0f, 40.0f));
                Node& close = root.CreateChild("bt_close");
                close.AddComponent<UIRect>().settings.sizeDelta = Vec2(300.0f, 200.0f);
                close.AddComponent<Image>();
                close.AddComponent<Button>();
            });
        }
        StartHome();
    }
    static HeadlessSettings Safe() {
        HeadlessSettings s = Phone();
        // 2500 high like the reference canvas, so one pixel is one canvas unit and the notch of
        // 2500 - 2380 = 120 shows up unscaled.
        s.screenSize = Vec2(1000.0f, 2500.0f);
        s.safeArea = {0.0f, 0.0f, 1000.0f, 2380.0f};  // a 120-pixel notch
        return s;
    }
    PopupMgr& popups() { return *game().popupMgr; }
    std::map<std::string, int> loads;
};

TEST_F(Popups, AScreenLoadsOnceAndComesBackAsTheSameNode) {
    Node* home = SimplePool::GetLastActiveobj(popups().uiPrefabs.at(PopupName::UIHome).uiPrefab);
    ASSERT_NE(home, nullptr);  // the start-up showed the home screen
    EXPECT_EQ(loads["UI/UIHome"], 1);
    EXPECT_EQ(home->Parent(), popups().trCanvasHome);
    popups().HidePopUp(PopupName::UIHome);
    EXPECT_FALSE(home->ActiveSelf());
    // The hidden node went back to its pool and comes out again, so neither a build nor a new node
    // is needed.
    Node* again = popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    EXPECT_EQ(again, home);
    EXPECT_EQ(loads["UI/UIHome"], 1);
}

TEST_F(Popups, TheHeaderClearsTheNotch) {
    Node* settings = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    ASSERT_NE(settings, nullptr);
    const auto* header = TransformUltil::FindTransformRecursive(settings, "header")->GetComponent<UIRect>();
    // From the authored 0 down by the 120 of the notch; down is negative.
    EXPECT_FLOAT_EQ(header->anchoredPosition().y, -120.0f);
    // Without a banner the footer keeps its authored place.
    EXPECT_FLOAT_EQ(TransformUltil::FindTransformRecursive(settings, "footer")
                        ->GetComponent<UIRect>()
                        ->anchoredPosition()
                        .y,
                    40.0f);
}

TEST_F(Popups, WithABannerTheFooterRisesAboveIt) {
    // A 1000-pixel-wide phone's adaptive banner is 150 pixels high; the screen is 2500 pixels high.
    StepSeconds(1.0);  // the network is there: the ad SDK starts and creates its banner
    // Asserted, because without a loaded banner the footer would stay at its authored 40; with it,
    // 40 + 150 + 5 = 195.
    ASSERT_TRUE(
        game().adsMgr->CheckAdsLoaded(AdsNetwork::Applovin, AdsType::Banner, AdditionAdsType::General));
    Node* settings = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    EXPECT_FLOAT_EQ(TransformUltil::FindTransformRecursive(settings, "footer")
                        ->GetComponent<UIRect>()
                        ->anchoredPosition()
                        .y,
                    195.0f);
}

TEST_F(Popups, ALaterPopupDrawsAboveAndOnlyTheLatestHidesByName) {
    Node* change = popups().ShowPopup(PopupName::PopupChangeWeapon, CanvasType::CanvasPopupHome);
    Node* first = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    // The first is still showing, so the pool cannot hand it out again and a second node of the
    // same popup is made.
    Node* second = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    ASSERT_TRUE(change && first && second);
    EXPECT_NE(first, second);
    Node& canvas = *popups().trCanvasPopupHome;
    // The last sibling is drawn last, on top.
    EXPECT_EQ(canvas.Child(canvas.ChildCount() - 1), second);
    EXPECT_LT(change->SiblingIndex(), first->SiblingIndex());

    popups().HidePopUp(PopupName::PopupSettting);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
    popups().HidePopUp(PopupName::PopupSettting);  // the latest is gone: nothing more hides by name
    EXPECT_TRUE(first->ActiveSelf());
}

TEST_F(Popups, HidingAPopupNeverShownLoadsNothing) {
    popups().HidePopUp(PopupName::PopupChangeWeapon);
    // operator[] adds a missing path with a count of 0, so this holds whether or not the key was
    // there.
    EXPECT_EQ(loads["UI/PopupChangeWeapon"], 0);
}

TEST_F(Popups, ASwitchedOffCanvasHidesItsPopupsWithoutPuttingThemAway) {
    Node* settings = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    popups().DeactiveCanvasHome();
    // The popup's own switch stays on and only its canvas hides it, which is why it returns with
    // the canvas and needs no new ShowPopup.
    EXPECT_TRUE(settings->ActiveSelf());
    EXPECT_FALSE(settings->ActiveInHierarchy());
    popups().ActiveCanvasHome();
    EXPECT_TRUE(settings->ActiveInHierarchy());
}

TEST_F(Popups, GoingHomeFromThePauseRestoresTheTimeScale) {
    engine().time.timeScale = 0.0f;
    game().sceneMgr->LoadSceneHome();
    // No step in between: the call itself restores the scale.
    EXPECT_EQ(engine().time.timeScale, 1.0f);
}

TEST_F(Popups, AScriptedTapPressesTheWidgetInFrontThroughThePointer) {
    // Both popups carry a bt_close of the same size in the same place, so the drawing order
    // decides which one the tap reaches.
    Node* below = popups().ShowPopup(PopupName::PopupChangeWeapon, CanvasType::CanvasPopupHome);
    Node* above = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    int belowClicks = 0;
    int aboveClicks = 0;
    TransformUltil::FindTransformRecursive(below, "bt_close")
        ->GetComponent<Button>()
        ->onClick.AddListener([&] { ++belowClicks; });
    TransformUltil::FindTransformRecursive(above, "bt_close")
        ->GetComponent<Button>()
        ->onClick.AddListener([&] { ++aboveClicks; });
    StepSeconds(0.5);  // the start-up panel has put itself away, and the popups are laid out
    const auto events = ParseScript(
        R"([{"frame": 1, "tap": "bt_close"}, {"frame": 1, "tap": "PopupChangeWeapon/bt_close"}])");
    ASSERT_EQ(events.size(), 2u);
    const int64_t now = engine().time.frameCount;
    // Only the plain name is played. Script frames are relative, so the current frame is added to
    // turn them into engine frames.
    ScheduleScript(
        {events[0]}, [&](int64_t frame, auto event) { platform().Schedule(now + frame, std::move(event)); },
        world());
    Step(3);
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 0);
    // With the popup's name in front, the path leads to the covered button, which the plain name
    // did not reach.
    EXPECT_EQ(FindTapTarget(world(), "PopupChangeWeapon/bt_close"),
              TransformUltil::FindTransformRecursive(below, "bt_close"));
}

class Prefabs : public GameStartup {};

TEST_F(Prefabs, ATemplateLoadsOnFirstRequestAndIsSharedWithTheMeteoriteList) {
    int builds = 0;
    for (const char* path :
         {"Weapons/Smallrocket", "Weapons/Asteroid1", "Weapons/Asteroid2", "Weapons/Asteroid3"}) {
        engine().resources.RegisterTemplate(path, [&builds](Template&) { ++builds; });
    }
    StartHome();
    PrefabsMgr& prefabs = *game().prefabMgr;
    const TemplatePtr rocket = prefabs.GetPrefab(PrefabName::SmallRocket);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(prefabs.GetPrefab(PrefabName::SmallRocket), rocket);
    EXPECT_EQ(builds, 1);

    std::map<const Template*, int> counts;
    for (int i = 0; i < 3000; ++i) {
        ++counts[prefabs.GetRandomAsteroid().get()];
    }
    ASSERT_EQ(counts.size(), 3u);
    for (const PrefabName rock : {PrefabName::Asteroid1, PrefabName::Asteroid2, PrefabName::Asteroid3}) {
        // 3000 draws among three rocks give about 1000 each, with a standard deviation near 26, so
        // 150 either side is nearly six of them. Had GetPrefab loaded a template of its own, this
        // lookup would add a new key with 0 and miss the lower bound.
        const int n = counts[prefabs.GetPrefab(rock).get()];
        EXPECT_GT(n, 850);
        EXPECT_LT(n, 1150);
    }
    EXPECT_EQ(builds, 4);  // the three rocks loaded once each, through either door
}

TEST_F(Prefabs, AMissingTemplateStaysEmptyOnEveryRequest) {
    StartHome();
    PrefabsMgr& prefabs = *game().prefabMgr;
    // Replaced after the start-up and still in effect, because a prefab is loaded on its first
    // request.
    engine().resources.RegisterTemplate("Weapons/Warship1", TemplatePtr{});
    EXPECT_EQ(prefabs.GetPrefab(PrefabName::Warship1), nullptr);
    EXPECT_EQ(prefabs.GetPrefab(PrefabName::Warship1), nullptr);
    EXPECT_EQ(prefabs.dictPrefabs.size(), 12u);
    // These paths do not follow from the enumerators' names, so the table has to spell them out.
    EXPECT_EQ(prefabs.dictPrefabs.at(PrefabName::MachineDragon)->resoucePath, "Weapons/Cyber Twin Dragon");
    EXPECT_EQ(prefabs.dictPrefabs.at(PrefabName::ShipShield)->resoucePath, "Weapons/ShipShield2");
}

}  // namespace
}  // namespace wb::test
