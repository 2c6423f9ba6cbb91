/*
 * Drives the ad SDK in a headless engine and compares the notifications it raises with expected
 * lists. The fixture sets short network latencies and subscribes handlers that each append a label
 * to one shared list; a test calls the SDK, steps simulated time, then takes the list with Heard.
 * Taking it empties it, so a label left unread turns up in the next comparison. Tests that need a
 * running SDK call Initialise first, which also discards the start-up label. Pointer and key input
 * goes through the platform queue and costs frames, which count against any countdown on screen.
 */
#include "packages/ads/AdSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace wb {
namespace {

// 86 characters is the length the key test accepts; it refuses 85 and 87.
const std::string kKey(86, 'k');
const std::string kUnit = "0123456789abcdef";

// With this step 0.5 s is 32 frames and 1 s is 64, so a test can stop one frame short of a
// latency, check that nothing has happened, and step once more to see it happen.
HeadlessSettings Step64() {
    HeadlessSettings s;
    s.fixedStepSeconds = 1.0 / 64.0;  // exact in binary, so seconds add up exactly
    return s;
}

/// A headless engine with the SDK and a record of every notification it raised, in order.
class AdSdkTest : public test::EngineFixture {
  protected:
    // The latencies are set here, before any test starts the SDK, and the tests step by these same
    // figures. Changing one means changing the waits and countdown texts that depend on it. No
    // label is recorded for an interstitial being displayed or clicked, so the interstitial lists
    // hold neither.
    AdSdkTest() : EngineFixture(Step64()) {
        AdNetworkSettings& s = sdk.network.settings;
        s.initLatencySeconds = 0.5;
        s.interstitialLoadSeconds = 1.0;
        s.rewardedLoadSeconds = 1.0;
        s.bannerLoadSeconds = 1.0;
        s.interstitialCountdownSeconds = 5.0;
        s.rewardedCountdownSeconds = 10.0;
        sdk.onSdkInitialized.Subscribe([this] { heard.push_back("initialised"); });
        // Builds a handler for a fixed label. The returned lambda takes any arguments, so it fits
        // events with different signatures, and it holds its own copy of the label, so it stays
        // usable after this constructor returns.
        auto note = [this](std::string what) {
            return [this, what](const auto&...) { heard.push_back(what); };
        };
        sdk.interstitial.onAdLoaded.Subscribe(note("interstitial loaded"));
        sdk.interstitial.onAdLoadFailed.Subscribe([this](const std::string&, const AdErrorInfo& e) {
            heard.push_back("interstitial load failed " + std::string(ToString(e.code)));
        });
        sdk.interstitial.onAdDisplayFailed.Subscribe([this](const AdInfo&, const AdErrorInfo& e) {
            heard.push_back("interstitial display failed " + std::string(ToString(e.code)));
        });
        sdk.interstitial.onAdHidden.Subscribe(note("interstitial hidden"));
        sdk.interstitial.onAdRevenuePaid.Subscribe(note("interstitial revenue"));
        sdk.rewarded.onAdLoaded.Subscribe(note("rewarded loaded"));
        sdk.rewarded.onAdLoadFailed.Subscribe(note("rewarded load failed"));
        sdk.rewarded.onAdDisplayFailed.Subscribe(note("rewarded display failed"));
        sdk.rewarded.onAdDisplayed.Subscribe(note("rewarded displayed"));
        sdk.rewarded.onAdClicked.Subscribe(note("rewarded clicked"));
        sdk.rewarded.onAdHidden.Subscribe(note("rewarded hidden"));
        sdk.rewarded.onAdReceivedReward.Subscribe(note("rewarded reward"));
        sdk.rewarded.onAdRevenuePaid.Subscribe(note("rewarded revenue"));
        sdk.banner.onAdLoaded.Subscribe(note("banner loaded"));
        sdk.banner.onAdLoadFailed.Subscribe(note("banner load failed"));
        sdk.banner.onAdClicked.Subscribe(note("banner clicked"));
        sdk.banner.onAdRevenuePaid.Subscribe(note("banner revenue"));
    }

    // Brings the SDK up by waiting out the 0.5 s start latency. An ASSERT in a helper leaves only
    // the helper, so after a failed start the calling test still runs on, with the list not
    // cleared.
    void Initialise() {
        sdk.SetSdkKey(kKey);
        sdk.InitializeSdk();
        StepSeconds(0.5);
        ASSERT_TRUE(sdk.IsInitialized());
        heard.clear();
    }
    /// Pops what was heard since the last call.
    std::vector<std::string> Heard() { return std::exchange(heard, {}); }

    // Down and up are queued for separate frames, so each one is processed by its own step. A
    // press therefore advances time by two frames, 1/32 s.
    void Press(Vec2 p) {
        platform().Queue([p](InputState& in) { in.PointerDown(0, p); });
        Step();
        platform().Queue([p](InputState& in) { in.PointerUp(0, p); });
        Step();
    }
    // Escape stands in for the back button. Like Press, it takes two frames.
    void Back() {
        platform().Queue([](InputState& in) { in.KeyEvent(Key::Escape, true); });
        Step();
        platform().Queue([](InputState& in) { in.KeyEvent(Key::Escape, false); });
        Step();
    }
    // Searches below root, depth first: a child's own name is compared before its subtree is
    // entered, and the first match wins. The root itself is not compared, and a null root gives
    // null.
    static Node* Child(Node* root, std::string_view name) {
        for (int i = 0; root != nullptr && i < root->ChildCount(); ++i) {
            if (root->Child(i)->name == name) {
                return root->Child(i);
            }
            if (Node* found = Child(root->Child(i), name)) {
                return found;
            }
        }
        return nullptr;
    }
    // A missing node is recorded as a failure and gives (0, 0), so the test goes on without
    // dereferencing null. A node that is found must carry a UIRect.
    Vec2 CentreOf(Node* root, std::string_view name) {
        Node* node = Child(root, name);
        EXPECT_NE(node, nullptr) << name;
        return node == nullptr ? Vec2(0.0f) : node->GetComponent<UIRect>()->ScreenRect().Center();
    }
    Node* OverlayRoot() { return sdk.Overlay().Root(); }
    std::string Countdown() { return sdk.Overlay().CountdownText()->settings.text; }

    // Bound once the base fixture exists and before the constructor body runs, which already
    // subscribes through it.
    AdSdk& sdk = AdSdk::Get();
    std::vector<std::string> heard;
};

TEST_F(AdSdkTest, TheSdkStartsOnceWithAWellFormedKeyAndNeverLogsIt) {
    // Malformed keys: the SDK says so and stays off.
    for (const std::string& key :
         {std::string(), std::string(85, 'k'), std::string(85, 'k') + "!", std::string(87, 'k')}) {
        // A fresh capture for each key, so the message expected below must come from this key and
        // not from an earlier one.
        LogCapture log;
        sdk.SetSdkKey(key);
        sdk.InitializeSdk();
        // Four times the start latency, so a start that was merely late would also be caught.
        StepSeconds(2.0);
        EXPECT_FALSE(sdk.IsInitialized()) << key;
        EXPECT_TRUE(log.Contains("SDK key")) << key;
        for (const std::string& line : log.Lines()) {
            // Searching for an empty string succeeds at position 0 of any line, which would fail
            // the empty-key case every time. A control character is searched for instead.
            EXPECT_EQ(line.find(key.empty() ? "\x01" : key), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(Heard().empty());

    LogCapture log;
    // 14 + 72 = 86 characters, mixing upper and lower case, digits, '-' and '_'.
    const std::string key = "Ab-_0123456789" + std::string(72, 'z');
    ASSERT_TRUE(AdSdk::IsValidSdkKey(key));
    sdk.SetSdkKey(key);
    sdk.InitializeSdk();
    sdk.InitializeSdk();  // once is enough
    // 31 of the 32 frames of the latency; the single step below is the 32nd.
    StepSeconds(0.5 - step());
    EXPECT_FALSE(sdk.IsInitialized()) << "the start takes the network's latency";
    Step();
    EXPECT_TRUE(sdk.IsInitialized());
    // Leaves time for a second start to report itself. One label in the list shows that the
    // repeated InitializeSdk call added nothing.
    StepSeconds(2.0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"initialised"});
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
}

TEST_F(AdSdkTest, LoadsFillOrFailAsScriptedAndNeverBeforeTheStart) {
    sdk.LoadInterstitial(kUnit);
    Step();
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial load failed NotInitialized"});
    Initialise();

    // Scripted results are used up one per load, in order: NoFill, then NetworkTimeout, and the
    // third load, with none left, fills. Had the repeated call below begun a load of its own, it
    // would have taken the timeout and the later expectations would not match.
    sdk.network.ScriptLoads(AdFormat::Interstitial, {AdErrorCode::NoFill, AdErrorCode::NetworkTimeout});
    sdk.LoadInterstitial(kUnit);
    sdk.LoadInterstitial(kUnit);  // a load while one is under way does nothing
    StepSeconds(1.0 - step());
    EXPECT_TRUE(Heard().empty()) << "a load takes the network's latency";
    Step();
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial load failed NoFill"});
    sdk.LoadInterstitial(kUnit);
    StepSeconds(1.0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial load failed NetworkTimeout"});
    EXPECT_FALSE(sdk.IsInterstitialReady(kUnit));

    sdk.LoadInterstitial(kUnit);
    StepSeconds(1.0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial loaded"});
    EXPECT_TRUE(sdk.IsInterstitialReady(kUnit));
    EXPECT_FALSE(sdk.IsInterstitialReady("fedcba9876543210")) << "readiness is per unit";
    EXPECT_FALSE(sdk.IsRewardedAdReady(kUnit)) << "and per format";

    // Fill rate 0 and an unreachable network fail by themselves.
    sdk.network.settings.fillRate = 0.0;
    sdk.LoadRewardedAd(kUnit);
    StepSeconds(1.0);
    platform().Settings().internetReachable = false;
    // Filling is made certain again, so the second failure can come only from the unreachable
    // network.
    sdk.network.settings.fillRate = 1.0;
    sdk.LoadRewardedAd(kUnit);
    StepSeconds(1.0);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"rewarded load failed", "rewarded load failed"}));
}

TEST_F(AdSdkTest, AnInterstitialCountsDownOnRealTimeAndClosesOnlyAfterIt) {
    Initialise();
    sdk.LoadInterstitial(kUnit);
    StepSeconds(1.0);
    Heard();
    // The game pauses: the advertisement's clock goes on, and the SDK leaves the time scale alone.
    engine().time.timeScale = 0.0f;
    sdk.ShowInterstitial(kUnit);
    ASSERT_NE(OverlayRoot(), nullptr);
    EXPECT_TRUE(OverlayRoot()->ActiveSelf());
    EXPECT_EQ(Countdown(), "5");
    EXPECT_FALSE(sdk.IsInterstitialReady(kUnit)) << "a shown advertisement is spent";
    Step();
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial revenue"});

    // With the step above, 129 frames or about 2.02 s have passed since the show. About 2.98 s
    // remain, and the text reads 3.
    StepSeconds(2.0);
    EXPECT_EQ(Countdown(), "3");
    // Taken while the button is still inactive and used again for the press that closes the ad.
    const Vec2 close = CentreOf(OverlayRoot(), "bt_close");
    EXPECT_FALSE(sdk.Overlay().CloseButton()->settings.interactable);
    Press(close);
    EXPECT_TRUE(sdk.IsShowingFullscreenAd()) << "× does nothing during the countdown";

    // 1 + 128 + 2 + 192 = 323 frames since the show, just past the 320 that make up the 5 s
    // countdown.
    StepSeconds(3.0);
    EXPECT_TRUE(sdk.Overlay().CloseButton()->settings.interactable);
    EXPECT_EQ(engine().time.timeScale, 0.0f);
    // Neither the ignored press nor the end of the countdown raises a notification the fixture
    // records.
    EXPECT_TRUE(Heard().empty());
    Press(close);
    EXPECT_FALSE(sdk.IsShowingFullscreenAd());
    EXPECT_FALSE(OverlayRoot()->ActiveSelf());
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial hidden"});

    // Nothing loaded: nothing is shown.
    sdk.ShowInterstitial(kUnit);
    EXPECT_FALSE(sdk.IsShowingFullscreenAd());
}

TEST_F(AdSdkTest, ARewardedVideoRewardsOnlyWhenItsCountdownCompletes) {
    Initialise();
    sdk.LoadRewardedAd(kUnit);
    StepSeconds(1.0);
    Heard();

    // Closed early with the back button: no reward.
    sdk.ShowRewardedAd(kUnit);
    // 576 frames, and the press and the back key add two each. That makes 580 of the 640 frames in
    // the 10 s countdown, so the video is closed before its reward is due.
    StepSeconds(9.0);
    Press(CentreOf(OverlayRoot(), "img_creative"));
    Back();
    EXPECT_FALSE(sdk.IsShowingFullscreenAd());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"rewarded displayed", "rewarded revenue", "rewarded clicked",
                                                 "rewarded hidden"}));
    // Runs past the moment the countdown would have ended, so a reward that outlived the closed
    // video would show up here.
    StepSeconds(5.0);
    EXPECT_TRUE(Heard().empty());

    // Watched to the end: the reward comes with the end of the countdown, before the player closes it.
    sdk.LoadRewardedAd(kUnit);
    StepSeconds(1.0);
    Heard();
    sdk.ShowRewardedAd(kUnit);
    // 639 of 640 frames: the reward must not come a frame early. The step below completes the
    // countdown.
    StepSeconds(10.0 - step());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"rewarded displayed", "rewarded revenue"}));
    Step();
    EXPECT_EQ(Heard(), std::vector<std::string>{"rewarded reward"});
    StepSeconds(3.0);
    EXPECT_TRUE(Heard().empty()) << "one reward per video";
    EXPECT_EQ(Countdown(), "✓");
    Press(CentreOf(OverlayRoot(), "bt_close"));
    EXPECT_EQ(Heard(), std::vector<std::string>{"rewarded hidden"});
}

TEST_F(AdSdkTest, AShownAdvertisementTakesEveryPress) {
    // The game's own widget under the advertisement: a full-screen button.
    Node& canvas = world().CreateNode("CanvasGame");
    canvas.AddComponent<Canvas>().settings.sortOrder = 100;
    Node& button = canvas.CreateChild("bt_play");
    // Anchors at opposite corners with a zero size delta make the button fill its parent.
    button.AddComponent<UIRect>().SetAnchors({0, 0}, {1, 1});
    button.GetComponent<UIRect>()->settings.sizeDelta = {0, 0};
    button.AddComponent<Image>();
    int clicks = 0;
    button.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    const Vec2 middle(540.0f, 700.0f);
    Step();
    // Proves that the button does react when nothing covers it. Without this, an unchanged count
    // later would say nothing about the ad.
    Press(middle);
    ASSERT_EQ(clicks, 1);

    Initialise();
    sdk.LoadInterstitial(kUnit);
    StepSeconds(1.0);
    sdk.ShowInterstitial(kUnit);
    Step();
    // The middle of the game's button, then points one pixel in from two opposite corners of the
    // 1080 x 1920 screen.
    for (const Vec2 p : {middle, Vec2(1.0f, 1.0f), Vec2(1079.0f, 1919.0f)}) {
        Press(p);
        platform().Queue([p](InputState& in) { in.PointerMove(p); });
        Step();
        EXPECT_TRUE(EventSystem::IsPointerOverWidget());
        EXPECT_EQ(EventSystem::Get().Raycast(p)->GetComponentInParent<Canvas>()->settings.sortOrder,
                  AdOverlayView::kSortOrder)
            << p.x << "," << p.y;
    }
    EXPECT_EQ(clicks, 1) << "a press through the advertisement";

    // Only about ten frames into the 5 s countdown. The next click reaching the game shows that
    // the back key has already taken the interstitial away, although the close button would still
    // be inactive.
    Back();
    Press(middle);
    EXPECT_EQ(clicks, 2);
}

TEST_F(AdSdkTest, ADisplayFailureSpendsTheAdvertisementAndIsToldWithItsCode) {
    Initialise();
    // One scripted result, so only the first show fails this way.
    sdk.network.ScriptShows(AdFormat::Interstitial, {AdErrorCode::DisplayFailed});
    sdk.LoadInterstitial(kUnit);
    StepSeconds(1.0);
    Heard();
    sdk.ShowInterstitial(kUnit);
    EXPECT_FALSE(sdk.IsShowingFullscreenAd());
    Step();
    EXPECT_EQ(Heard(), std::vector<std::string>{"interstitial display failed DisplayFailed"});
    EXPECT_FALSE(sdk.IsInterstitialReady(kUnit));

    // A second full-screen advertisement while one is on screen fails to show and stays loaded.
    sdk.LoadInterstitial(kUnit);
    sdk.LoadRewardedAd(kUnit);
    StepSeconds(1.0);
    Heard();
    sdk.ShowRewardedAd(kUnit);
    sdk.ShowInterstitial(kUnit);
    Step();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"rewarded displayed", "rewarded revenue",
                                                 "interstitial display failed FullscreenAdAlreadyShowing"}));
    // Unlike the scripted failure above, being refused because another ad is on screen does not
    // spend the loaded one.
    EXPECT_TRUE(sdk.IsInterstitialReady(kUnit));
}

TEST_F(AdSdkTest, TheAdaptiveBannerIsFifteenPercentOfTheWidthBetween50And90) {
    struct Case {
        float widthDp, heightDp;
    };
    // 15% of 320 is 48, raised to 50; 360 gives 54 and 411 gives 61.65 unchanged; 600 gives
    // exactly 90; 1280 gives 192, cut to 90. Width 0 also gives the minimum.
    for (const Case c :
         {Case{0, 50}, Case{320, 50}, Case{360, 54}, Case{411, 61.65f}, Case{600, 90}, Case{1280, 90}}) {
        EXPECT_FLOAT_EQ(AdSdk::GetAdaptiveBannerHeight(c.widthDp), c.heightDp) << c.widthDp;
    }
}

TEST_F(AdSdkTest, ABannerIsAStripAtTheBottomThatShowsAndHides) {
    // Asked for before the SDK is running, so it fails; the same unit can be created again after
    // the start.
    sdk.CreateBanner(kUnit, BannerPosition::BottomCenter);
    Step();
    EXPECT_EQ(Heard(), std::vector<std::string>{"banner load failed"}) << "before the start";

    Initialise();
    sdk.CreateBanner(kUnit, BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(kUnit, {0, 0, 0, 1});
    const AdBannerView* banner = sdk.Banner(kUnit);
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->IsVisible()) << "hidden until shown";
    StepSeconds(1.0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"banner loaded"});

    sdk.ShowBanner(kUnit);
    Step(2);
    EXPECT_EQ(Heard(), std::vector<std::string>{"banner revenue"});
    // 1080 pixels at 420 dpi are 411 dp: an adaptive banner 61.7 dp high, 162 pixels.
    const UiRectF strip = banner->Strip()->GetComponent<UIRect>()->ScreenRect();
    EXPECT_NEAR(strip.yMin, 0.0f, 0.01f);
    EXPECT_NEAR(strip.xMin, 0.0f, 0.01f);
    EXPECT_NEAR(strip.xMax, 1080.0f, 0.01f);
    EXPECT_NEAR(strip.Height(), 162.0f, 0.05f);
    EXPECT_EQ(banner->Strip()->GetComponent<Image>()->settings.color, Color(0, 0, 0, 1));
    EXPECT_EQ(Child(banner->Root(), "txt_ad")->GetComponent<Text>()->settings.text, "Ad");

    // y is measured from the bottom: 80 lies inside the 162-pixel strip, 400 well above it.
    Press({540.0f, 80.0f});
    EXPECT_EQ(Heard(), std::vector<std::string>{"banner clicked"});
    Press({540.0f, 400.0f});
    EXPECT_TRUE(Heard().empty()) << "above the strip";

    sdk.HideBanner(kUnit);
    Step();
    EXPECT_FALSE(banner->IsVisible());
    sdk.ShowBanner(kUnit);
    Step();
    EXPECT_TRUE(Heard().empty()) << "one impression per banner";
}

TEST_F(AdSdkTest, TheCallsAreListedInOrderWithoutIdsOrKeys) {
    Initialise();
    sdk.LoadInterstitial(kUnit);
    (void)sdk.IsInterstitialReady(kUnit);
    sdk.CreateBanner(kUnit, BannerPosition::BottomCenter);
    sdk.HideBanner(kUnit);
    std::vector<std::pair<std::string, std::string>> calls;
    for (const AdSdkCall& call : sdk.Calls()) {
        calls.emplace_back(call.name, call.format);
        EXPECT_EQ(call.name.find(kUnit), std::string::npos);
        EXPECT_EQ(call.format.find(kUnit), std::string::npos);
    }
    // The readiness query is missing from the list: only calls that ask the SDK to do something
    // are expected here.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"SetSdkKey", ""},
                                                                       {"InitializeSdk", ""},
                                                                       {"LoadInterstitial", "interstitial"},
                                                                       {"CreateBanner", "banner"},
                                                                       {"HideBanner", "banner"}}));
    // The key is set before the first frame is stepped, and HideBanner is called in the current
    // frame, as nothing has stepped since.
    EXPECT_EQ(sdk.Calls().front().frame, 0);
    EXPECT_EQ(sdk.Calls().back().frame, engine().time.frameCount);
}

// A game that runs for hours asks the SDK for thousands of things: only the latest calls are kept.
TEST_F(AdSdkTest, OnlyTheLatestCallsAreKept) {
    Initialise();
    // The calls made by Initialise are already counted, so the total is checked relative to this
    // value.
    const uint64_t before = sdk.CallCount();
    const size_t extra = 5;
    for (size_t i = 0; i < AdSdk::kRecordedCalls + extra; ++i) {
        // The loop makes five calls more than are kept, so its indices 0 to 4 drop out together
        // with the start-up calls. Index 5 becomes the oldest kept, and being the only HideBanner
        // it marks exactly where the cut falls.
        if (i == extra) {
            sdk.HideBanner(kUnit);
        } else {
            sdk.ShowBanner(kUnit);
        }
    }
    EXPECT_EQ(sdk.Calls().size(), AdSdk::kRecordedCalls);
    // The count covers dropped calls too, while the list stays at its limit.
    EXPECT_EQ(sdk.CallCount(), before + AdSdk::kRecordedCalls + extra);
    EXPECT_EQ(sdk.Calls().front().name, "HideBanner") << "the oldest kept is the sixth of the loop";
    EXPECT_EQ(sdk.Calls().back().name, "ShowBanner");
}

}  // namespace
}  // namespace wb
