/*
 * Runs the game without a window for the screen tests: the constructor sets up a phone-sized
 * screen, registers the home scene and shortens the simulated ad network's times. StartHome has to
 * come first, because the screen lookups go through GameMgr::instance, which exists once the scene
 * is loaded. EnterGameplay builds on it with Tap and CloseAd. Input is queued or scheduled on the
 * platform and takes effect as frames are stepped, so each input helper also steps.
 */
#include "ScreenScene.h"

#include "content/automation/Script.h"
#include "content/scenes/GameScenes.h"
#include "content/scenes/HomePlanet.h"
#include "content/scenes/HomeScene.h"
#include "engine/scene/Node.h"
#include "game/core/GameMgr.h"
#include "game/core/UIMgr.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIGameplay.h"
#include "game/ui/UIHome.h"
#include "game/util/TransformUltil.h"
#include "packages/ads/AdSdk.h"

namespace wb::test {

namespace {

HeadlessSettings Phone(PlatformId platform) {
    HeadlessSettings settings;
    settings.id = platform;
    settings.screenSize = Vec2(1080.0f, 2340.0f);
    settings.safeArea = {0.0f, 0.0f, 1080.0f, 2340.0f};
    settings.internetReachable = true;
    return settings;
}

// Reads through GameMgr::instance, so it can be called only once the home scene is up.
bool AdsLoaded() {
    const AdsMgr& ads = *GameMgr::instance->adsMgr;
    return ads.CheckAdsLoaded(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General) &&
           ads.CheckAdsLoaded(AdsNetwork::Applovin, AdsType::RewardVideo, AdditionAdsType::General);
}

}  // namespace

ScreenScene::ScreenScene(PlatformId platform) : EngineFixture(Phone(platform)) {
    RegisterGame(engine());
    world().RegisterScene("Home", [](World& w) { BuildHomeScene(w, HomePlanetSettings{5}); });
    AdNetworkSettings& ads = AdSdk::Get().network.settings;
    ads.initLatencySeconds = 0.05;
    ads.interstitialLoadSeconds = ads.rewardedLoadSeconds = ads.bannerLoadSeconds = 0.05;
    // CloseAd waits 0.6 seconds, which outlasts both countdowns; raising either one past that
    // would bring its close tap too early.
    ads.interstitialCountdownSeconds = 0.3;
    ads.rewardedCountdownSeconds = 0.5;
}

void ScreenScene::StartHome(bool waitForAds) {
    world().LoadScene("Home");
    Step(1);
    ASSERT_NE(GameMgr::instance, nullptr);
    // The config is reached through the game manager, so this has to follow the scene's first
    // frame.
    GameMgr::instance->remoteConfigMgr->Android_config.inter_delay = 0;
    StepSeconds(0.45);
    if (waitForAds) {
        // Ends as soon as both formats are loaded. The 120 frames bound the wait, and the
        // assertion after the loop turns a timeout into a failure.
        for (int i = 0; i < 120 && !AdsLoaded(); ++i) {
            Step();
        }
        ASSERT_TRUE(AdsLoaded());
    }
}

void ScreenScene::Tap(std::string_view path) {
    ASSERT_NE(FindTapTarget(world(), path), nullptr) << "nothing to tap named " << path;
    // At frame 41 the path bt_play gives [{"frame": 42, "tap": "bt_play"}]. The path goes in
    // unescaped, so it must hold no quote or backslash.
    const std::string script = R"([{"frame": )" + std::to_string(engine().time.frameCount + 1) +
                               R"(, "tap": ")" + std::string(path) + "\"}]";
    ScheduleScript(
        ParseScript(script),
        [this](int64_t frame, std::function<void(InputState&)> event) {
            platform().Schedule(frame, std::move(event));
        },
        world());
    Step(2);
}

void ScreenScene::EnterGameplay(bool waitForAds) {
    StartHome(waitForAds);
    Tap("bt_play");
    StepSeconds(0.3);  // the home screen's "Hide", then EnterGame
    ASSERT_NE(Shown("UIGameplay"), nullptr);
    if (AdSdk::Get().IsShowingFullscreenAd()) {
        CloseAd(true);
    }
    StepSeconds(0.4);  // the loading overlay puts itself away
}

// Press and release are stepped separately, so each lands in its own frame. The type is written
// wb::Key because plain Key names this method inside the class.
void ScreenScene::Key(wb::Key key) {
    platform().Queue([key](InputState& in) { in.KeyEvent(key, true); });
    Step();
    platform().Queue([key](InputState& in) { in.KeyEvent(key, false); });
    Step();
}

void ScreenScene::CloseAd(bool watchToTheEnd) {
    ASSERT_TRUE(AdSdk::Get().IsShowingFullscreenAd());
    if (watchToTheEnd) {
        StepSeconds(0.6);
        Tap("AdOverlay/bt_close");
    } else {
        Key(Key::Escape);  // the back button closes it before the end
    }
    StepSeconds(0.1);
    ASSERT_FALSE(AdSdk::Get().IsShowingFullscreenAd());
}

Node* ScreenScene::Shown(std::string_view templateName) {
    PopupMgr& popups = *GameMgr::instance->popupMgr;
    // Popups are looked up by their key, so the template's name is first matched against the
    // prefabs to find it.
    for (auto& [name, info] : popups.uiPrefabs) {
        if (info.uiPrefab && info.uiPrefab->Name() == templateName) {
            return popups.GetShownPopup(name);
        }
    }
    return nullptr;
}

std::string ScreenScene::CanvasOf(std::string_view templateName) {
    Node* node = Shown(templateName);
    return node != nullptr && node->Parent() != nullptr ? node->Parent()->name : "";
}

UIGameplay& ScreenScene::gameplay() {
    Node* node = Shown("UIGameplay");
    // A fatal ASSERT needs a void function, hence EXPECT. The dereference follows either way, so
    // the screen must be up before the call.
    EXPECT_NE(node, nullptr);
    return *node->GetComponent<UIGameplay>();
}

UIHome& ScreenScene::home() {
    return *GameMgr::instance->uiMgr->uiHome;
}

Node& ScreenScene::Entry(std::string_view list, int index) {
    Node* root = TransformUltil::FindTransformRecursive(&gameplay().GetNode(), list);
    EXPECT_NE(root, nullptr);
    // Entries sit under a Content node where the list has one, otherwise directly under the list.
    if (Node* content = TransformUltil::FindTransformRecursive(root, "Content")) {
        root = content;
    }
    return *root->Child(index);
}

bool ScreenScene::MarkOn(Node& entry, std::string_view mark) {
    Node* node = TransformUltil::FindTransformRecursive(&entry, mark);
    // A mark that is not found reads as off.
    return node != nullptr && node->ActiveSelf();
}

int ScreenScene::AdCalls(std::string_view call) {
    int count = 0;
    // Counts over the whole log; to measure one action, take the count before it and compare.
    for (const AdSdkCall& c : AdSdk::Get().Calls()) {
        count += c.name == call ? 1 : 0;
    }
    return count;
}

}  // namespace wb::test
