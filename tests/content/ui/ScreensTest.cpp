/*
 * Plays through the home screen, the gameplay screen and the settings popup as a player would, and
 * checks what is shown, what is selected and which advertisements are asked for. HomeScreen,
 * GameplayScreen and SettingsPopup are aliases of the same fixture and only name the suites;
 * TouchScreen differs by running as Android with finger input. A test first calls StartHome or,
 * for gameplay, EnterGameplay, then taps widgets and steps time so that slides, Hide animations
 * and ad loads can finish before the next check. State is read straight from the game's
 * singletons, which tests also change to set up a case.
 */
#include <gtest/gtest.h>

#include "ScreenScene.h"
#include "content/automation/Script.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/core/UIMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AudioMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIGameplay.h"
#include "game/ui/UIHome.h"
#include "game/util/TransformUltil.h"
#include "packages/ads/AdSdk.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

GameDataMgr& Data() {
    return *GameMgr::instance->gameDataMgr;
}

// A reference into the running game's config, so a test can change the ad rules after the start.
// It is the same config in which StartHome sets inter_delay to 0.
ModelConfigGameServer& Config() {
    return GameMgr::instance->remoteConfigMgr->Android_config;
}

// Reads the text in the label itself rather than the planet data, so a label that fails to follow
// the carousel is noticed.
std::string HomeLabel() {
    Node* label = TransformUltil::FindTransformRecursive(&GameMgr::instance->uiMgr->uiHome->GetNode(),
                                                         "txt_name_planet");
    return label->GetComponent<Text>()->settings.text;
}

bool HomeBadge() {
    return GameMgr::instance->uiMgr->uiHome->go_icon_ads->ActiveSelf();
}

/// Fails the next loads of the rewarded format, so that no video is ready.
void NoVideos() {
    // Call this before the scene loads, so that the failures are in place when the game first asks
    // for a video. Pair it with StartHome(false) or EnterGameplay(false), because the wait for ads
    // needs a loaded rewarded video.
    AdSdk::Get().network.ScriptLoads(AdFormat::Rewarded, {AdErrorCode::NoFill, AdErrorCode::NoFill,
                                                          AdErrorCode::NoFill, AdErrorCode::NoFill});
}

using HomeScreen = ScreenScene;

// The carousel has nine planets, 0 to 8. bt_next lowers the index and wraps from 0 to 8; bt_prev
// raises it and wraps from 8 back to 0. Three more presses of bt_prev then reach 1, 2 and 3, which
// is Saturn.
TEST_F(HomeScreen, TheArrowsWrapAroundTheCarouselAndTheLabelFollows) {
    StartHome(false);
    EXPECT_EQ(HomeLabel(), "Earth");
    Tap("bt_next");  // the lower index comes in: from Earth round to the last planet
    EXPECT_EQ(static_cast<int>(PlanetMgr::instance->currentPlanet), 8);
    EXPECT_EQ(home().current_index_planet, 8);
    EXPECT_EQ(HomeLabel(), Data().dataPlanets[8].name);
    StepSeconds(0.3);
    Tap("bt_prev");
    EXPECT_EQ(home().current_index_planet, 0);
    EXPECT_EQ(HomeLabel(), "Earth");
    StepSeconds(0.3);
    Tap("bt_prev");
    Tap("bt_prev");
    Tap("bt_prev");  // a press during a slide starts the next one at once
    EXPECT_EQ(HomeLabel(), "Saturn");
    EXPECT_TRUE(HomeBadge()) << "Saturn is unlocked by a video";
}

TEST_F(HomeScreen, PlayOnAFreePlanetHidesTheHomeScreenAndOpensGameplayWithTheBannerAndAnInterstitial) {
    StartHome();
    // Taken after the start, so that only what the play button sets off is counted.
    const int interstitials = AdCalls("ShowInterstitial");
    Tap("bt_play");
    // Checked right after the tap, while Hide is still playing: the two screens follow each other
    // and gameplay must not be up yet.
    EXPECT_NE(Shown("UIHome"), nullptr) << "the home screen's Hide plays first";
    EXPECT_EQ(Shown("UIGameplay"), nullptr);
    StepSeconds(0.3);
    EXPECT_EQ(Shown("UIHome"), nullptr) << "back in its pool";
    EXPECT_EQ(CanvasOf("UIGameplay"), "CanvasHome");
    EXPECT_TRUE(PlanetMgr::instance->targetVoxelGenerator->GetNode().ActiveSelf()) << "in gameplay mode";
    // An absolute count, unlike the interstitial's below, so it also shows that no banner was
    // asked for before gameplay.
    EXPECT_EQ(AdCalls("ShowBanner"), 1);
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials + 1);
    EXPECT_EQ(gameplay().current_index_planet, 0);
    EXPECT_TRUE(MarkOn(Entry("containPlanet", 0)));
}

// Goes through the video twice, first closed early and then watched to the end. Only the second
// may change the planet's lock and leave the home screen.
TEST_F(HomeScreen, OnALockedPlanetOnlyTheWatchedVideoUnlocksItAndStartsTheGame) {
    StartHome();
    for (int i = 0; i < 6; ++i) {  // Earth to Saturn the other way round: 8, 7, ..., 3
        Tap("bt_next");
        StepSeconds(0.3);
    }
    ASSERT_EQ(HomeLabel(), "Saturn");
    Tap("bt_play");
    ASSERT_TRUE(AdSdk::Get().IsShowingFullscreenAd());
    CloseAd(false);  // closed before its end: no reward
    StepSeconds(0.5);
    EXPECT_NE(Shown("UIHome"), nullptr);
    // isUnlockByAds is true while the planet still needs a video and turns false once it is
    // unlocked.
    EXPECT_TRUE(Data().dataPlanets[3].isUnlockByAds);
    EXPECT_TRUE(HomeBadge());

    StepSeconds(0.3);  // the next video loads
    Tap("bt_play");
    // CloseAd asserts that an advertisement is showing, so this also proves that the second tap
    // found a video ready.
    CloseAd(true);
    // No further tap on play is made: the reward itself has to unlock the planet and enter
    // gameplay.
    StepSeconds(0.4);
    EXPECT_FALSE(Data().dataPlanets[3].isUnlockByAds);
    ASSERT_NE(Shown("UIGameplay"), nullptr);
    EXPECT_EQ(static_cast<int>(PlanetMgr::instance->currentPlanet), 3);
    EXPECT_FALSE(MarkOn(Entry("containPlanet", 3), "go_ads"));
}

// With no video to offer, the play button must explain itself with a popup and leave both the home
// screen and the planet's lock as they were.
TEST_F(HomeScreen, OnALockedPlanetWithoutAVideoTheVideoPopupOpensOnTheHomePopupCanvas) {
    NoVideos();
    StartHome(false);
    StepSeconds(0.5);
    // Six steps down from 0 pass 8, 7, 6, 5 and 4 and end on 3, the locked Saturn. The pause after
    // each tap lets the slide finish.
    for (int i = 0; i < 6; ++i) {
        Tap("bt_next");
        StepSeconds(0.3);
    }
    Tap("bt_play");
    EXPECT_EQ(CanvasOf("PopupVideoNotAvailable"), "CanvasPopupHome");
    EXPECT_FALSE(AdSdk::Get().IsShowingFullscreenAd());
    Tap("PopupVideoNotAvailable/bt_ok");
    StepSeconds(0.3);
    EXPECT_EQ(Shown("PopupVideoNotAvailable"), nullptr) << "its Hide returns it to the pool";
    EXPECT_NE(Shown("UIHome"), nullptr);
    EXPECT_TRUE(Data().dataPlanets[3].isUnlockByAds);
}

// Escape opens the settings during gameplay, but here it must neither show the popup nor stop the
// clock.
TEST_F(HomeScreen, EscapeDoesNothingOnTheHomeScreen) {
    StartHome(false);
    Key(Key::Escape);
    EXPECT_EQ(Shown("PopupSettting"), nullptr);
    EXPECT_EQ(Time().timeScale, 1.0f);
}

// The fixture for finger input. Its platform is Android where the other suites use the default,
// Desktop.
class TouchScreen : public ScreenScene {
  protected:
    TouchScreen() : ScreenScene(PlatformId::Android) {}
    /// A finger down on the widget's centre, then lifted.
    void Touch(std::string_view name) {
        // Finds the widget the way Tap does, but sends raw touch events to the centre of its
        // screen rectangle. Began and Ended carry the same finger id, 1, and are stepped
        // separately so that they arrive in different frames.
        Node* target = FindTapTarget(world(), name);
        ASSERT_NE(target, nullptr) << name;
        const Vec2 at = target->GetComponent<UIRect>()->ScreenRect().Center();
        platform().Queue([at](InputState& in) { in.TouchEvent(1, TouchPhase::Began, at); });
        Step();
        platform().Queue([at](InputState& in) { in.TouchEvent(1, TouchPhase::Ended, at); });
        Step(2);
    }
};

// Repeats the steps of EnterGameplay by hand, with the same waits, because that helper presses
// play through Tap and not with a finger.
TEST_F(TouchScreen, AFingerPlaysChoosesAWeaponAndOpensTheSettings) {
    StartHome(false);
    Touch("bt_play");
    StepSeconds(0.3);
    ASSERT_NE(Shown("UIGameplay"), nullptr);
    // StartHome(false) does not wait for ads, so an interstitial may or may not be ready here; one
    // that is showing has to be closed before the weapons are touched.
    if (AdSdk::Get().IsShowingFullscreenAd()) {
        CloseAd(true);
    }
    StepSeconds(0.4);
    Touch("bt_weapon_1");
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::BigRocket);
    Key(Key::Escape);  // a phone's back key is not handled
    EXPECT_EQ(Shown("PopupSettting"), nullptr);
    Touch("bt_setting");
    EXPECT_NE(Shown("PopupSettting"), nullptr);
    EXPECT_EQ(Time().timeScale, 0.0f);
}

using GameplayScreen = ScreenScene;

// Follows three choices. Weapon 0 is taken at once, weapon 1 is asked about and cancelled, and
// weapon 3 is asked about and confirmed. Of these only the confirmed change may add to the
// interstitial count.
TEST_F(GameplayScreen, TheFirstWeaponIsDirectALaterChangeAsksFirstWhileAnInterstitialIsReady) {
    EnterGameplay();
    StepSeconds(0.2);  // the next interstitial loads
    // The popup depends on this. Were no interstitial ready, the later change would go through
    // directly and the checks on the popup would fail.
    ASSERT_TRUE(gameplay().IsInterReady());
    const int interstitials = AdCalls("ShowInterstitial");
    Tap("bt_weapon_0");
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::Laser) << "the first choice is made at once";
    EXPECT_TRUE(MarkOn(Entry("containWeapons", 0)));
    Tap("bt_weapon_0");  // the selected weapon again: nothing
    EXPECT_EQ(Shown("PopupChangeWeapon"), nullptr);

    Tap("bt_weapon_1");
    EXPECT_EQ(CanvasOf("PopupChangeWeapon"), "CanvasPopupGeneral");
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::Laser) << "not before the player confirms";
    // Gives the popup time to open before its button is tapped; the wait after the cancel lets it
    // close again.
    StepSeconds(0.3);
    Tap("bt_cancel");
    StepSeconds(0.3);
    EXPECT_EQ(Shown("PopupChangeWeapon"), nullptr);
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::Laser);
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials) << "cancelling asks for no advertisement";

    Tap("bt_weapon_3");
    StepSeconds(0.3);
    Tap("PopupChangeWeapon/bt_ok");
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::Meteorite);
    EXPECT_TRUE(MarkOn(Entry("containWeapons", 3)));
    EXPECT_FALSE(MarkOn(Entry("containWeapons", 0)));
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials + 1);
    EXPECT_EQ(Shown("PopupChangeWeapon"), nullptr) << "confirming puts it away at once";
}

// The counterpart of the test above: the same kind of weapon change, but too soon after the last
// interstitial for another one, so there is nothing to ask the player about.
TEST_F(GameplayScreen, WithinTheInterstitialIntervalAWeaponChangeIsDirect) {
    EnterGameplay();
    StepSeconds(0.2);
    Config().admob_show_inter = 1;
    Config().inter_delay = 30;
    // Puts the last interstitial 20 seconds back against a delay of 30, so 10 seconds are still to
    // go. This has to come after EnterGameplay, which may show an interstitial of its own, and
    // before the taps.
    GameMgr::instance->generalVariables->markTimeLastShowInter = static_cast<float>(Time().time) - 20.0f;
    EXPECT_FALSE(gameplay().IsInterReady());
    Tap("bt_weapon_0");
    Tap("bt_weapon_1");
    EXPECT_EQ(Shown("PopupChangeWeapon"), nullptr);
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::BigRocket);
}

// The same popup serves two kinds of locked choice, and its canvas depends on who asks:
// CanvasPopupGeneral for a weapon, CanvasPopupHome for a planet. Neither request may change what
// is selected.
TEST_F(GameplayScreen, LockedChoicesWithoutAVideoOpenTheVideoPopupOnTheirCanvases) {
    NoVideos();
    EnterGameplay(false);
    Tap("bt_weapon_5");  // the beam ship is unlocked by a video
    EXPECT_EQ(CanvasOf("PopupVideoNotAvailable"), "CanvasPopupGeneral");
    EXPECT_EQ(PlanetMgr::instance->weaponSelected, WeaponType::None);
    // The popup has to be gone before the planet is tried, since CanvasOf looks it up by template
    // name and should find the new showing, not the old one.
    Tap("PopupVideoNotAvailable/bt_ok");
    StepSeconds(0.3);
    Tap("bt_change_planet");
    StepSeconds(0.3);
    Tap("bt_planet_3");
    EXPECT_EQ(CanvasOf("PopupVideoNotAvailable"), "CanvasPopupHome");
    EXPECT_EQ(static_cast<int>(PlanetMgr::instance->currentPlanet), 0);
    EXPECT_FALSE(gameplay().trContainPlanet->ActiveSelf()) << "the list closes in every case";
}

// One watched video must update everything that speaks of the planet: the current planet, the
// screen's own index, the list's mark, the lock badge and the name label.
TEST_F(GameplayScreen, AWatchedVideoUnlocksPlanetThreeAndMovesTheMarkThere) {
    EnterGameplay();
    Tap("bt_change_planet");
    StepSeconds(0.3);
    Tap("bt_planet_3");
    CloseAd(true);
    EXPECT_EQ(static_cast<int>(PlanetMgr::instance->currentPlanet), 3);
    EXPECT_EQ(gameplay().current_index_planet, 3);
    // Checks all nine entries, so a mark left behind on planet 0 fails as surely as one missing on
    // planet 3.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(MarkOn(Entry("containPlanet", i)), i == 3) << "entry " << i;
    }
    EXPECT_FALSE(MarkOn(Entry("containPlanet", 3), "go_ads"));
    EXPECT_TRUE(MarkOn(Entry("containPlanet", 5), "go_ads")) << "Neptune is still locked";
    EXPECT_EQ(gameplay().txt_name_planet->settings.text, "Saturn");
}

// Planet 2 needs no video, so the change itself is immediate and the loading overlay covers it
// while the interstitial is still to come.
TEST_F(GameplayScreen, APlanetChangeAsksForAnInterstitialHalfASecondLater) {
    EnterGameplay();
    const int interstitials = AdCalls("ShowInterstitial");
    Tap("bt_change_planet");
    StepSeconds(0.3);
    Tap("bt_planet_2");
    EXPECT_EQ(static_cast<int>(PlanetMgr::instance->currentPlanet), 2);
    EXPECT_TRUE(gameplay().go_loading->ActiveSelf());
    // Brackets the delay from both sides: at 0.4 seconds the request must not have been made, and
    // with 0.15 more, at 0.55, it must.
    StepSeconds(0.4);
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials);
    StepSeconds(0.15);
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials + 1);
}

// Compares choosing sky 2, which is already in use, with choosing sky 4. Both taps start from an
// open list, but only the real change may ask for an interstitial.
TEST_F(GameplayScreen, TheSkyAlreadyChosenClosesTheListWithoutAnInterstitial) {
    EnterGameplay();
    EXPECT_EQ(gameplay().current_index_bg, 2) << "the first sky";
    EXPECT_TRUE(MarkOn(Entry("containBackground", 2)));
    const int interstitials = AdCalls("ShowInterstitial");
    Tap("bt_change_background");
    StepSeconds(0.3);
    EXPECT_TRUE(gameplay().isShowChangeBackground);
    Tap("bt_background_2");
    // The list's node and the isShowChangeBackground flag are both checked, because the two have
    // to agree for the button to open the list again below.
    EXPECT_FALSE(gameplay().trContainBg->ActiveSelf());
    EXPECT_FALSE(gameplay().isShowChangeBackground);
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials);

    StepSeconds(0.2);
    Tap("bt_change_background");
    StepSeconds(0.3);
    Tap("bt_background_4");
    EXPECT_EQ(gameplay().current_index_bg, 4);
    EXPECT_TRUE(MarkOn(Entry("containBackground", 4)));
    EXPECT_FALSE(MarkOn(Entry("containBackground", 2)));
    // Checked straight after the tap: a new sky asks at once, without the half second a planet
    // change waits.
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials + 1);
}

// Covers the index -1, which stands for no selection. Reset must fall back to planet 0 and not use
// the index as it is.
TEST_F(GameplayScreen, ResetWithNoPlanetSelectedResetsPlanetZero) {
    EnterGameplay();
    PlanetMgr& planet = *PlanetMgr::instance;
    int switches = 0;
    // Subscribed only after gameplay has started, so a switch made on the way in is not counted
    // and exactly one is expected from the reset.
    GameMgr::instance->gameEvents->onSwitchPlanet.Subscribe([&] { ++switches; });
    gameplay().current_index_planet = -1;
    Tap("bt_reset");
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(planet.trContainSurface->Child(0)->ActiveSelf());
    EXPECT_TRUE(gameplay().go_loading->ActiveSelf());
}

// Scrolls the list by one wheel notch and then drags it the other way, comparing the content's x
// position after each.
TEST_F(GameplayScreen, TheWheelAndADragScrollThePlanetList) {
    EnterGameplay();
    Tap("bt_change_planet");
    StepSeconds(0.3);
    UIRect& content = *TransformUltil::FindTransformRecursive(gameplay().trContainPlanet.Get(), "Content")
                           ->GetComponent<UIRect>();
    const float start = content.anchoredPosition().x;
    // The centre of entry 1, taken before anything scrolls. It stays a fixed point on the screen
    // while the content moves beneath it, and putting the pointer on an entry makes the last check
    // meaningful, since a plain click there could choose a planet.
    const Vec2 over = content.GetNode().Child(1)->GetComponent<UIRect>()->ScreenRect().Center();
    platform().Queue([over](InputState& in) {
        in.PointerMove(over);
        in.Scroll(Vec2(0.0f, -1.0f));
    });
    Step(2);
    EXPECT_LT(content.anchoredPosition().x, start) << "a notch down moves along the list";
    const float afterWheel = content.anchoredPosition().x;
    platform().Queue([over](InputState& in) { in.PointerDown(0, over); });
    Step();
    // Moves 40 pixels per frame, five times, so the pointer ends 200 to the right, where it is
    // also released. Each move is stepped on its own so that the list sees a gradual drag and not
    // one jump.
    for (int i = 1; i <= 5; ++i) {
        platform().Queue(
            [over, i](InputState& in) { in.PointerMove(over + Vec2(40.0f * static_cast<float>(i), 0.0f)); });
        Step();
    }
    platform().Queue([over](InputState& in) { in.PointerUp(0, over + Vec2(200.0f, 0.0f)); });
    Step(2);
    EXPECT_GT(content.anchoredPosition().x, afterWheel);
    EXPECT_EQ(static_cast<int>(PlanetMgr::instance->currentPlanet), 0) << "a drag chooses nothing";
}

// Shows two popups on one canvas. Later siblings draw on top, so the second popup must hold the
// last index, which is the child count less one, with the first somewhere below it.
TEST_F(GameplayScreen, APopupShownOnABusyCanvasDrawsAboveWhatIsThere) {
    // Used to land at the index of its own child count, under the popups already there.
    EnterGameplay();
    PopupMgr& popups = *GameMgr::instance->popupMgr;
    Node* video = popups.ShowPopup(PopupName::PopupVideoNotAvailable, CanvasType::CanvasPopupHome);
    Node* settings = popups.ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupHome);
    ASSERT_TRUE(video && settings);
    EXPECT_EQ(settings->SiblingIndex(), popups.trCanvasPopupHome->ChildCount() - 1);
    EXPECT_LT(video->SiblingIndex(), settings->SiblingIndex());
}

// Resizes the running game through five window shapes with the planet list open, which is when the
// lower part of the screen is most crowded.
TEST_F(GameplayScreen, TheLayoutFollowsTheWindowAndKeepsEveryButtonOnScreen) {
    EnterGameplay(false);
    Tap("bt_change_planet");
    StepSeconds(0.3);
    struct Case {
        Vec2 size;
        const char* what;
    };
    for (const Case& c :
         {Case{{1080, 2340}, "a phone upright"}, Case{{1920, 1080}, "16:9"}, Case{{1440, 1080}, "4:3"},
          Case{{2340, 1080}, "a phone on its side"}, Case{{900, 1200}, "a narrow window"}}) {
        // The safe area has to change together with the screen size, or the layout would still be
        // fitted to the previous window. Two frames are stepped before any rectangle is read.
        platform().Settings().screenSize = c.size;
        platform().Settings().safeArea = {0.0f, 0.0f, c.size.x, c.size.y};
        Step(2);
        const UiRectF screen{0.0f, 0.0f, c.size.x, c.size.y};
        std::vector<Node*> widgets;
        for (int i = 0; i < 10; ++i) {
            widgets.push_back(&Entry("containWeapons", i));
        }
        for (const char* name : {"bt_setting", "bt_reset", "bt_change_planet", "bt_change_background",
                                 "bt_hide", "txt_name_planet"}) {
            widgets.push_back(TransformUltil::FindTransformRecursive(&gameplay().GetNode(), name));
        }
        // A rectangle lies on the screen when both its corners do.
        for (Node* widget : widgets) {
            const UiRectF r = widget->GetComponent<UIRect>()->ScreenRect();
            EXPECT_TRUE(screen.Contains(r.Min()) && screen.Contains(r.Max()))
                << widget->name << " at " << c.what;
            // At least a thumb wide (120 canvas units) wherever it is shown.
            EXPECT_GE(glm::min(r.Width(), r.Height()) * 2500.0f / c.size.y, 119.0f)
                << widget->name << " at " << c.what;
        }
        const UiRectF tray = TransformUltil::FindTransformRecursive(&gameplay().GetNode(), "containWeapons")
                                 ->GetComponent<UIRect>()
                                 ->ScreenRect();
        const UiRectF list = gameplay().trContainPlanet->GetComponent<UIRect>()->ScreenRect();
        EXPECT_LT(list.yMax, c.size.y) << c.what;
        EXPECT_LT(tray.yMax, list.yMin) << "the open list clears the weapon tray at " << c.what;
    }
}

using SettingsPopup = ScreenScene;

// The delay must count game time only. It runs about 0.2 seconds before the pause and 0.25 plus
// 0.15 after it, in all 0.6, which is past its 0.5. The second spent in the popup must add
// nothing; otherwise it would have fired by the first check.
TEST_F(SettingsPopup, ItPausesTheGameAndADelayStartedBeforeWaitsUntilItCloses) {
    EnterGameplay();
    bool fired = false;
    GameMgr::instance->DelayActionUseRoutine(0.5f, [&] { fired = true; });
    StepSeconds(0.2);
    Tap("bt_setting");
    EXPECT_EQ(CanvasOf("PopupSettting"), "CanvasPopupHome");
    EXPECT_EQ(Time().timeScale, 0.0f);
    StepSeconds(1.0);
    EXPECT_FALSE(fired);
    Tap("PopupSettting/bt_close");
    // The clock runs again as soon as close is tapped, while the popup is still playing its Hide.
    EXPECT_EQ(Time().timeScale, 1.0f);
    StepSeconds(0.25);
    EXPECT_EQ(Shown("PopupSettting"), nullptr) << "its Hide returns it to the pool";
    StepSeconds(0.15);
    EXPECT_TRUE(fired);
}

// A switch with no stored value counts as on, so the first tap stores 0 and the second stores 1.
TEST_F(SettingsPopup, TheSwitchesShowOnWithNothingStoredAndTwoTogglesComeBackToTheStart) {
    EnterGameplay();
    EXPECT_FALSE(PreferenceStore::Shared().HasKey("SoundOn"));
    Tap("bt_setting");
    Node& popup = *Shown("PopupSettting");
    Node& sound = *TransformUltil::FindTransformRecursive(&popup, "bt_sound");
    Node& vibration = *TransformUltil::FindTransformRecursive(&popup, "bt_vibrator");
    EXPECT_TRUE(MarkOn(sound));
    EXPECT_TRUE(MarkOn(vibration));
    Tap("bt_sound");
    EXPECT_FALSE(MarkOn(sound));
    // The fallback of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(PreferenceStore::Shared().GetInt("SoundOn", -1), 0);
    Tap("bt_sound");
    EXPECT_TRUE(MarkOn(sound));
    EXPECT_EQ(PreferenceStore::Shared().GetInt("SoundOn", -1), 1);
    Tap("bt_vibrator");
    EXPECT_FALSE(MarkOn(vibration));
    // The five are bt_play from EnterGameplay, bt_setting, bt_sound twice and bt_vibrator. The
    // second bt_sound is tapped while the sound is off and still counts.
    EXPECT_EQ(GameMgr::instance->audioMgr->SoundsStarted().at("Sounds/button_tick"), 5)
        << "every tap on a screen ticks";
    // Opens a second store on the same file, so the value is read from disk and not from the
    // shared store's memory.
    EXPECT_EQ(PreferenceStore(PreferenceStore::Shared().File()).GetInt("VibrationOn", -1), 0)
        << "stored at once, so closing the window keeps it";
}

// Leaving for home undoes what entering gameplay set up: the clock, the popup, the gameplay screen
// and its canvas, the banner and the planet's mode. All of it is checked right after the tap, with
// no wait for a Hide.
TEST_F(SettingsPopup, HomeShowsTheCarouselHidesTheBannerAndAsksForAnInterstitial) {
    EnterGameplay();
    StepSeconds(0.2);
    const int interstitials = AdCalls("ShowInterstitial");
    Tap("bt_setting");
    Tap("bt_home");
    EXPECT_EQ(Time().timeScale, 1.0f);
    EXPECT_EQ(Shown("PopupSettting"), nullptr) << "back in its pool at once";
    EXPECT_EQ(Shown("UIGameplay"), nullptr);
    EXPECT_EQ(CanvasOf("UIHome"), "CanvasHome");
    EXPECT_FALSE(PlanetMgr::instance->targetVoxelGenerator->GetNode().ActiveSelf()) << "carousel mode";
    EXPECT_TRUE(PlanetMgr::instance->routineCheckSlidePlanet.IsRunning());
    EXPECT_EQ(AdCalls("HideBanner"), 1);
    EXPECT_EQ(AdCalls("ShowInterstitial"), interstitials + 1);
    EXPECT_FALSE(GameMgr::instance->popupMgr->trCanvasGameplay->ActiveSelf());
}

// Escape works as a switch, while focus works one way only: losing it opens the popup, regaining
// it changes nothing and leaves the player to resume.
TEST_F(SettingsPopup, EscapeAndALostFocusOpenItInGameplayAndEscapeClosesIt) {
    EnterGameplay();
    Key(Key::Escape);
    ASSERT_NE(Shown("PopupSettting"), nullptr);
    EXPECT_EQ(Time().timeScale, 0.0f);
    Key(Key::Escape);
    StepSeconds(0.3);
    // The popup must be closed and the clock running before focus is taken away, or the checks
    // that follow would pass on the popup Escape had opened.
    EXPECT_EQ(Shown("PopupSettting"), nullptr);
    EXPECT_EQ(Time().timeScale, 1.0f);

    platform().Settings().focused = false;
    Step(2);
    EXPECT_NE(Shown("PopupSettting"), nullptr) << "the window lost its focus: the game pauses";
    EXPECT_EQ(Time().timeScale, 0.0f);
    platform().Settings().focused = true;
    Step(2);
    EXPECT_NE(Shown("PopupSettting"), nullptr) << "coming back does not close it by itself";
}

}  // namespace
}  // namespace wb::test
