#pragma once

#include <string>
#include <string_view>

#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"

namespace wb {
class Node;
class UIGameplay;
class UIHome;
}  // namespace wb

namespace wb::test {

/// The real game on the home scene (with a coarse voxel body), online, with a simulated ad network that
/// answers within a few frames. The player taps widgets by name, as the automation scripts do.
class ScreenScene : public EngineFixture {
  protected:
    explicit ScreenScene(PlatformId platform = PlatformId::Desktop);

    /// Loads Home, waits out the start-up panel and, when asked, until both full-screen formats are loaded.
    /// Interstitials may follow each other at once (inter_delay 0) unless a test says otherwise.
    void StartHome(bool waitForAds = true);
    /// Taps the front-most widget of that name ("bt_play", "PopupSettting/bt_close") and steps two frames.
    void Tap(std::string_view path);
    /// Home, then the play button on the planet in the centre, until the gameplay screen is up.
    void EnterGameplay(bool waitForAds = true);
    /// Sends a key press and release.
    void Key(wb::Key key);
    /// The player watches the shown advertisement to its end (or not) and closes it.
    void CloseAd(bool watchToTheEnd);

    /// The shown instance of a screen or popup, or nullptr.
    Node* Shown(std::string_view templateName);
    /// Its canvas's name ("" when not shown).
    std::string CanvasOf(std::string_view templateName);
    UIGameplay& gameplay();
    UIHome& home();
    /// The list entry `index` of the gameplay screen's list ("containWeapons", "containPlanet",
    /// "containBackground").
    Node& Entry(std::string_view list, int index);
    bool MarkOn(Node& entry, std::string_view mark = "active");
    /// How many times the game asked the ad SDK for `call` ("ShowInterstitial", "ShowBanner", ...).
    int AdCalls(std::string_view call);

    TempDataFolder data;
};

}  // namespace wb::test
